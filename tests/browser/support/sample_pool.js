"use strict";
// A pool with folders and files of every type, size range and age, and what
// each file's row on the phone shows.
const { Share } = require("./serve_pool");

// Unix seconds of a wall-clock time in Taipei (UTC+8, no daylight saving),
// the phone's time zone in these tests.
const taipei = (year, month, day, hour, minute) => Date.UTC(year, month - 1, day, hour - 8, minute) / 1000;

// Newest first, as the server sorts them, each with what its row shows.
const SAMPLE_FILES = [
  { name: "IMG_2041.JPG", length: 1536000, mtime: taipei(2025, 3, 7, 9, 5), icon: "🖼️", sub: "1.5 MB　2025/03/07 09:05" },
  { name: "生日 影片.mov", length: 5 * 1024 ** 3, mtime: taipei(2025, 3, 6, 23, 59), icon: "🎬", sub: "5.0 GB　2025/03/06 23:59" },
  { name: "錄音.m4a", length: 1024, mtime: taipei(2025, 1, 2, 0, 0), icon: "🎵", sub: "1.0 KB　2025/01/02 00:00" },
  { name: "報告.PDF", length: 1023, mtime: taipei(2024, 12, 31, 21, 30), icon: "📕", sub: "1023 B　2024/12/31 21:30" },
  { name: "備份.7z", length: 1.5 * 1024 ** 4, mtime: taipei(2024, 11, 20, 8, 1), icon: "🗜️", sub: "1.5 TB　2024/11/20 08:01" },
  { name: "清單.csv", length: 0, mtime: taipei(2024, 10, 9, 12, 0), icon: "📄", sub: "0 B　2024/10/09 12:00" },
  { name: "app-release.apk", length: 1048575, mtime: taipei(2024, 9, 1, 7, 7), icon: "📦", sub: "1024.0 KB　2024/09/01 07:07" },
  // Without a dot the whole name is the type.
  { name: "pdf", length: 10, mtime: taipei(2024, 8, 1, 10, 0), icon: "📕", sub: "10 B　2024/08/01 10:00" },
  { name: "相片.tar.gz", length: 4096, mtime: taipei(2024, 7, 1, 10, 0), icon: "📎", sub: "4.0 KB　2024/07/01 10:00" },
  { name: "README", length: 2000, mtime: taipei(2024, 6, 1, 10, 0), icon: "📎", sub: "2.0 KB　2024/06/01 10:00" },
  {
    name: "2025 年度家族旅行紀錄：第一天清晨在海邊拍的日出全景與浪花慢動作影片原始檔.webm",
    length: 734003200,
    mtime: taipei(2024, 5, 1, 10, 0),
    icon: "🎬",
    sub: "700.0 MB　2024/05/01 10:00",
  },
];
const SAMPLE_FOLDERS = ["旅行 相簿", "Archive", "工作"];

// The names in the pool in the server's own order: folders, then files.
async function serverOrder(page, share) {
  const listing = await (await page.request.get(share.origin + "/api/list?dir=")).json();
  return [...listing.dirs.map((dir) => dir.name), ...listing.files.map((file) => file.name)];
}

async function startSampleShare(t, options) {
  const share = await Share.forTest(t, options);
  for (const folder of SAMPLE_FOLDERS) share.mkdir(folder);
  for (const file of SAMPLE_FILES) share.sized(file.name, file.length, file.mtime);
  return share;
}

module.exports = { taipei, SAMPLE_FILES, SAMPLE_FOLDERS, startSampleShare, serverOrder };

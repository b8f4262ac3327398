"use strict";
// A folder of thousands of files as a phone's camera and chats fill one:
// names that mix numbers, Latin letters and Chinese, sizes and times that
// mostly differ. Shared by the big-list tests and bench/big_folder.js.

const BIG_FOLDER = "大量檔案";
const BIG_COUNT = 3000;
const FIRST_MTIME = 1735689600; // 2025-01-01

const NAMES = [
  (i) => `IMG_${20250000 + i}.jpg`,
  (i) => `照片 ${i}.jpg`,
  (i) => `旅行第${i % 40}天 ${i}.png`,
  (i) => `錄音 ${i}.m4a`,
  (i) => `報告（${i}）.pdf`,
  (i) => `Screenshot_${i}.png`,
  (i) => `家族 相簿 ${i % 50}-${i}.heic`,
  (i) => `影片 ${i}.mp4`,
  (i) => `說明 ${i}.txt`,
  (i) => `video-${i}.MOV`,
];

// The files' names, sizes and times: sizes repeat (an order by size needs
// names to settle ties), times are spread over a month.
function bigFolderFiles(count = BIG_COUNT) {
  return Array.from({ length: count }, (_, i) => ({
    name: NAMES[i % NAMES.length](i),
    length: (i * 7919) % 5003,
    mtime: FIRST_MTIME + ((i * 104729) % (30 * 86400)),
  }));
}

// Fills `folder` of the share with them; the files take no disk space.
function fillBigFolder(share, folder = BIG_FOLDER, count = BIG_COUNT) {
  const files = bigFolderFiles(count);
  for (const file of files) share.sized(folder + "/" + file.name, file.length, file.mtime);
  return files;
}

module.exports = { BIG_FOLDER, BIG_COUNT, bigFolderFiles, fillBigFolder };

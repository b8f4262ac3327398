"use strict";
// Thumbnails made by the PC itself, through the real server: each kind of
// photo shows its own, what is no picture keeps its emoji, a second phone
// gets the one kept on the PC, a changed photo gets a new one, and nothing
// hidden or outside the pool is ever pictured.
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { useBrowser, openPhone } = require("./support/phone");
const { picture } = require("./support/pictures");
const { until } = require("./support/uploads");

useBrowser();

// Every thumbnail answer the page gets: its path, status and whether the
// PC made the picture now or had it kept ("made" / "hit").
function watchThumbnails(page) {
  const answers = [];
  page.on("response", async (response) => {
    const url = new URL(response.url());
    if (url.pathname !== "/api/thumb") return;
    const timing = (await response.allHeaders())["server-timing"] || "";
    answers.push({ path: url.searchParams.get("path"), status: response.status(), from: (timing.match(/desc="(\w+)"/) || [])[1] });
  });
  return answers;
}

async function openAlbum(t, share) {
  const page = await openPhone(t, share);
  const answers = watchThumbnails(page);
  await page.getByText("相簿", { exact: true }).click();
  return { page, answers };
}

// Each row of the list: its name, the emoji and the size of its picture.
const readRows = (page) =>
  page.$$eval("#list .row", (rows) =>
    rows.map((row) => {
      const picture = row.querySelector(".icon img.shown");
      return {
        name: row.querySelector(".name").textContent,
        emoji: row.querySelector(".icon").textContent,
        picture: picture && [picture.naturalWidth, picture.naturalHeight],
      };
    }),
  );

const entriesOf = (folder) => (fs.existsSync(folder) ? fs.readdirSync(folder) : []);

test("JPEG, PNG, WebP and HEIC photos show the PC's picture; a file that is no picture keeps its emoji", async (t) => {
  const share = await Share.forTest(t);
  // Newest first, as the list shows them.
  const files = [
    ["照片.jpg", picture(640, 480, "jpg")],
    ["截圖.png", picture(480, 640, "png")],
    ["貼圖.webp", picture(512, 512, "webp")],
    ["iPhone.heic", picture(800, 400, "heic")],
    ["壞掉.jpg", Buffer.from("not a picture at all")],
  ];
  files.forEach(([name, bytes], i) => share.write("相簿/" + name, bytes, 1735689600 - i));
  const { page, answers } = await openAlbum(t, share);
  await until("every answer", () => answers.length === files.length);
  await page.waitForFunction(() => document.querySelectorAll("#list .icon img.shown").length === 4);
  assert.deepEqual(await readRows(page), [
    { name: "照片.jpg", emoji: "🖼️", picture: [256, 192] },
    { name: "截圖.png", emoji: "🖼️", picture: [192, 256] },
    { name: "貼圖.webp", emoji: "🖼️", picture: [256, 256] },
    { name: "iPhone.heic", emoji: "🖼️", picture: [256, 128] },
    { name: "壞掉.jpg", emoji: "🖼️", picture: null },
  ]);
  assert.deepEqual(
    answers.map(({ path, status, from }) => [path, status, from]).sort(),
    files.map(([name]) => ["相簿/" + name, name === "壞掉.jpg" ? 404 : 200, "made"]).sort(),
  );
  // Kept outside the pool, one entry per file; the pool holds only the photos.
  assert.equal(entriesOf(share.thumbnailCache).length, files.length);
  assert.deepEqual(entriesOf(share.path("相簿")).sort(), files.map(([name]) => name).sort());
});

test("a second phone gets the picture the PC kept; a changed photo gets a new one", async (t) => {
  const share = await Share.forTest(t);
  share.write("相簿/海邊.jpg", picture(640, 480, "jpg"), 1735689600);
  const first = await openAlbum(t, share);
  await first.page.waitForSelector("#list .icon img.shown");
  assert.deepEqual(first.answers, [{ path: "相簿/海邊.jpg", status: 200, from: "made" }]);

  // Another phone, with nothing in its browser's cache.
  const second = await openAlbum(t, share);
  await second.page.waitForSelector("#list .icon img.shown");
  assert.deepEqual(second.answers, [{ path: "相簿/海邊.jpg", status: 200, from: "hit" }]);

  // The photo is replaced by one standing upright.
  share.write("相簿/海邊.jpg", picture(480, 640, "jpg"), 1735689700);
  await second.page.getByText("↻ 重新整理").click();
  await until("the new picture", () => second.answers.length === 2);
  assert.deepEqual(second.answers[1], { path: "相簿/海邊.jpg", status: 200, from: "made" });
  await second.page.waitForFunction(() => document.querySelector("#list .icon img.shown")?.naturalWidth === 192);
  assert.equal(entriesOf(share.thumbnailCache).length, 1, "the old picture's entry is gone");
});

test("no picture of a hidden file, of one in a hidden folder, or of one a link leads to outside the pool", async (t) => {
  const share = await Share.forTest(t);
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), "zenvel-outside-"));
  t.after(() => fs.rmSync(outside, { recursive: true, force: true }));
  fs.writeFileSync(path.join(outside, "私人.jpg"), picture(640, 480, "jpg"));
  share.write("相簿/.私人.jpg", picture(640, 480, "jpg"));
  share.write("相簿/.藏起來/照片.jpg", picture(640, 480, "jpg"));
  share.write("相簿/看得到.jpg", picture(640, 480, "jpg"));
  fs.symlinkSync(path.join(outside, "私人.jpg"), share.path("相簿/外面.jpg"));

  const { page } = await openAlbum(t, share);
  await page.waitForSelector("#list .icon img.shown");
  const asked = await page.evaluate(async (paths) => {
    const answers = [];
    for (const path of paths) {
      const response = await fetch("/api/thumb?path=" + encodeURIComponent(path));
      answers.push([path, response.status, response.headers.get("Content-Type").split(";")[0]]);
    }
    return answers;
  }, ["相簿/.私人.jpg", "相簿/.藏起來/照片.jpg", "相簿/外面.jpg", "相簿/看得到.jpg"]);
  assert.deepEqual(asked, [
    ["相簿/.私人.jpg", 404, "text/html"],
    ["相簿/.藏起來/照片.jpg", 404, "text/html"],
    ["相簿/外面.jpg", 404, "text/html"],
    ["相簿/看得到.jpg", 200, "image/jpeg"],
  ]);
  assert.equal(entriesOf(share.thumbnailCache).length, 1, "only the visible photo was pictured");
});

"use strict";
// Uploading from the phone: the queue, its cards, progress, the renamed
// copy, failures, and the warning before leaving mid-upload.
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { HeldUploads, readMetadata } = require("./support/held_uploads");
const { useBrowser, openPhone, chooseFiles, screenshot } = require("./support/phone");
const { expectNames, expectText, expectTexts } = require("./support/expect");
const { PALETTES, rgb } = require("./support/palettes");
const { file, partFiles, throttled } = require("./support/uploads");

const DONE = "✅ 已傳到電腦";
const CUT_OFF = "❌ 連線中斷，沒有傳完（電腦那邊會自動清掉不完整的檔案）";

// How full a card's bar is drawn, in percent, from its inline transform.
function barPercent(transform) {
  if (transform === "none") return 100;
  const scale = /^scaleX\(([\d.]+)\)$/.exec(transform);
  assert.ok(scale, `bar drawn by ${transform}`);
  return Number(scale[1]) * 100;
}

useBrowser();


// Waits for the batch line to begin and end so (the middle holds bytes and
// speeds that depend on timing).
async function expectBatch(page, begins, ends) {
  await page.waitForFunction(
    ([b, e]) => {
      const text = document.querySelector("#batch-line").textContent;
      return text.startsWith(b) && text.endsWith(e);
    },
    [begins, ends],
  ).catch(async (error) => {
    assert.equal(await page.textContent("#batch-line"), begins + "…" + ends);
    throw error;
  });
}

// Pauses the page's clock, so that nothing it times runs until the test says.
async function pauseClock(page) {
  await page.clock.pauseAt(Date.now() + 1000);
}

test("three files upload at once in choosing order, each beginning with its bytes, into the folder shown when it was queued", async (t) => {
  const share = await Share.forTest(t);
  share.mkdir("收件 匣");
  const page = await openPhone(t, share);
  const uploads = await HeldUploads.on(page);
  const together = [file("一 號.jpg", 700), file("二號.mp4", 2048), file("三號.bin", 1536000), file("四號.png", 3000)];
  const later = file("五號.txt", 10);

  await chooseFiles(page, together);
  const held = [await uploads.next(), await uploads.next(), await uploads.next()];
  await expectTexts(page, ".job-name", together.map((f) => f.name));
  await expectTexts(page, ".job:nth-child(4) .job-msg", ["等待中… 2.9 KB"]);
  await expectText(page, "#batch-line", "已傳 0 / 4 個檔案　0 B / 1.5 MB");
  assert.equal(await page.$eval("#pick", (chooser) => chooser.value), "", "the same files can be chosen again");

  await page.getByText("收件 匣", { exact: true }).click();
  await expectText(page, "#crumb", "📁 分享池 / 收件 匣");
  await chooseFiles(page, [later]);
  await expectTexts(page, ".job-name", [...together, later].map((f) => f.name));
  await expectText(page, "#batch-line", "已傳 0 / 5 個檔案　0 B / 1.5 MB");
  assert.equal(uploads.started, 3, "three uploads run at once");

  // One request each: the beginning carries the whole file.
  const expected = [...together.map((f) => ({ ...f, dir: "" })), { ...later, dir: "收件 匣" }];
  for (const [index, job] of expected.entries()) {
    const upload = index < 3 ? held[index] : await uploads.next();
    const request = upload.request();
    assert.equal(request.method(), "POST");
    const { dir, name } = uploads.of(request);
    assert.deepEqual({ dir, name, length: request.headers()["upload-length"] }, { dir: job.dir, name: job.name, length: String(job.bytes.length) });
    assert.ok(request.postDataBuffer().equals(job.bytes));
    await upload.continue();
    if (index < 3) assert.ok(uploads.started <= index + 4);
  }

  await expectNames(page, [later.name]);
  await expectText(page, "#batch-line", "已傳 5 / 5 個檔案　1.5 MB / 1.5 MB");
  for (const job of expected) assert.ok(share.read(job.dir ? job.dir + "/" + job.name : job.name).equals(job.bytes));
  assert.equal(uploads.started, expected.length);
});

test("a taken name is stored under a new one, and the finished card stays until put away or the next batch", async (t) => {
  const share = await Share.forTest(t);
  const original = crypto.randomBytes(300);
  share.write("照片 1.jpg", original, 1700000000);
  const page = await openPhone(t, share, { beforeOpen: (p) => p.clock.install() });
  await pauseClock(page);
  const photo = file("照片 1.jpg", 1200);

  await chooseFiles(page, [photo]);
  await expectText(page, ".job-msg", DONE + "（同名，存成「照片 1 (1).jpg」）");
  const look = await page.$eval(".job", (card) => ({
    fill: card.querySelector(".fill").style.transform,
    colour: getComputedStyle(card.querySelector(".fill")).backgroundColor,
    border: getComputedStyle(card).borderColor,
  }));
  assert.deepEqual({ ...look, fill: barPercent(look.fill) }, { fill: 100, colour: rgb(PALETTES.light.ok), border: rgb(PALETTES.light.line) });
  await expectNames(page, ["照片 1 (1).jpg", "照片 1.jpg"]);
  assert.ok(share.read("照片 1.jpg").equals(original));
  assert.ok(share.read("照片 1 (1).jpg").equals(photo.bytes));

  await page.clock.runFor(60000);
  await expectTexts(page, ".job-name", [photo.name]);
  await page.getByRole("button", { name: "收起「照片 1.jpg」的通知" }).click();
  await expectTexts(page, ".job-name", []);

  // The next batch puts the last one's finished cards away.
  const [second, third] = [file("二.txt", 5), file("三.txt", 6)];
  await chooseFiles(page, [second]);
  await expectText(page, ".job-msg", DONE);
  await page.clock.runFor(60000);
  await expectTexts(page, ".job-name", [second.name]);
  await chooseFiles(page, [third]);
  await expectTexts(page, ".job-name", [third.name]);
  await expectText(page, "#batch-line", "已傳 1 / 1 個檔案　6 B / 6 B");
});

test("a name cleaned for the PC is told as such, not as a taken one", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  await chooseFiles(page, [file("為什麼?.txt", 20)]);
  await expectText(page, ".job-msg", DONE + "（檔名改成電腦能用的「為什麼_.txt」）");
  assert.equal(share.read("為什麼_.txt").length, 20);
});

test("failed uploads keep their card with the reason, retry and dismiss, and the queue goes on", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share, { beforeOpen: (p) => p.clock.install() });
  await pauseClock(page);
  const outcomes = [
    {
      file: file("滿了.mov", 10),
      begin: (route) => route.fulfill({ status: 507, json: { error: "電腦的硬碟空間不夠（剩 1.0 GB）" } }),
      message: "❌ 電腦的硬碟空間不夠（剩 1.0 GB）：電腦要留 50 MB 給自己用，請在電腦上清出空間後按「↻ 重試」",
    },
    { file: file("沒說.mov", 10), begin: (route) => route.fulfill({ status: 500, json: {} }), message: "❌ 電腦那邊出錯了（500）：按「↻ 重試」會從斷掉的地方接著傳" },
    { file: file("不讓.mov", 10), begin: (route) => route.fulfill({ status: 400, json: {} }), message: "❌ 上傳失敗 400" },
    {
      file: file("寫不下.mov", 10),
      begin: (route) => route.fulfill({ status: 500, json: { error: "上傳沒有完成：電腦的硬碟滿了" } }),
      message: "❌ 上傳沒有完成：電腦的硬碟滿了：按「↻ 重試」會從斷掉的地方接著傳",
    },
    { file: file("好的.mov", 10), message: DONE },
  ];
  const ids = new Map();
  const once = new Set();
  await page.route(
    (url) => url.pathname.startsWith("/api/uploads"),
    (route) => {
      const request = route.request();
      let outcome;
      if (request.method() === "POST") {
        outcome = outcomes.find((o) => o.file.name === readMetadata(request.headers()["upload-metadata"]).name);
        ids.set(readMetadata(request.headers()["upload-metadata"]).id, outcome);
      } else {
        outcome = ids.get(new URL(request.url()).pathname.split("/").pop());
      }
      const answer = outcome && request.method() === "POST" && outcome.begin;
      // Each refusal happens once: a retry goes through.
      if (!answer || once.has(outcome)) return route.continue();
      once.add(outcome);
      return answer(route);
    },
  );

  await chooseFiles(page, outcomes.map((o) => o.file));
  await expectTexts(page, ".job-msg", outcomes.map((o) => o.message));
  await expectBatch(page, "已傳 1 / 5 個檔案", "，4 個沒傳完");
  await expectNames(page, ["好的.mov"]);
  const looks = await page.$$eval(".job", (cards) =>
    cards.map((card) => [getComputedStyle(card).borderColor, getComputedStyle(card.querySelector(".job-msg")).color]),
  );
  const failedLook = [rgb(PALETTES.light.err), rgb(PALETTES.light.err)];
  const finishedLook = [rgb(PALETTES.light.line), rgb(PALETTES.light.dim)];
  assert.deepEqual(looks, [failedLook, failedLook, failedLook, failedLook, finishedLook]);
  const buttons = await page.$$eval(".job", (cards) =>
    cards.map((card) => [...card.querySelectorAll("button")].map((b) => b.getAttribute("aria-label"))),
  );
  assert.deepEqual(buttons, [
    ["重試上傳「滿了.mov」", "移除「滿了.mov」"],
    ["重試上傳「沒說.mov」", "移除「沒說.mov」"],
    ["重試上傳「不讓.mov」", "移除「不讓.mov」"],
    ["重試上傳「寫不下.mov」", "移除「寫不下.mov」"],
    ["收起「好的.mov」的通知"],
  ]);
  await screenshot(page, "upload-failed");

  await page.getByRole("button", { name: "移除「沒說.mov」" }).click();
  await page.getByRole("button", { name: "重試上傳「滿了.mov」" }).click();
  await page.getByRole("button", { name: "重試上傳「寫不下.mov」" }).click();
  await expectTexts(page, ".job-name", ["滿了.mov", "不讓.mov", "寫不下.mov", "好的.mov"]);
  await expectTexts(page, ".job-msg", [DONE, outcomes[2].message, DONE, DONE]);
  await expectBatch(page, "已傳 3 / 4 個檔案", "，1 個沒傳完");
  // What is left failed is retried with one tap for all.
  await page.getByRole("button", { name: "重試所有沒傳完的檔案" }).click();
  await expectTexts(page, ".job-msg", [DONE, DONE, DONE, DONE]);
  await expectBatch(page, "已傳 4 / 4 個檔案", "40 B");
  for (const o of [outcomes[0], outcomes[2], outcomes[3], outcomes[4]]) assert.ok(share.read(o.file.name).equals(o.file.bytes));
  assert.deepEqual(partFiles(share), []);
});

test("progress shows the percent, the sizes and the speed while the bytes go out", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const throttle = await throttled(page);
  await throttle(64 * 1024);
  const video = file("影片 001.mp4", 320 * 1024);

  await chooseFiles(page, [video]);
  await page.waitForFunction(() => /\/秒　還要 \d+ 秒$/.test(document.querySelector(".job-msg").textContent));
  const { message, fill } = await page.$eval(".job", (card) => ({
    message: card.querySelector(".job-msg").textContent,
    fill: card.querySelector(".fill").style.transform,
  }));
  await screenshot(page, "upload-progress");

  const shown = message.match(/^(\d+)%　(\d+\.\d) KB \/ 320\.0 KB　\d+(\.\d)? (B|KB|MB)\/秒　還要 \d+ 秒$/);
  assert.ok(shown, message);
  const sentPercent = (Number(shown[2]) / 320) * 100;
  assert.ok(Math.abs(Number(shown[1]) - sentPercent) < 1, message);
  assert.ok(Math.abs(barPercent(fill) - sentPercent) < 1, `${fill} for ${message}`);

  await throttle(-1);
  await expectText(page, ".job-msg", DONE);
  assert.ok(share.read(video.name).equals(video.bytes));
});

test("leaving the page asks first while an upload runs, and not once it is done", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const uploads = await HeldUploads.on(page);
  await chooseFiles(page, [file("大檔.zip", 1000)]);
  const upload = await uploads.next();

  const [warning] = await Promise.all([page.waitForEvent("dialog"), page.close({ runBeforeUnload: true })]);
  assert.equal(warning.type(), "beforeunload");
  await warning.dismiss();

  await upload.continue();
  await expectText(page, ".job-msg", DONE);
  const dialogs = [];
  page.on("dialog", (dialog) => {
    dialogs.push(dialog.type());
    return dialog.accept();
  });
  await Promise.all([page.waitForEvent("close"), page.close({ runBeforeUnload: true })]);
  assert.deepEqual(dialogs, []);
});

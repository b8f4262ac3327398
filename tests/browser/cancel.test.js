"use strict";
// Cancelling uploads: a running one stops and leaves no part file, a
// waiting one never starts, and the queue goes on.
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { HeldUploads } = require("./support/held_uploads");
const { useBrowser, openPhone, chooseFiles } = require("./support/phone");
const { expectNames, expectTexts } = require("./support/expect");
const { file, partFiles, partBytes, until, throttled } = require("./support/uploads");

const DONE = "✅ 已傳到電腦";

useBrowser();

test("cancel stops a running upload and removes its part file, and takes a waiting one out of the queue", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const throttle = await throttled(page);
  await throttle(256 * 1024);
  const files = [file("取消我.bin", 4 * 1024 * 1024), file("也不要.bin", 1000), file("留下.bin", 2000)];
  await chooseFiles(page, files);
  await until("the first bytes on the PC", () => partBytes(share) > 100 * 1024);

  await page.getByRole("button", { name: "取消上傳「也不要.bin」" }).click();
  await page.getByRole("button", { name: "取消上傳「取消我.bin」" }).click();
  await until("the part file removed", () => partFiles(share).length === 0 || share.exists("留下.bin"));
  await throttle(-1);
  await expectTexts(page, ".job-msg", [DONE]);
  await expectTexts(page, ".job-name", ["留下.bin"]);
  await expectNames(page, ["留下.bin"]);
  assert.ok(share.read("留下.bin").equals(files[2].bytes));
  assert.deepEqual(partFiles(share), []);
  assert.equal(share.exists("取消我.bin"), false);
  assert.equal(share.exists("也不要.bin"), false);
});

test("a cancelled upload that is still held at the browser is forgotten by the PC too", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const uploads = await HeldUploads.on(page);
  await chooseFiles(page, [file("等著.bin", 5000)]);
  await uploads.next();
  assert.equal(partFiles(share).length, 1, "the upload was begun on the PC");
  await page.getByRole("button", { name: "取消上傳「等著.bin」" }).click();
  await until("the part file removed", () => partFiles(share).length === 0);
  await expectTexts(page, ".job-name", []);
});

test("an upload cancelled while the PC is away has its part file removed once the PC answers again", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const throttle = await throttled(page);
  await throttle(256 * 1024);
  await chooseFiles(page, [file("走開.bin", 4 * 1024 * 1024)]);
  await until("the first bytes on the PC", () => partBytes(share) > 100 * 1024);

  await share.command("stop");
  await expectTexts(page, ".job.away .job-name", ["走開.bin"]);
  await page.getByRole("button", { name: "取消上傳「走開.bin」" }).click();
  await expectTexts(page, ".job-name", []);
  assert.equal(partFiles(share).length, 1, "the PC could not be told yet");
  await share.command("start");
  await until("the part file removed", () => partFiles(share).length === 0);
  assert.equal(share.exists("走開.bin"), false);
});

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

test("cancel stops a running upload and removes its part file", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const throttle = await throttled(page);
  await throttle(256 * 1024);
  await chooseFiles(page, [file("取消我.bin", 4 * 1024 * 1024)]);
  await until("the first bytes on the PC", () => partBytes(share) > 100 * 1024);
  await page.getByRole("button", { name: "取消上傳「取消我.bin」" }).click();
  await until("the part file removed", () => partFiles(share).length === 0);
  await expectTexts(page, ".job-name", []);
  assert.equal(share.exists("取消我.bin"), false);
});

test("cancel takes a waiting upload out of the queue, and the next one takes the running one's place", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const uploads = await HeldUploads.on(page);
  // Three run at once; the rest wait for a place.
  const files = [file("取消我.bin", 3000), file("一.bin", 1000), file("二.bin", 1000), file("也不要.bin", 1000), file("留下.bin", 2000)];
  await chooseFiles(page, files);
  const held = [await uploads.next(), await uploads.next(), await uploads.next()];
  // The three start together, so they reach the PC in any order.
  const name = (h) => uploads.of(h.request()).name;
  assert.deepEqual(held.map(name).sort(), ["取消我.bin", "一.bin", "二.bin"].sort());

  await page.getByRole("button", { name: "取消上傳「也不要.bin」" }).click();
  await page.getByRole("button", { name: "取消上傳「取消我.bin」" }).click();
  const next = await uploads.next();
  assert.equal(uploads.of(next.request()).name, "留下.bin");
  const heldFor = (wanted) => held.find((h) => name(h) === wanted);
  for (const h of [heldFor("一.bin"), heldFor("二.bin"), next]) await h.continue();
  await expectTexts(page, ".job-msg", [DONE, DONE, DONE]);
  await expectTexts(page, ".job-name", ["一.bin", "二.bin", "留下.bin"]);
  await page.waitForFunction(
    () => [...document.querySelectorAll("#list .name")].map((n) => n.textContent).sort().join() === "一.bin,二.bin,留下.bin",
  );
  for (const f of files.slice(1)) assert.equal(share.exists(f.name), f.name !== "也不要.bin");
  assert.deepEqual(partFiles(share), []);
  assert.equal(uploads.started, 4);
});

test("a cancelled upload whose beginning is still held at the browser is given up on the PC too", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const uploads = await HeldUploads.on(page);
  await chooseFiles(page, [file("等著.bin", 5000)]);
  const held = await uploads.next();
  const { id } = uploads.of(held.request());
  const givenUp = page.waitForRequest((request) => request.method() === "DELETE" && request.url().endsWith("/" + id));
  await page.getByRole("button", { name: "取消上傳「等著.bin」" }).click();
  await givenUp;
  await expectTexts(page, ".job-name", []);
  assert.deepEqual(partFiles(share), []);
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

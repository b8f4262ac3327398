"use strict";
// Uploads that outlive a dropped connection: the share stopped and started
// again mid-upload, and a stalled link.
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { HeldUploads, readMetadata, carriesBytes } = require("./support/held_uploads");
const { useBrowser, openPhone, chooseFiles, screenshot } = require("./support/phone");
const { expectTexts } = require("./support/expect");
const { file, partFiles, partBytes, until, throttled } = require("./support/uploads");

const DONE = "✅ 已傳到電腦";

useBrowser();

const message = (page, index) => page.locator(".job-msg").nth(index).textContent();

// A phone on a share whose uploads go out at 256 KB/s, with every send of
// bytes it starts recorded: its upload and its offset.
async function slowPhone(t) {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const throttle = await throttled(page);
  const appends = [];
  const names = new Map();
  page.on("request", (request) => {
    if (!carriesBytes(request)) return;
    if (request.method() === "POST") {
      const { id, name } = readMetadata(request.headers()["upload-metadata"]);
      names.set(id, name);
      appends.push({ id, name, offset: 0 });
    } else {
      const id = new URL(request.url()).pathname.split("/").pop();
      appends.push({ id, name: names.get(id), offset: Number(request.headers()["upload-offset"]) });
    }
  });
  await throttle(256 * 1024);
  return { share, page, throttle, appends };
}

test("a share stopped and started mid-upload: the upload goes on from its offset while the small files beside it are done", async (t) => {
  const { share, page, throttle, appends } = await slowPhone(t);
  const big = file("大影片.mp4", 3 * 1024 * 1024 + 17);
  const queued = [file("照片 1.jpg", 40 * 1024), file("照片 2.jpg", 50 * 1024)];

  await chooseFiles(page, [big, ...queued]);
  await until("a quarter of the big file on the PC", () => partBytes(share) > 700 * 1024);
  await until("the small files beside it done", async () => (await message(page, 1)) === DONE && (await message(page, 2)) === DONE);
  await screenshot(page, "upload-running");

  assert.ok("stopped" in (await share.command("stop")));
  await page.waitForFunction(() => document.querySelector(".job-msg").textContent.startsWith("⏳ 連不到電腦"));
  const kept = partBytes(share);
  assert.ok(kept > 700 * 1024, `${kept} bytes kept`);
  await screenshot(page, "upload-away");

  // Slow enough that the resumed upload can be seen under way.
  await throttle(512 * 1024);
  const restarted = await share.command("start");
  assert.equal(share.origin, `http://127.0.0.1:${restarted.port}`);
  await page.waitForFunction(() => document.querySelector(".job-msg").textContent.includes("（接著傳）"), null, { timeout: 30000 });
  await screenshot(page, "upload-resumed");
  await throttle(-1);

  await expectTexts(page, ".job-msg", [DONE, DONE, DONE]);
  await page.waitForFunction(
    (want) => JSON.stringify([...document.querySelectorAll("#list .name")].map((n) => n.textContent).sort()) === want,
    JSON.stringify(["大影片.mp4", "照片 1.jpg", "照片 2.jpg"].sort()),
  );
  for (const f of [big, ...queued]) assert.ok(share.read(f.name).equals(f.bytes), f.name);
  assert.deepEqual(partFiles(share), []);
  // The big file went out twice only from where the PC had it.
  const bigAppends = appends.filter((a) => a.name === big.name);
  assert.equal(new Set(bigAppends.map((a) => a.id)).size, 1, "one upload id throughout");
  assert.equal(bigAppends.length, 2);
  assert.equal(bigAppends[0].offset, 0);
  assert.ok(bigAppends[1].offset >= kept - 1 && bigAppends[1].offset > 0, JSON.stringify(bigAppends));
});

test("the program quit and run again with the same pass code: the upload goes on from the part file it kept", async (t) => {
  const { share, page, throttle, appends } = await slowPhone(t);
  const big = file("重開機前.mp4", 2 * 1024 * 1024 + 5);
  await chooseFiles(page, [big]);
  await until("a quarter of the file on the PC", () => partBytes(share) > 500 * 1024);

  const origin = share.origin;
  const before = partBytes(share);
  await share.restart();
  assert.equal(share.origin, origin);
  await throttle(-1);
  await expectTexts(page, ".job-msg", [DONE]);
  assert.ok(share.read(big.name).equals(big.bytes));
  assert.deepEqual(partFiles(share), []);
  assert.equal(new Set(appends.map((a) => a.id)).size, 1, "one upload id throughout");
  // The rest went out from what the PC had kept, at least what was there
  // before the quit.
  assert.equal(appends.length, 2);
  assert.equal(appends[0].offset, 0);
  assert.ok(appends[1].offset >= before && appends[1].offset < big.bytes.length, JSON.stringify({ before, appends }));
});

test("a link that stops moving says so instead of showing an old speed", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const uploads = await HeldUploads.on(page);
  await chooseFiles(page, [file("卡住.jpg", 5000)]);
  const held = await uploads.next();
  await page.waitForFunction(() => document.querySelector(".job-msg").textContent.includes("停住了"), null, { timeout: 15000 });
  assert.equal(await message(page, 0), "0%　0 B / 4.9 KB　停住了，等網路…");
  await screenshot(page, "upload-stalled");
  await held.continue();
  await expectTexts(page, ".job-msg", [DONE]);
  assert.ok(share.read("卡住.jpg").length === 5000);
});

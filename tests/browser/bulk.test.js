"use strict";
// Many files and bad links: connections that go silent, a reload
// mid-upload, the batch summary and its buttons, the screen kept awake.
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { Relay } = require("./support/relay_handle");
const { HeldUploads, readMetadata, carriesBytes } = require("./support/held_uploads");
const { useBrowser, openPhone, chooseFiles, screenshot } = require("./support/phone");
const { expectTexts } = require("./support/expect");
const { sha256 } = require("./support/hashes");
const { file, partFiles, partBytes, until, throttled } = require("./support/uploads");

const DONE = "✅ 已傳到電腦";

useBrowser();

// Every send of upload bytes the page starts: its upload id and offset.
function recordSends(page) {
  const sends = [];
  page.on("request", (request) => {
    if (!carriesBytes(request)) return;
    const id = request.method() === "POST"
      ? readMetadata(request.headers()["upload-metadata"]).id
      : new URL(request.url()).pathname.split("/").pop();
    sends.push({ id, method: request.method(), offset: Number(request.headers()["upload-offset"] || 0) });
  });
  return sends;
}

const messageOf = (page) => page.locator(".job-msg").first().textContent();

test("an upload whose connection goes silent is given up and goes on from the PC's offset over a new one", async (t) => {
  const share = await Share.forTest(t);
  const relay = await Relay.forTest(t, share);
  const page = await openPhone(t, relay.phoneView);
  const throttle = await throttled(page);
  const sends = recordSends(page);
  await throttle(256 * 1024);
  const video = file("斷線.mp4", 3 * 1024 * 1024 + 11);
  await chooseFiles(page, [video]);
  await until("some of the file on the PC", () => partBytes(share) > 400 * 1024);

  // The PC's side closes; the phone's side hears nothing more, while new
  // connections reach the PC as before.
  await relay.strand();
  await throttle(-1);
  await page.waitForFunction((done) => document.querySelector(".job-msg").textContent === done, DONE, { timeout: 60000 });
  assert.equal(sha256(share.read(video.name)), sha256(video.bytes));
  assert.deepEqual(partFiles(share), []);
  assert.equal(sends.length, 2, JSON.stringify(sends));
  assert.deepEqual(sends.map((s) => s.method), ["POST", "PATCH"]);
  assert.equal(sends[1].id, sends[0].id);
  assert.ok(sends[1].offset > 400 * 1024, JSON.stringify(sends));
});

test("after a reload the same file picked again goes on from what the PC kept, saying 接著傳", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const throttle = await throttled(page);
  const sends = recordSends(page);
  await throttle(256 * 1024);
  // A file on disk keeps its modification time between two picks, as on a
  // phone.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zenvel-phone-"));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const video = file("重新整理.mp4", 2 * 1024 * 1024 + 3);
  const onPhone = path.join(folder, video.name);
  fs.writeFileSync(onPhone, video.bytes);
  const pick = async () => {
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.locator("#upload").click()]);
    await chooser.setFiles(onPhone);
  };

  await pick();
  await until("some of the file on the PC", () => partBytes(share) > 300 * 1024);
  page.once("dialog", (dialog) => dialog.accept());
  await page.reload();
  await page.locator("#crumb a").first().waitFor();
  const kept = partBytes(share);
  await throttle(256 * 1024);
  await pick();
  await page.waitForFunction(() => document.querySelector(".job-msg").textContent.endsWith("（接著傳）"));
  await screenshot(page, "upload-after-reload");
  await throttle(-1);
  await expectTexts(page, ".job-msg", [DONE]);
  assert.equal(sha256(share.read(video.name)), sha256(video.bytes));
  assert.deepEqual(partFiles(share), []);
  assert.equal(new Set(sends.map((s) => s.id)).size, 1, "one upload id throughout");
  assert.equal(sends.at(-1).method, "PATCH");
  assert.ok(sends.at(-1).offset >= kept && sends.at(-1).offset > 0, JSON.stringify({ kept, sends }));
  // Finished, it is forgotten on the phone too.
  assert.equal(await page.evaluate(() => localStorage.getItem("zenvel-uploads")), "{}");
});

test("the batch line counts files and bytes; 現在重試 and coming back online end the wait, 收起完成的 tidies", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share, { beforeOpen: (p) => p.clock.install() });
  await page.clock.pauseAt(Date.now() + 1000);
  const first = [file("一.jpg", 2048), file("二.jpg", 1024)];
  await chooseFiles(page, first);
  await expectTexts(page, ".job-msg", [DONE, DONE]);
  await expectTexts(page, "#batch-line", ["已傳 2 / 2 個檔案　3.0 KB / 3.0 KB"]);
  await expectTexts(page, "#batch-actions button", ["收起完成的"]);

  // With the PC away the upload waits; the page's clock stands still, so
  // only the button or an event can end the wait. A new batch puts the
  // last one's finished cards away.
  await share.command("stop");
  const later = [file("三.jpg", 4096), file("四.jpg", 100)];
  await chooseFiles(page, [later[0]]);
  await page.waitForFunction(() => document.querySelector(".job-msg").textContent.startsWith("⏳ 連不到電腦"));
  await expectTexts(page, ".job-name", ["三.jpg"]);
  await expectTexts(page, "#batch-line", ["已傳 0 / 1 個檔案　0 B / 4.0 KB"]);
  await expectTexts(page, "#batch-actions button", ["現在重試"]);
  await screenshot(page, "batch-waiting");
  await share.command("start");
  await page.getByRole("button", { name: "不要等，現在就再連一次電腦" }).click();
  await expectTexts(page, ".job-msg", [DONE]);

  await share.command("stop");
  await chooseFiles(page, [later[1]]);
  await page.waitForFunction(() => document.querySelector(".job-msg").textContent.startsWith("⏳ 連不到電腦"));
  await share.command("start");
  await page.evaluate(() => dispatchEvent(new Event("online")));
  await expectTexts(page, ".job-msg", [DONE]);
  await expectTexts(page, "#batch-line", ["已傳 1 / 1 個檔案　100 B / 100 B"]);

  await page.getByRole("button", { name: "收起已傳完的通知" }).click();
  await expectTexts(page, ".job", []);
  for (const f of [...first, ...later]) assert.equal(sha256(share.read(f.name)), sha256(f.bytes));
});

test("the batch line shows the speed and the time left while bytes move", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const throttle = await throttled(page);
  await throttle(128 * 1024);
  await chooseFiles(page, [file("慢.mov", 600 * 1024), file("也慢.mov", 600 * 1024)]);
  await page.waitForFunction(() => /還要 \d+ (秒|分)$/.test(document.querySelector("#batch-line").textContent));
  const line = await page.textContent("#batch-line");
  assert.match(line, /^已傳 0 \/ 2 個檔案　\d+(\.\d)? (B|KB|MB) \/ 1\.2 MB　\d+(\.\d)? (B|KB)\/秒　還要 \d+ (秒|分)$/);
  assert.ok(await page.isVisible(".batch-hint"), "switching apps may pause uploads: said while they run");
  await throttle(-1);
});

test("cancelling a large upload asks first", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const throttle = await throttled(page);
  await throttle(256 * 1024);
  await chooseFiles(page, [file("很大.mov", 21 * 1024 * 1024)]);
  await until("some of the file on the PC", () => partBytes(share) > 100 * 1024);
  const asked = [];
  page.on("dialog", (dialog) => {
    asked.push(dialog.message());
    return asked.length === 1 ? dialog.dismiss() : dialog.accept();
  });
  const cancel = page.getByRole("button", { name: "取消上傳「很大.mov」" });
  await cancel.click();
  assert.match(asked[0], /^要取消上傳「很大\.mov」嗎？\n已傳的 \d+\.\d (KB|MB) 會丟掉。$/);
  assert.equal(await page.locator(".job").count(), 1, "kept when the question is answered no");
  await cancel.click();
  await expectTexts(page, ".job", []);
  await until("the part file removed", () => partFiles(share).length === 0);
});

// What keeps the screen on, read from the page: the wake lock while it is
// held, or the looping video while it plays.
const readAwake = (page) =>
  page.evaluate(() => ({
    lock: window.heldLocks ? window.heldLocks.filter((lock) => !lock.released).length : null,
    video: document.querySelector("video.wake") ? !document.querySelector("video.wake").paused : false,
  }));

test("the screen is kept on by a wake lock while files move, and let go after", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share, {
    beforeOpen: (p) =>
      p.addInitScript(() => {
        // The locks the page takes, and whether it let them go.
        window.heldLocks = [];
        const request = navigator.wakeLock.request.bind(navigator.wakeLock);
        navigator.wakeLock.request = async (type) => {
          const lock = await request(type);
          window.heldLocks.push(lock);
          return lock;
        };
      }),
  });
  const uploads = await HeldUploads.on(page);
  await chooseFiles(page, [file("醒著.jpg", 5000)]);
  const held = await uploads.next();
  await page.waitForFunction(() => window.heldLocks.some((lock) => !lock.released));
  assert.deepEqual(await readAwake(page), { lock: 1, video: false });
  await held.continue();
  await expectTexts(page, ".job-msg", [DONE]);
  await page.waitForFunction(() => window.heldLocks.every((lock) => lock.released));
  assert.deepEqual(await readAwake(page), { lock: 0, video: false });
});

test("without the wake lock API a muted looping video keeps the screen on while files move", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share, {
    beforeOpen: (p) => p.addInitScript(() => delete Navigator.prototype.wakeLock),
  });
  const uploads = await HeldUploads.on(page);
  await chooseFiles(page, [file("醒著.jpg", 5000)]);
  const held = await uploads.next();
  await page.waitForFunction(() => document.querySelector("video.wake") && !document.querySelector("video.wake").paused);
  const video = await page.$eval("video.wake", (v) => ({ muted: v.muted, loop: v.loop, inline: v.playsInline }));
  assert.deepEqual(video, { muted: true, loop: true, inline: true });
  await held.continue();
  await expectTexts(page, ".job-msg", [DONE]);
  await page.waitForFunction(() => document.querySelector("video.wake").paused);
});

test("many small files go up three at a time, each in one request", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share, {
    beforeOpen: (p) =>
      p.addInitScript(() => {
        // The most requests the page had open at once.
        window.mostAtOnce = 0;
        let open = 0;
        const send = XMLHttpRequest.prototype.send;
        XMLHttpRequest.prototype.send = function (body) {
          window.mostAtOnce = Math.max(window.mostAtOnce, ++open);
          this.addEventListener("readystatechange", () => this.readyState === XMLHttpRequest.DONE && open--);
          return send.call(this, body);
        };
      }),
  });
  const sends = recordSends(page);
  const photos = Array.from({ length: 40 }, (_, i) => file(`IMG_${1000 + i}.jpg`, 20000 + i));
  await chooseFiles(page, photos);
  await expectTexts(page, ".job-msg", photos.map(() => DONE));
  assert.equal(sends.length, photos.length, "one request per file");
  assert.equal(await page.evaluate(() => window.mostAtOnce), 3);
  for (const photo of photos) assert.equal(sha256(share.read(photo.name)), sha256(photo.bytes), photo.name);
});

test("an upload whose answer got lost is not sent again: the PC tells what it stored", async (t) => {
  const share = await Share.forTest(t);
  share.write("回不來.jpg", "older");
  const page = await openPhone(t, share);
  const sends = recordSends(page);
  let lost = false;
  await page.route(
    (url) => url.pathname.startsWith("/api/uploads"),
    async (route) => {
      if (lost || !carriesBytes(route.request())) return route.continue();
      // The PC gets the whole file; its answer never reaches the phone.
      lost = true;
      await route.fetch();
      await route.abort("connectionreset");
    },
  );
  const photo = file("回不來.jpg", 70000);
  await chooseFiles(page, [photo]);
  await expectTexts(page, ".job-msg", [DONE + "（同名，存成「回不來 (1).jpg」）"]);
  assert.equal(sends.length, 1, "the file went out once");
  assert.equal(sha256(share.read("回不來 (1).jpg")), sha256(photo.bytes));
  assert.equal(share.exists("回不來 (2).jpg"), false);
});

"use strict";
// A file past 4 GiB both ways: up through the page's resumable uploads and
// back by ranges and whole, byte for byte. Sparse files keep the disk use
// to what the server writes and the browser saves.
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { useBrowser, openPhone } = require("./support/phone");
const { sha256OfFile } = require("./support/hashes");
const { partFiles } = require("./support/uploads");

useBrowser();

const GiB = 1024 ** 3;
const SIZE = 5 * GiB + 7;
// Bytes that differ from the zeros around them, on both sides of 4 GiB.
const MARKS = [0, 4 * GiB - 7, 4 * GiB, 4 * GiB + 1234567, SIZE - 9];

function sparseFile(where) {
  const fd = fs.openSync(where, "w");
  fs.ftruncateSync(fd, SIZE);
  for (const [i, at] of MARKS.entries()) fs.writeSync(fd, Buffer.from(`mark ${i}`), 0, 6, at);
  fs.closeSync(fd);
}

test("a 5 GB file goes up through the page and comes back by ranges and whole, byte for byte", async (t) => {
  const share = await Share.forTest(t);
  const phone = fs.mkdtempSync(path.join(os.tmpdir(), "zenvel-phone-"));
  t.after(() => fs.rmSync(phone, { recursive: true, force: true }));
  const original = path.join(phone, "大影片.mov");
  sparseFile(original);
  const page = await openPhone(t, share);

  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.locator("#upload").click()]);
  await chooser.setFiles(original);
  await page.waitForFunction(() => document.querySelector(".job-msg").textContent.startsWith("✅ 已傳到電腦"), null, {
    timeout: 600000,
    polling: 1000,
  });
  const want = await sha256OfFile(original);
  assert.equal(fs.statSync(share.path("大影片.mov")).size, SIZE);
  assert.equal(await sha256OfFile(share.path("大影片.mov")), want);
  assert.deepEqual(partFiles(share), []);

  // Ranges past 4 GiB, as a video player asks for them.
  const ranges = await page.evaluate(async (marks) => {
    const out = [];
    for (const at of marks) {
      const answer = await fetch("/f/" + encodeURIComponent("大影片.mov"), { headers: { Range: `bytes=${at}-${at + 5}` } });
      out.push([answer.status, answer.headers.get("Content-Range"), await answer.text()]);
    }
    return out;
  }, MARKS);
  assert.deepEqual(
    ranges,
    MARKS.map((at, i) => [206, `bytes ${at}-${at + 5}/${SIZE}`, `mark ${i}`]),
  );

  const [saved] = await Promise.all([
    page.waitForEvent("download"),
    page.locator("#list .act", { hasText: "⬇" }).first().click(),
  ]);
  // Gone with the phone's browser context when the test ends.
  const where = await saved.path();
  assert.equal(fs.statSync(where).size, SIZE);
  assert.equal(await sha256OfFile(where), want);
});

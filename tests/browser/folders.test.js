"use strict";
// Whole folders: up from the phone's folder chooser, down as one ZIP of a
// selection or a folder; several files deleted at once; text to the PC.
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { useBrowser, openPhone, screenshot } = require("./support/phone");
const { expectNames, expectText, expectTexts } = require("./support/expect");
const { sha256 } = require("./support/hashes");
const { file, partFiles, until } = require("./support/uploads");

const DONE = "✅ 已傳到電腦";

useBrowser();

function scratch(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zenvel-phone-"));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

test("a whole folder goes up with its sub-folders, leaving what it hides on the phone", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const phone = scratch(t);
  const files = { "旅行 2025/第一天/海.jpg": file("", 3000).bytes, "旅行 2025/第一天/山.jpg": file("", 4000).bytes, "旅行 2025/清單.txt": Buffer.from("帶護照") };
  for (const [rel, bytes] of Object.entries({ ...files, "旅行 2025/.DS_Store": Buffer.from("x"), "旅行 2025/.git/config": Buffer.from("y") })) {
    fs.mkdirSync(path.dirname(path.join(phone, rel)), { recursive: true });
    fs.writeFileSync(path.join(phone, rel), bytes);
  }
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.locator("#upload-folder").click()]);
  await chooser.setFiles(path.join(phone, "旅行 2025"));
  await expectTexts(page, ".job-msg", [DONE, DONE, DONE]);
  await page.waitForFunction(
    () => [...document.querySelectorAll(".job-name")].map((n) => n.textContent).sort().join("|") ===
      ["旅行 2025/第一天/海.jpg", "旅行 2025/第一天/山.jpg", "旅行 2025/清單.txt"].sort().join("|"),
  );
  await expectText(page, "#batch-line", "已傳 3 / 3 個檔案　6.8 KB / 6.8 KB（略過 2 個隱藏的檔案）");
  await expectNames(page, ["旅行 2025"]);
  await screenshot(page, "folder-uploaded");
  for (const [rel, bytes] of Object.entries(files)) assert.equal(sha256(share.read(rel)), sha256(bytes), rel);
  assert.equal(share.exists("旅行 2025/.DS_Store"), false);
  assert.equal(share.exists("旅行 2025/.git"), false);
  assert.deepEqual(partFiles(share), []);
});

// The archive as three different readers see it: each tests every entry's
// CRC, and Python also gives the names and bytes.
function readZip(zip) {
  execFileSync("unzip", ["-tq", zip]);
  execFileSync("7zz", ["t", zip], { stdio: "ignore" });
  const listing = execFileSync("python3", ["-c", `
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps({i.filename: hashlib.sha256(z.read(i)).hexdigest() for i in z.infolist()}))
`, zip]);
  return JSON.parse(listing);
}

async function download(page, tap) {
  const [saved] = await Promise.all([page.waitForEvent("download"), tap()]);
  const where = await saved.path();
  return { name: saved.suggestedFilename(), where };
}

test("chosen files and folders come down as one ZIP, and a folder's button brings it whole", async (t) => {
  const share = await Share.forTest(t);
  const photos = [file("照片 1.jpg", 200000), file("照片 2.jpg", 150000), file("不要.jpg", 100)];
  for (const photo of photos) share.write(photo.name, photo.bytes);
  const inner = file("裡面.mov", 300000);
  share.write("相簿/" + inner.name, inner.bytes);
  share.mkdir("相簿/空的");
  const page = await openPhone(t, share);
  await page.locator("#list .row", { hasText: "照片 2.jpg" }).waitFor();

  await page.getByRole("button", { name: "☑ 選取" }).click();
  await expectText(page, "#selection-line", "點一下要選的檔案或資料夾");
  for (const name of ["照片 1.jpg", "照片 2.jpg", "相簿"]) await page.locator("#list .row", { hasText: name }).click();
  await expectText(page, "#selection-line", "已選 3 個");
  await screenshot(page, "selection");
  const chosen = await download(page, () => page.getByRole("button", { name: "把選取的下載成一個 ZIP" }).click());
  assert.equal(chosen.name, "分享 池.zip");
  assert.deepEqual(readZip(chosen.where), {
    "照片 1.jpg": sha256(photos[0].bytes),
    "照片 2.jpg": sha256(photos[1].bytes),
    "相簿/空的/": sha256(Buffer.alloc(0)),
    "相簿/裡面.mov": sha256(inner.bytes),
  });
  await page.getByRole("button", { name: "結束選取" }).click();
  assert.equal(await page.locator(".pick-box").count(), 0);

  const folder = await download(page, () => page.getByRole("link", { name: "把資料夾「相簿」下載成一個 ZIP" }).click());
  assert.equal(folder.name, "相簿.zip");
  assert.deepEqual(Object.keys(readZip(folder.where)).sort(), ["空的/", "裡面.mov"]);
  assert.equal(share.events.filter((e) => e.event === "down").length, 2);
});

test("several files are deleted at once, after one question", async (t) => {
  const share = await Share.forTest(t, { allowDelete: true });
  for (const name of ["一.txt", "二.txt", "三.txt"]) share.write(name, name);
  share.mkdir("資料夾");
  const page = await openPhone(t, share);
  await page.getByRole("button", { name: "☑ 選取" }).click();
  await page.getByRole("button", { name: "選取全部" }).click();
  await expectText(page, "#selection-line", "已選 4 個");
  await page.locator("#list .row", { hasText: "二.txt" }).click();
  const asked = [];
  page.on("dialog", (dialog) => {
    asked.push(dialog.message());
    return dialog.accept();
  });
  await page.getByRole("button", { name: "刪除選取的檔案" }).click();
  await expectNames(page, ["資料夾", "二.txt"]);
  assert.deepEqual(asked, ["要刪除這 2 個檔案嗎？\n（會丟到電腦的資源回收筒）\n選到的 1 個資料夾不會刪除。"]);
  assert.deepEqual(["一.txt", "二.txt", "三.txt"].map((name) => share.exists(name)), [false, true, false]);
  assert.equal(await page.locator(".pick-box").count(), 0, "the selection ends");
});

test("a piece of text goes to the PC, which gets it whole and never as markup", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  await page.getByText("💬 傳一段文字到電腦").click();
  const text = "https://example.invalid/路線?a=1&b=2\n台北市信義區 <b>101</b>";
  await page.getByRole("textbox", { name: "要傳到電腦的文字" }).fill(text);
  await screenshot(page, "text-box");
  await page.getByRole("button", { name: "傳送" }).click();
  await expectText(page, "#note-msg", "✅ 已傳到電腦：在電腦的 Zenvel 視窗裡按「複製文字」就能用");
  assert.equal(await page.inputValue("#note-text"), "");
  await until("the PC told", () => share.events.some((e) => e.event === "text"));
  assert.deepEqual(share.events.filter((e) => e.event === "text"), [{ event: "text", ip: "127.0.0.1", text }]);

  // Too long for the PC: said on the phone, nothing sent.
  await page.getByRole("textbox", { name: "要傳到電腦的文字" }).fill("字".repeat(3334));
  await page.getByRole("button", { name: "傳送" }).click();
  await expectText(page, "#note-msg", "文字太長了：最多 10000 個位元組，這段有 10002 個");
  await page.getByRole("textbox", { name: "要傳到電腦的文字" }).fill("   ");
  await page.getByRole("button", { name: "傳送" }).click();
  await expectText(page, "#note-msg", "先打或貼上一段文字");
  assert.equal(share.events.filter((e) => e.event === "text").length, 1);
});

test("a file's whole row opens it, and its answer lets a cut download go on", async (t) => {
  const share = await Share.forTest(t);
  share.write("說明.txt", "hello");
  share.write("相片.jpg", file("", 2000).bytes);
  const page = await openPhone(t, share);
  const row = page.locator("#list .row", { hasText: "相片.jpg" });
  const box = await row.boundingBox();
  assert.ok(box.height >= 44, `${box.height} px tall`);
  // A tap on the row's empty middle, away from the name.
  await row.click({ position: { x: box.width / 2, y: box.height - 6 } });
  // Random bytes are no picture: the viewer opens on it and says so.
  await page.locator("#viewer").waitFor();
  assert.equal(await page.locator("#viewer-name").textContent(), "相片.jpg");
  await page.getByRole("button", { name: "關閉檢視" }).click();

  const answer = await page.evaluate(async () => {
    const whole = await fetch("/f/%E8%AA%AA%E6%98%8E.txt");
    const tag = whole.headers.get("ETag");
    const part = await fetch("/f/%E8%AA%AA%E6%98%8E.txt", { headers: { Range: "bytes=2-", "If-Range": tag } });
    const stale = await fetch("/f/%E8%AA%AA%E6%98%8E.txt", { headers: { Range: "bytes=2-", "If-Range": '"old"' } });
    return { tag: Boolean(tag), modified: Boolean(whole.headers.get("Last-Modified")), part: [part.status, await part.text()], stale: [stale.status, await stale.text()] };
  });
  assert.deepEqual(answer, { tag: true, modified: true, part: [206, "llo"], stale: [200, "hello"] });
});

"use strict";
// What the phone sees when the PC cannot answer as asked: listing errors, a
// stopped share, and a pass code that changed under the page.
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { useBrowser, openPhone, chooseFiles, screenshot } = require("./support/phone");
const { expectNames, expectText } = require("./support/expect");
const { HeldUploads } = require("./support/held_uploads");
const { file } = require("./support/uploads");
const { PALETTES, rgb } = require("./support/palettes");

const NO_CONNECTION = "連不到電腦：請確認電腦上的「Zenvel」還開著、手機和電腦在同一個網路。";

useBrowser();

const refresh = (page) => page.getByText("↻ 重新整理").click();

// The refusal page, once the reload has brought it, with the note of an
// upload batch it cut short, in the colours of the phone's scheme.
async function expectDenied(page, note = [], scheme = "light") {
  await page.getByText("📲 請重新掃描 QR Code").waitFor();
  if (note.length) await page.locator("#batch-note").waitFor();
  assert.deepEqual(
    await page.evaluate(() => ({
      texts: [...document.querySelectorAll("h1, p")].map((node) => node.innerText),
      scripts: document.scripts.length,
      background: getComputedStyle(document.body).backgroundColor,
    })),
    {
      texts: [
        "📲 請重新掃描 QR Code",
        "這個網址需要通行碼。\n請用手機相機掃描電腦上「Zenvel」視窗裡的 QR Code。",
        "如果剛剛換過新網址，舊的 QR Code 就不能用了。",
        ...note,
      ],
      scripts: 0,
      background: rgb(PALETTES[scheme].bg),
    },
  );
}

test("a listing error is shown and the pool comes back in place of the folder", async (t) => {
  const share = await Share.forTest(t);
  share.mkdir("相簿");
  share.write("根目錄.txt", "x");
  const page = await openPhone(t, share);
  const isAlbumListing = (url) => url.pathname === "/api/list" && url.searchParams.get("dir") === "相簿";

  const failures = [
    {
      what: "an answer that is not JSON",
      cause: () => page.route(isAlbumListing, (route) => route.fulfill({ status: 200, body: "<html>" }), { times: 1 }),
      message: "看不懂電腦的回應",
    },
    {
      what: "an error status without a reason",
      cause: () => page.route(isAlbumListing, (route) => route.fulfill({ status: 502, json: {} }), { times: 1 }),
      message: "錯誤 502",
    },
    { what: "a folder gone from the PC", cause: () => share.remove("相簿"), message: "找不到這個資料夾" },
  ];
  for (const failure of failures) {
    await t.test(failure.what, async () => {
      await page.getByText("相簿", { exact: true }).click();
      await expectText(page, "#crumb", "📁 分享池 / 相簿");
      await failure.cause();
      await refresh(page);
      await expectText(page, "#msg", failure.message);
      await expectText(page, "#crumb", "📁 分享池");
    });
  }
  await expectNames(page, ["根目錄.txt"]);
  await expectText(page, "#msg", "找不到這個資料夾");
});

for (const scheme of Object.keys(PALETTES)) {
  test(`a stopped share shows the connection text; running again with a new pass code, it turns the ${scheme} page into DENIED`, async (t) => {
    const share = await Share.forTest(t);
    share.write("a.txt", "a");
    const page = await openPhone(t, share, { colorScheme: scheme });
    await expectNames(page, ["a.txt"]);

    await share.command("stop");
    await refresh(page);
    await expectText(page, "#msg", NO_CONNECTION);
    await expectNames(page, ["a.txt"]);

    assert.deepEqual(await share.command("token New-Pass-Code"), { token: "New-Pass-Code" });
    assert.deepEqual(await share.command("start"), { port: Number(new URL(share.origin).port) });
    await refresh(page);
    await expectDenied(page, [], scheme);
    await screenshot(page, `denied-after-restart-${scheme}`);
  });
}

test("with a void cookie the next request of any kind turns the page into DENIED", async (t) => {
  const requests = [
    { what: "a listing", make: (page) => refresh(page), dialogs: [] },
    {
      what: "an upload, with another one waiting",
      make: (page) =>
        chooseFiles(page, [
          { name: "一.txt", bytes: Buffer.from("1") },
          { name: "二.txt", bytes: Buffer.from("2") },
        ]),
      // The waiting upload could only be refused too: nothing to warn
      // about, and the refusal page says that neither was sent.
      dialogs: [],
      note: ["⚠️ 沒有傳（2 個）：一.txt、二.txt。掃描新的 QR Code 後再傳一次。"],
    },
    {
      what: "a deletion",
      make: (page) => page.getByTitle("刪除").click(),
      dialogs: ["confirm"],
    },
  ];
  for (const request of requests) {
    await t.test(request.what, async (t) => {
      const share = await Share.forTest(t, { allowDelete: true });
      share.write("a.txt", "a");
      const page = await openPhone(t, share);
      await expectNames(page, ["a.txt"]);
      const dialogs = [];
      page.on("dialog", (dialog) => {
        dialogs.push(dialog.type());
        return dialog.accept();
      });
      await share.command("token Another-Code");
      await request.make(page);
      await expectDenied(page, request.note);
      assert.deepEqual(dialogs, request.dialogs);
      assert.equal(share.exists("a.txt"), true);
    });
  }
});

test("a pass code changed mid-batch: the refusal page keeps the finished file's ✅ and names the files not sent", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);
  const uploads = await HeldUploads.on(page);
  const files = [file("先傳.jpg", 300), file("後傳.jpg", 400), file("最後.jpg", 500)];
  await chooseFiles(page, files);
  const held = [await uploads.next(), await uploads.next(), await uploads.next()];
  await held[0].continue();
  await expectText(page, ".job:first-child .job-msg", "✅ 已傳到電腦");
  await share.command("token Another-Code");
  // The second upload is refused; the third is still held at the browser.
  await held[1].continue();
  await expectDenied(page, [
    "✅ 已傳到電腦（1 個）：先傳.jpg",
    "⚠️ 沒有傳（2 個）：後傳.jpg、最後.jpg。掃描新的 QR Code 後再傳一次。",
  ]);
  assert.ok(share.read("先傳.jpg").equals(files[0].bytes));
  assert.equal(share.exists("後傳.jpg"), false);
  await screenshot(page, "denied-mid-batch");
});

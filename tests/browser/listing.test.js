"use strict";
// Browsing the pool on a phone: the key URL, the list, names of every kind,
// viewing, downloading and deleting.
const assert = require("node:assert/strict");
const fs = require("node:fs");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { useBrowser, openPhone, chooseFiles, screenshot } = require("./support/phone");
const { expectNames, expectText, expectTexts, readRows } = require("./support/expect");

const EMPTY = "這裡還沒有檔案。按上面的「上傳檔案到電腦」傳一個試試。";

useBrowser();

const { taipei, SAMPLE_FILES, SAMPLE_FOLDERS, startSampleShare, serverOrder } = require("./support/sample_pool");

test("the key URL leaves an HttpOnly cookie and opens the page on the empty pool", async (t) => {
  const share = await Share.forTest(t);
  const page = await openPhone(t, share);

  assert.equal(page.url(), share.origin + "/");
  const cookies = await page.context().cookies();
  assert.deepEqual(
    cookies.map(({ name, value, httpOnly, sameSite }) => ({ name, value, httpOnly, sameSite })),
    [
      {
        name: "zv-" + new URL(share.origin).port,
        value: new URL(share.keyUrl).searchParams.get("k"),
        httpOnly: true,
        sameSite: "Lax",
      },
    ],
  );
  assert.equal(await page.evaluate(() => document.cookie), "");

  assert.deepEqual(
    await page.evaluate(() => ({
      lang: document.documentElement.lang,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name="viewport"]').content,
      theme: document.querySelector('meta[name="theme-color"]').content,
      title: document.title,
    })),
    {
      lang: "zh-Hant",
      charset: "UTF-8",
      viewport: "width=device-width,initial-scale=1,viewport-fit=cover",
      theme: "#1a1a20",
      title: "Zenvel",
    },
  );
  await expectText(page, "#list", EMPTY);
  await expectText(page, "#crumb", "📁 分享池");
  await expectText(page, "#pool", "電腦分享池：「分享 池」");
  await expectText(page, "#upload", "📤 上傳檔案到電腦");
  await expectText(page, "#msg", "");
  await expectText(page, ".hint", "上傳的檔案會放在電腦的分享池（目前看到的這個資料夾）。手機要和電腦連同一個網路。");
});

test("folders come first, then files newest first with icon, size and local time", async (t) => {
  const share = await startSampleShare(t);
  const page = await openPhone(t, share);
  const names = await serverOrder(page, share);
  const folders = names.slice(0, SAMPLE_FOLDERS.length);
  assert.deepEqual(folders.toSorted(), SAMPLE_FOLDERS.toSorted());
  assert.deepEqual(names.slice(SAMPLE_FOLDERS.length), SAMPLE_FILES.map((file) => file.name));
  await expectNames(page, names);

  assert.deepEqual(await readRows(page), [
    ...folders.map((name) => ({ icon: "📁", name, sub: "資料夾", actions: ["下載成 ZIP"] })),
    ...SAMPLE_FILES.map((file) => ({ icon: file.icon, name: file.name, sub: file.sub, actions: ["下載到手機"] })),
  ]);
  const links = await page.$$eval("#list .row.file", (rows) =>
    rows
      .map((row) => {
        const view = row.querySelector(".name");
        const download = row.querySelector(".act");
        return {
          view: view.getAttribute("href"),
          target: view.target,
          rel: view.rel,
          download: download.getAttribute("href"),
          saveAs: download.getAttribute("download"),
        };
      }),
  );
  assert.deepEqual(
    links,
    SAMPLE_FILES.map(({ name }) => ({
      view: "/f/" + encodeURIComponent(name),
      target: "_blank",
      rel: "noopener noreferrer",
      download: "/f/" + encodeURIComponent(name) + "?dl=1",
      saveAs: name,
    })),
  );
  // A folder's button fetches the whole folder as one ZIP.
  assert.deepEqual(
    await page.$$eval("#list .row:not(.file) .act", (zips) => zips.map((zip) => zip.getAttribute("href"))),
    folders.map((name) => "/api/zip?dir=" + encodeURIComponent(name)),
  );
});

test("names with blanks, non-ASCII and URL characters work for listing, view, download and delete", async (t) => {
  const share = await Share.forTest(t, { allowDelete: true });
  const folder = "旅行 相簿/2025 夏天";
  const name = "海邊 #1 & 50%+.txt";
  const rel = folder + "/" + name;
  share.write(rel, "浪花 & 沙灘\n", taipei(2025, 8, 2, 10, 0));
  share.write(folder + "/留著.txt", "keep", taipei(2025, 8, 1, 10, 0));
  const page = await openPhone(t, share);
  const sent = [];
  page.on("request", (request) => sent.push(request.method() + " " + request.url().slice(share.origin.length)));

  await page.getByText("旅行 相簿", { exact: true }).click();
  await expectText(page, "#crumb", "📁 分享池 / 旅行 相簿");
  await page.getByText("2025 夏天", { exact: true }).click();
  await expectText(page, "#crumb", "📁 分享池 / 旅行 相簿 / 2025 夏天");
  await expectNames(page, [name, "留著.txt"]);
  assert.ok(sent.includes("GET /api/list?dir=" + encodeURIComponent(folder)), sent.join("\n"));

  const row = page.locator("#list .row", { hasText: name });
  const fileUrl = "/f/" + rel.split("/").map(encodeURIComponent).join("/");
  const [view] = await Promise.all([page.waitForEvent("popup"), row.locator(".name").click()]);
  await view.waitForLoadState();
  assert.equal(view.url(), share.origin + fileUrl);
  assert.equal(await view.evaluate(() => document.body.innerText), "浪花 & 沙灘\n");
  assert.equal(await view.evaluate(() => window.opener), null);
  await view.close();

  const [download] = await Promise.all([page.waitForEvent("download"), row.getByTitle("下載到手機").click()]);
  assert.equal(download.url(), share.origin + fileUrl + "?dl=1");
  assert.equal(download.suggestedFilename(), name);
  assert.equal(fs.readFileSync(await download.path(), "utf8"), "浪花 & 沙灘\n");

  const asked = [];
  const answerWith = (choice) =>
    page.once("dialog", (dialog) => {
      asked.push(dialog.message());
      return choice(dialog);
    });
  answerWith((dialog) => dialog.dismiss());
  await row.getByTitle("刪除").click();
  answerWith((dialog) => dialog.accept());
  await row.getByTitle("刪除").click();
  await expectNames(page, ["留著.txt"]);
  const question = "要刪除「" + name + "」嗎？\n（會丟到電腦的資源回收筒）";
  assert.deepEqual(asked, [question, question]);
  assert.equal(share.exists(rel), false);
  assert.deepEqual(sent.filter((line) => line.startsWith("POST")), ["POST /api/del?path=" + encodeURIComponent(rel)]);

  await page.locator("#crumb").getByText("旅行 相簿", { exact: true }).click();
  await expectText(page, "#crumb", "📁 分享池 / 旅行 相簿");
  await expectNames(page, ["2025 夏天"]);
});

test("names that are markup show as text and run nothing", async (t) => {
  const share = await Share.forTest(t);
  const markupPool = share.path("<i>池");
  const file = "<img src=x onerror=alert(1)>.txt";
  const folder = "<b onclick=alert(2)>粗";
  share.write("<i>池/" + file, "x");
  share.mkdir("<i>池/" + folder);
  assert.deepEqual(await share.command("pool " + markupPool), { pool: markupPool });
  const page = await openPhone(t, share);
  const dialogs = [];
  page.on("dialog", (dialog) => {
    dialogs.push(dialog.message());
    return dialog.dismiss();
  });

  await expectText(page, "#pool", "電腦分享池：「<i>池」");
  await expectNames(page, [folder, file]);
  await page.getByText(folder, { exact: true }).click();
  await expectText(page, "#crumb", "📁 分享池 / " + folder);
  await chooseFiles(page, [{ name: "<svg onload=alert(3)>.txt", bytes: Buffer.from("y") }]);
  await page.locator(".job-name", { hasText: "<svg onload=alert(3)>.txt" }).waitFor();

  assert.equal(await page.locator("img, b, i, svg").count(), 0);
  assert.deepEqual(dialogs, []);
});

test("delete buttons appear at the next listing once the PC allows deletion, and refusals are told", async (t) => {
  const share = await Share.forTest(t);
  share.write("a.txt", "a", taipei(2025, 1, 1, 10, 0));
  share.write("b.txt", "b", taipei(2025, 1, 1, 9, 0));
  share.mkdir("子資料夾");
  const page = await openPhone(t, share);
  await expectNames(page, ["子資料夾", "a.txt", "b.txt"]);
  assert.equal(await page.getByTitle("刪除").count(), 0);

  assert.deepEqual(await share.command("allow_delete 1"), { allow_delete: true });
  await page.getByText("↻ 重新整理").click();
  await expectTexts(page, "#list .del", ["🗑", "🗑"]);
  assert.deepEqual(
    (await readRows(page)).map((row) => row.actions),
    [["下載成 ZIP"], ["下載到手機", "刪除"], ["下載到手機", "刪除"]],
  );

  // Each refusal is told in an alert; the list is read again after it.
  const refusals = [
    { what: "a file gone from the PC", cause: () => fs.rmSync(share.path("a.txt")), alert: "找不到這個檔案", buttons: ["🗑"] },
    { what: "deletion switched off", cause: () => share.command("allow_delete 0"), alert: "電腦那邊沒有開放手機刪除檔案", buttons: [] },
  ];
  for (const refusal of refusals) {
    await t.test(refusal.what, async () => {
      await refusal.cause();
      const alerted = new Promise((resolve) => {
        page.on("dialog", function answer(dialog) {
          if (dialog.type() === "alert") {
            page.off("dialog", answer);
            resolve(dialog.message());
          }
          return dialog.accept();
        });
      });
      await page.locator("#list .del").first().click();
      assert.equal(await alerted, refusal.alert);
      await expectNames(page, ["子資料夾", "b.txt"]);
      await expectTexts(page, "#list .del", refusal.buttons);
    });
  }
  assert.equal(share.exists("b.txt"), true);
});

test("the folder is in the address: Back, Forward, reload and a shared link all show it", async (t) => {
  const share = await Share.forTest(t);
  share.write("旅行/2025 夏天/海.jpg", "sea");
  share.write("旅行/山.jpg", "hill");
  share.write("根.txt", "root");
  const page = await openPhone(t, share);
  const address = () => decodeURIComponent(new URL(page.url()).hash);

  // A tap anywhere on a folder's row opens it, not only on its name.
  await page.locator("#list .row", { hasText: "旅行" }).click({ position: { x: 240, y: 20 } });
  await expectText(page, "#crumb", "📁 分享池 / 旅行");
  await page.getByText("2025 夏天", { exact: true }).click();
  await expectNames(page, ["海.jpg"]);
  assert.equal(address(), "#/旅行/2025 夏天");

  const steps = [
    { move: () => page.goBack(), crumb: "📁 分享池 / 旅行", names: ["2025 夏天", "山.jpg"] },
    { move: () => page.goBack(), crumb: "📁 分享池", names: ["旅行", "根.txt"] },
    { move: () => page.goForward(), crumb: "📁 分享池 / 旅行", names: ["2025 夏天", "山.jpg"] },
    { move: () => page.goForward(), crumb: "📁 分享池 / 旅行 / 2025 夏天", names: ["海.jpg"] },
    { move: () => page.reload(), crumb: "📁 分享池 / 旅行 / 2025 夏天", names: ["海.jpg"] },
  ];
  for (const step of steps) {
    await step.move();
    await expectText(page, "#crumb", step.crumb);
    await expectNames(page, step.names);
  }

  // The link of a folder opens it on another tab of the phone, and one to
  // a folder that is gone shows why and the pool instead.
  const other = await page.context().newPage();
  await other.goto(share.origin + "/#/" + ["旅行", "2025 夏天"].map(encodeURIComponent).join("/"));
  await expectText(other, "#crumb", "📁 分享池 / 旅行 / 2025 夏天");
  await expectNames(other, ["海.jpg"]);
  const gone = await page.context().newPage();
  await gone.goto(share.origin + "/#/" + encodeURIComponent("不見了"));
  await expectText(gone, "#msg", "找不到這個資料夾");
  await expectNames(gone, ["旅行", "根.txt"]);
  assert.equal(new URL(gone.url()).hash, "#/");
});

test("a link to a file that is gone opens a phone-sized page with the reason and a way back", async (t) => {
  const share = await Share.forTest(t);
  share.write("留著.txt", "x");
  const page = await openPhone(t, share, { colorScheme: "dark" });
  const answer = await page.goto(share.origin + "/f/" + encodeURIComponent("不見了.jpg"));
  assert.equal(answer.status(), 404);
  assert.equal(await page.locator("h1").textContent(), "找不到這個檔案");
  const back = page.getByRole("link", { name: "📁 回到分享池" });
  const box = await back.boundingBox();
  assert.ok(box.height >= 44, `${box.height}`);
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgb(26, 26, 32)");
  await back.click();
  await expectNames(page, ["留著.txt"]);
});

test("a large folder sorts by name or size, filters by name, and keeps its path in view", async (t) => {
  const share = await startSampleShare(t);
  const page = await openPhone(t, share);
  const newest = await serverOrder(page, share);
  await expectNames(page, newest);
  const files = SAMPLE_FILES.map((f) => f.name);
  const folders = newest.slice(0, SAMPLE_FOLDERS.length);
  const byName = (a, b) => a.localeCompare(b, "zh-Hant", { numeric: true });

  await page.getByLabel("排序").selectOption("name");
  await expectNames(page, [...[...folders].sort(byName), ...[...files].sort(byName)]);
  await page.getByLabel("排序").selectOption("size");
  const bySize = [...SAMPLE_FILES].sort((a, b) => b.length - a.length || byName(a.name, b.name)).map((f) => f.name);
  await expectNames(page, [...folders, ...bySize]);
  assert.deepEqual(bySize.slice(0, 2), ["備份.7z", "生日 影片.mov"]);

  await page.getByLabel("找檔名").fill("img");
  await expectNames(page, ["IMG_2041.JPG"]);
  await page.getByLabel("找檔名").fill("沒有這種");
  await expectText(page, "#list", "沒有名字裡有「沒有這種」的檔案。");
  await page.getByLabel("找檔名").fill("");
  await page.getByLabel("排序").selectOption("new");
  await expectNames(page, newest);

  await page.mouse.wheel(0, 3000);
  await page.waitForFunction(() => scrollY > 100);
  const [header, crumb] = await Promise.all([page.locator("header").boundingBox(), page.locator("#crumb").boundingBox()]);
  assert.ok(Math.abs(crumb.y - (header.y + header.height)) < 20, `${JSON.stringify(header)} ${JSON.stringify(crumb)}`);
  await screenshot(page, "large-folder-scrolled");
});

test("photos and videos open in the page, and a swipe goes to the next or previous one", async (t) => {
  const share = await Share.forTest(t);
  const dot = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");
  share.write("相簿/一.png", dot, taipei(2025, 1, 4, 10, 0));
  share.write("相簿/說明.txt", "text", taipei(2025, 1, 3, 10, 0));
  share.write("相簿/二.png", dot, taipei(2025, 1, 2, 10, 0));
  share.write("相簿/三 影片.mp4", "not really a video", taipei(2025, 1, 1, 10, 0));
  const page = await openPhone(t, share);
  await page.getByText("相簿", { exact: true }).click();
  await expectNames(page, ["一.png", "說明.txt", "二.png", "三 影片.mp4"]);
  const shown = () =>
    page.evaluate(() => {
      const media = document.querySelector("#viewer-stage > *");
      return { name: document.getElementById("viewer-name").textContent, tag: media.tagName, src: media.getAttribute("src") };
    });
  const url = (name) => "/f/" + ["相簿", name].map(encodeURIComponent).join("/");
  const swipe = async (dx) => {
    const stage = page.locator("#viewer-stage");
    await stage.dispatchEvent("pointerdown", { clientX: 200, clientY: 300 });
    await stage.dispatchEvent("pointerup", { clientX: 200 + dx, clientY: 310 });
  };

  await page.getByText("一.png", { exact: true }).click();
  await page.locator("#viewer").waitFor();
  assert.deepEqual(await shown(), { name: "一.png", tag: "IMG", src: url("一.png") });
  await page.waitForFunction(() => document.querySelector("#viewer-stage img").naturalWidth === 1);
  await screenshot(page, "viewer");

  const steps = [
    { dx: -120, name: "二.png", tag: "IMG" },
    { dx: -120, name: "三 影片.mp4", tag: "VIDEO" },
    { dx: -120, name: "三 影片.mp4", tag: "VIDEO" },  // the last one stays
    { dx: 30, name: "三 影片.mp4", tag: "VIDEO" },    // too short for a swipe
    { dx: 120, name: "二.png", tag: "IMG" },
  ];
  for (const step of steps) {
    await swipe(step.dx);
    assert.deepEqual(await shown(), { name: step.name, tag: step.tag, src: url(step.name) }, JSON.stringify(step));
  }
  await page.getByRole("button", { name: "上一個" }).click();
  assert.equal((await shown()).name, "一.png");
  assert.equal(await page.getByRole("link", { name: "下載到手機" }).getAttribute("href"), url("一.png") + "?dl=1");

  await page.getByRole("button", { name: "關閉檢視" }).click();
  await page.locator("#viewer").waitFor({ state: "hidden" });
  // The phone's Back closes an open viewer and stays in the folder; the
  // next Back goes to the folder before.
  await page.getByText("二.png", { exact: true }).click();
  await page.locator("#viewer").waitFor();
  await page.goBack();
  await page.locator("#viewer").waitFor({ state: "hidden" });
  await expectText(page, "#crumb", "📁 分享池 / 相簿");
  await page.goBack();
  await expectText(page, "#crumb", "📁 分享池");
  await page.goForward();
  await expectText(page, "#crumb", "📁 分享池 / 相簿");
  assert.equal(await page.locator("#viewer").isHidden(), true);
  // Other files still open on a tab of their own.
  const [tab] = await Promise.all([page.waitForEvent("popup"), page.getByText("說明.txt", { exact: true }).click()]);
  await tab.waitForLoadState();
  assert.equal(await tab.evaluate(() => document.body.innerText), "text");
});

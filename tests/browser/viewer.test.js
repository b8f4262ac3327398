"use strict";
// The photo and video viewer: what it shows while a photo is on its way,
// the photos fetched ahead, the place in the list, the files it cannot
// show and why, the focus of a modal view, zooming that does not step,
// and how to save on the phone in hand.
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { useBrowser, openPhone, screenshot } = require("./support/phone");
const { picture } = require("./support/pictures");
const { expectNames, expectText, TIMEOUT_MS } = require("./support/expect");
const { taipei } = require("./support/sample_pool");

useBrowser();

const GONE = "這個檔案已經不在電腦上了（可能被移走或刪除）。";
const LOADING = "載入中…";
const ANDROID_SAVE = "按 ⬇ 下載；相簿 App 的「下載」資料夾裡會看到";

const PHOTO = picture(640, 480);
const THUMB = picture(256, 192, "jpg");

// The page's own looping video for keeping the screen on, a real WebM.
const WEBM = Buffer.from(
  fs
    .readFileSync(path.join(__dirname, "../../src/zv_page/script/wake_video.js"), "utf8")
    .match(/WAKE_WEBM = "data:video\/webm;base64,([^"]+)"/)[1],
  "base64",
);

const fileUrl = (rel) => "/f/" + rel.split("/").map(encodeURIComponent).join("/");

// A share with the files given newest first, as the list shows them, and a
// phone on it.
async function phoneWith(t, files, options = {}) {
  const share = await Share.forTest(t);
  files.forEach(({ name, bytes }, i) => share.write(name, bytes, taipei(2025, 5, 1, 10, 0) - 60 * i));
  const page = await openPhone(t, share, options);
  await expectNames(page, files.map((file) => file.name));
  return { share, page };
}

// A tap on the file's name, or at 200 % zoom, where the header and the
// tools that stay in view cover most of the list, Enter on it.
async function openOn(page, name, { byKey = false } = {}) {
  const link = page.getByText(name, { exact: true });
  if (byKey) {
    await link.focus();
    await page.keyboard.press("Enter");
  } else await link.click();
  await page.locator("#viewer").waitFor();
}

// The viewer as the user sees it.
const readViewer = (page) =>
  page.evaluate(() => {
    const media = document.querySelector("#viewer-stage > :first-child");
    const thumb = document.querySelector(".viewer-wait .viewer-thumb");
    const problem = document.querySelector(".viewer-problem");
    return {
      name: document.getElementById("viewer-name").textContent,
      place: document.getElementById("viewer-place").textContent,
      hint: document.getElementById("viewer-hint").textContent,
      media: media && !media.hidden && !media.classList.contains("pending") ? media.tagName : null,
      src: media && media.getAttribute("src"),
      waiting: document.querySelector(".viewer-wait")?.innerText ?? null,
      thumb: thumb ? thumb.naturalWidth : null,
      problem: problem ? problem.querySelector("p").textContent : null,
      actions: problem ? [...problem.querySelectorAll("button, a")].map((node) => node.textContent) : [],
    };
  });

// Waits until the photo on the stage has been decoded and is shown.
const photoShown = (page, name) =>
  page.waitForFunction((want) => {
    const media = document.querySelector("#viewer-stage > :first-child");
    return document.getElementById("viewer-name").textContent === want && media.tagName === "IMG" &&
      media.naturalWidth > 0 && !media.classList.contains("pending") && !document.querySelector(".viewer-wait");
  }, name);

// Answers to one path wait at the browser until the test lets them go.
async function holdAnswers(page, pathname) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  let arrive;
  const arrived = new Promise((resolve, reject) => {
    arrive = resolve;
    setTimeout(() => reject(new Error("the page never asked for " + pathname)), TIMEOUT_MS).unref();
  });
  await page.route((url) => url.pathname === pathname, async (route) => {
    arrive();
    await released;
    await route.continue();
  });
  return { arrived, release };
}

// The PC's small pictures, as its thumbnail route gives them.
const answerThumbs = (page) =>
  page.route((url) => url.pathname === "/api/thumb", (route) => route.fulfill({ contentType: "image/jpeg", body: THUMB }));

// Every request the phone makes, as "METHOD /path?query".
function recordRequests(page, share) {
  const sent = [];
  page.on("request", (request) => sent.push(request.method() + " " + request.url().slice(share.origin.length)));
  return sent;
}

test("while a photo is on its way the viewer shows 載入中… over its small picture, then the photo once decoded", async (t) => {
  const cases = [
    { what: "the PC has a small picture", thumbs: true, thumb: 256 },
    { what: "the PC has none", thumbs: false, thumb: null },
  ];
  for (const { what, thumbs, thumb } of cases) {
    await t.test(what, async (t) => {
      const { page } = await phoneWith(t, [{ name: "海邊.png", bytes: PHOTO }]);
      if (thumbs) await answerThumbs(page);
      else await page.route((url) => url.pathname === "/api/thumb", (route) => route.fulfill({ status: 404 }));
      const held = await holdAnswers(page, fileUrl("海邊.png"));
      await openOn(page, "海邊.png");
      await held.arrived;
      await page.waitForFunction((want) => document.querySelector(".viewer-thumb")?.naturalWidth === want ||
        (want === null && !document.querySelector(".viewer-thumb")), thumb);
      assert.deepEqual(await readViewer(page), {
        name: "海邊.png",
        place: "1 / 1",
        hint: ANDROID_SAVE,
        media: null,
        src: fileUrl("海邊.png"),
        waiting: LOADING,
        thumb,
        problem: null,
        actions: [],
      });
      assert.equal(await page.locator(".viewer-loading").isVisible(), true);
      held.release();
      await photoShown(page, "海邊.png");
      assert.equal(await page.evaluate(() => document.querySelector("#viewer-stage img").naturalWidth), 640);
    });
  }
});

test("the place counts the viewable files in the list's order, and arrows, buttons and swipes step through them", async (t) => {
  const { page } = await phoneWith(t, [
    { name: "一.png", bytes: PHOTO },
    { name: "說明.txt", bytes: "text" },
    { name: "二.jpg", bytes: picture(480, 640, "jpg") },
    { name: "三.webm", bytes: WEBM },
  ]);
  const swipe = await touchScreen(page);
  await openOn(page, "一.png");
  await photoShown(page, "一.png");
  const read = async () => {
    const { name, place, media } = await readViewer(page);
    const disabled = await page.$$eval("#viewer-prev, #viewer-next", (steps) => steps.map((step) => step.getAttribute("aria-disabled")));
    return { name, place, media, disabled };
  };
  assert.deepEqual(await read(), { name: "一.png", place: "1 / 3", media: "IMG", disabled: ["true", "false"] });

  const steps = [
    { how: "ArrowRight", move: () => page.keyboard.press("ArrowRight"), name: "二.jpg", place: "2 / 3" },
    { how: "a swipe to the left", move: () => swipe.drag([[[320, 400], [120, 410]]]), name: "三.webm", place: "3 / 3" },
    { how: "ArrowRight at the end", move: () => page.keyboard.press("ArrowRight"), name: "三.webm", place: "3 / 3" },
    { how: "a swipe too short", move: () => swipe.drag([[[120, 400], [150, 400]]]), name: "三.webm", place: "3 / 3" },
    { how: "a mostly upward move", move: () => swipe.drag([[[300, 500], [200, 300]]]), name: "三.webm", place: "3 / 3" },
    { how: "a swipe to the right", move: () => swipe.drag([[[120, 400], [320, 390]]]), name: "二.jpg", place: "2 / 3" },
    { how: "the button 上一個", move: () => page.getByRole("button", { name: "上一個", exact: true }).click(), name: "一.png", place: "1 / 3" },
    { how: "ArrowLeft at the start", move: () => page.keyboard.press("ArrowLeft"), name: "一.png", place: "1 / 3" },
    { how: "the button 下一個", move: () => page.getByRole("button", { name: "下一個", exact: true }).click(), name: "二.jpg", place: "2 / 3" },
  ];
  for (const step of steps) {
    await step.move();
    await expectText(page, "#viewer-place", step.place);
    assert.equal(await page.locator("#viewer-name").textContent(), step.name, step.how);
  }
  await photoShown(page, "二.jpg");
  await page.getByRole("button", { name: "下一個", exact: true }).click();
  // The video plays.
  await page.waitForFunction(() => document.querySelector("#viewer-stage video").readyState >= 1);
  assert.deepEqual(await read(), { name: "三.webm", place: "3 / 3", media: "VIDEO", disabled: ["false", "true"] });
});

test("the next and previous photos are fetched ahead, and a step shows them at once, or their small picture first", async (t) => {
  const { share, page } = await phoneWith(t, [
    { name: "一.png", bytes: PHOTO },
    { name: "二.png", bytes: PHOTO },
    { name: "三.png", bytes: PHOTO },
  ]);
  const sent = recordRequests(page, share);
  await answerThumbs(page);
  const third = await holdAnswers(page, fileUrl("三.png"));
  await openOn(page, "二.png");
  await photoShown(page, "二.png");
  // Both neighbours are asked for without a step: one arrives, one is held.
  await third.arrived;
  await page.waitForFunction(() => performance.getEntriesByType("resource").some((entry) =>
    entry.name.endsWith("/f/" + encodeURIComponent("一.png")) && entry.responseEnd > 0));
  const thumbOf = (name) => "GET /api/thumb?path=" + encodeURIComponent(name);
  assert.ok(sent.includes(thumbOf("一.png")) && sent.includes(thumbOf("三.png")), sent.join("\n"));

  const stepNow = (id) =>
    page.evaluate((button) => {
      document.getElementById(button).click();
      const media = document.querySelector("#viewer-stage > :first-child");
      const thumb = document.querySelector(".viewer-wait .viewer-thumb");
      return { pending: media.classList.contains("pending"), thumb: thumb ? thumb.naturalWidth : null };
    }, id);
  // One still on its way shows its small picture, already there, until it comes.
  assert.deepEqual(await stepNow("viewer-next"), { pending: true, thumb: 256 });
  third.release();
  await photoShown(page, "三.png");
  const photoAsks = (name) => sent.filter((line) => line === "GET " + fileUrl(name)).length;
  assert.deepEqual(["一.png", "二.png", "三.png"].map(photoAsks), [1, 1, 1]);
  // A step back shows the photo kept in the same moment.
  assert.deepEqual(await stepNow("viewer-prev"), { pending: false, thumb: null });
});

test("each file that cannot be shown says why, with a way on", async (t) => {
  const share = await Share.forTest(t);
  const cases = [
    {
      what: "a photo that is gone",
      name: "不見了.jpg",
      bytes: PHOTO,
      gone: true,
      problem: GONE,
      actions: ["下一個 ›", "關閉"],
    },
    {
      what: "a photo that does not decode",
      name: "壞掉.jpg",
      bytes: "not a photo",
      problem: "這張照片打不開：檔案可能壞了，或是手機的瀏覽器不支援這種格式。可以下載到手機再試。",
      actions: ["⬇ 下載原檔", "下一個 ›", "關閉"],
    },
    {
      what: "a HEIC photo the PC made no JPEG of",
      name: "iPhone 照片.HEIC",
      bytes: "not a real HEIC",
      problem: "手機的瀏覽器顯示不了 HEIC 照片，電腦也沒有做出可以看的版本。可以下載原檔，用手機的相簿打開。",
      actions: ["⬇ 下載原檔", "下一個 ›", "關閉"],
    },
    {
      what: "a HEIF photo that is gone",
      name: "不見了.heif",
      bytes: "x",
      gone: true,
      problem: GONE,
      actions: ["下一個 ›", "關閉"],
    },
    {
      what: "a video that is gone",
      name: "不見了.mp4",
      bytes: WEBM,
      gone: true,
      problem: GONE,
      actions: ["下一個 ›", "關閉"],
    },
  ];
  cases.forEach((each, i) => {
    share.write(`${i}/${each.name}`, each.bytes, taipei(2025, 5, 1, 10, 0));
    share.write(`${i}/下一張.png`, PHOTO, taipei(2025, 4, 1, 10, 0));
  });
  const page = await openPhone(t, share);
  const sent = recordRequests(page, share);
  for (const [i, each] of cases.entries()) {
    await t.test(each.what, async () => {
      await page.getByText(String(i), { exact: true }).click();
      await expectNames(page, [each.name, "下一張.png"]);
      if (each.gone) share.remove(`${i}/${each.name}`);
      await openOn(page, each.name);
      await page.locator(".viewer-problem").waitFor();
      const shown = await readViewer(page);
      assert.deepEqual(
        { problem: shown.problem, actions: shown.actions, media: shown.media, waiting: shown.waiting },
        { problem: each.problem, actions: each.actions, media: null, waiting: null },
      );
      assert.ok(sent.includes("HEAD " + fileUrl(`${i}/${each.name}`)), sent.join("\n"));
      if (!each.gone) {
        const download = page.locator(".viewer-problem a");
        assert.equal(await download.getAttribute("href"), fileUrl(`${i}/${each.name}`) + "?dl=1");
        assert.equal(await download.getAttribute("download"), each.name);
      } else {
        // Nothing left to save; the list behind no longer has it.
        assert.equal(shown.hint, "");
        assert.equal(await page.locator("#viewer-download").isVisible(), false);
        await expectNames(page, ["下一張.png"]);
      }
      await page.getByRole("button", { name: "跳到下一個檔案" }).click();
      await photoShown(page, "下一張.png");
      await page.getByRole("button", { name: "關閉檢視" }).click();
      await page.locator("#viewer").waitFor({ state: "hidden" });
      await page.goBack();
    });
  }

  // At the end of the list the way on is back, or out.
  share.write("之前.png", PHOTO, taipei(2025, 1, 2, 10, 0));
  share.write("最後.png", PHOTO, taipei(2025, 1, 1, 10, 0));
  await page.getByText("↻ 重新整理").click();
  await page.getByText("最後.png", { exact: true }).waitFor();
  share.remove("最後.png");
  await openOn(page, "最後.png");
  await expectText(page, ".viewer-problem p", GONE);
  assert.deepEqual((await readViewer(page)).actions, ["‹ 上一個", "關閉"]);
  await page.getByRole("button", { name: "關閉，回到清單" }).click();
  await page.locator("#viewer").waitFor({ state: "hidden" });
});

test("a HEIC photo opens as the JPEG the PC made of it, and downloads as the original", async (t) => {
  const jpeg = picture(640, 480, "jpg");
  const cases = [
    { what: "the PC has it at once", busy: 0, asked: ["GET"] },
    // Busy making the list's small pictures, the PC names a wait; the
    // viewer goes on loading, and never says it cannot show the photo.
    { what: "the PC is busy at first", busy: 2, asked: ["GET", "HEAD", "GET"] },
  ];
  for (const { what, busy, asked } of cases) {
    await t.test(what, async (t) => {
      const { share, page } = await phoneWith(t, [{ name: "IMG_0001.heic", bytes: "the original HEIC bytes" }]);
      const seen = [];
      await page.route((url) => url.pathname === "/api/preview", (route) => {
        const request = route.request();
        seen.push(request.method() + " " + new URL(request.url()).searchParams.get("path"));
        if (seen.length <= busy) return route.fulfill({ status: 503, headers: { "Retry-After": "1" }, body: "" });
        return route.fulfill({ contentType: "image/jpeg", body: jpeg });
      });
      await page.evaluate(() => {
        window.problemSeen = false;
        new MutationObserver(() => (window.problemSeen ||= Boolean(document.querySelector(".viewer-problem"))))
          .observe(document.getElementById("viewer-stage"), { childList: true });
      });
      await openOn(page, "IMG_0001.heic");
      await photoShown(page, "IMG_0001.heic");
      const shown = await readViewer(page);
      assert.deepEqual({ src: shown.src, place: shown.place, hint: shown.hint }, {
        src: "/api/preview?path=IMG_0001.heic",
        place: "1 / 1",
        hint: ANDROID_SAVE,
      });
      assert.deepEqual(seen, asked.map((method) => method + " IMG_0001.heic"));
      assert.equal(await page.evaluate(() => window.problemSeen), false);
      const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#viewer-download").click()]);
      assert.equal(download.url(), share.origin + fileUrl("IMG_0001.heic") + "?dl=1");
      assert.equal(download.suggestedFilename(), "IMG_0001.heic");
      assert.equal(fs.readFileSync(await download.path(), "utf8"), "the original HEIC bytes");
    });
  }
});

test("downloads reach the phone with a name and a type its gallery takes", async (t) => {
  const files = [
    { name: "IMG_2041.JPG", type: "image/jpeg", fallback: "IMG_2041.JPG" },
    { name: "螢幕截圖.png", type: "image/png", fallback: "____.png" },
    { name: "IMG_0001.HEIC", type: "image/heic", fallback: "IMG_0001.HEIC" },
    { name: "生日 影片.mp4", type: "video/mp4", fallback: "__ __.mp4" },
    { name: "IMG_0002.MOV", type: "video/quicktime", fallback: "IMG_0002.MOV" },
  ];
  const { share, page } = await phoneWith(t, files.map(({ name }) => ({ name, bytes: "x" })));
  for (const { name, type, fallback } of files) {
    const answer = await page.request.get(share.origin + fileUrl(name) + "?dl=1");
    assert.deepEqual(
      { status: answer.status(), type: answer.headers()["content-type"], disposition: answer.headers()["content-disposition"] },
      {
        status: 200,
        type,
        disposition: `attachment; filename="${fallback}"; filename*=UTF-8''${encodeURIComponent(name)}`,
      },
      name,
    );
  }
  // The viewer's own button fetches the same.
  await openOn(page, "IMG_2041.JPG");
  assert.equal(await page.getByRole("link", { name: "下載到手機" }).getAttribute("href"), fileUrl("IMG_2041.JPG") + "?dl=1");
  assert.equal(await page.getByRole("link", { name: "下載到手機" }).getAttribute("download"), "IMG_2041.JPG");
});

test("the viewer keeps the focus while open, the page behind is inert, and the focus goes back on close", async (t) => {
  const { page } = await phoneWith(t, [
    { name: "一.png", bytes: PHOTO },
    { name: "二.png", bytes: PHOTO },
    { name: "三.png", bytes: PHOTO },
  ]);
  const focused = () => page.evaluate(() => {
    const at = document.activeElement;
    return { id: at.id || at.textContent, inside: document.getElementById("viewer").contains(at) };
  });
  const behindInert = () =>
    page.evaluate(() => [...document.body.children].filter((node) => node.id !== "viewer" && node.tagName !== "SCRIPT").map((node) => node.inert));

  await page.getByText("二.png", { exact: true }).focus();
  await page.keyboard.press("Enter");
  await page.locator("#viewer").waitFor();
  assert.deepEqual(await focused(), { id: "viewer-close", inside: true });
  assert.ok((await behindInert()).every(Boolean));

  const round = [];
  for (let i = 0; i < 5; i++) {
    await page.keyboard.press("Tab");
    round.push(await focused());
  }
  assert.deepEqual(round.map((at) => at.id), ["viewer-prev", "viewer-download", "viewer-next", "viewer-close", "viewer-prev"]);
  assert.ok(round.every((at) => at.inside));
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  assert.deepEqual(await focused(), { id: "viewer-next", inside: true });
  // A tap on the photo leaves the focus nowhere; Tab still stays inside.
  await page.mouse.click(195, 420);
  await page.keyboard.press("Tab");
  assert.equal((await focused()).inside, true);

  await page.keyboard.press("Escape");
  await page.locator("#viewer").waitFor({ state: "hidden" });
  assert.deepEqual(await focused(), { id: "二.png", inside: false });
  assert.ok((await behindInert()).every((inert) => !inert));

  // Closed by its button after steps, the view still gives the focus to
  // the row that opened it.
  await page.getByText("一.png", { exact: true }).click();
  await page.locator("#viewer").waitFor();
  await page.keyboard.press("ArrowRight");
  await page.getByRole("button", { name: "關閉檢視" }).click();
  await page.locator("#viewer").waitFor({ state: "hidden" });
  assert.deepEqual(await focused(), { id: "一.png", inside: false });
});

// Fingers on the phone's screen through the browser's own input.
async function touchScreen(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  return {
    // Each finger moves from its first point to its second in a few steps.
    async drag(paths) {
      await send("touchStart", paths.map(([from]) => from));
      for (let step = 1; step <= 6; step++)
        await send("touchMove", paths.map(([[x0, y0], [x1, y1]]) => [x0 + ((x1 - x0) * step) / 6, y0 + ((y1 - y0) * step) / 6]));
      await send("touchEnd", []);
    },
    async tap(point) {
      await send("touchStart", [point]);
      await send("touchEnd", []);
    },
  };
}

// The photo's zoom and shift as the browser draws it.
const readZoom = (page) =>
  page.evaluate(() => {
    const transform = getComputedStyle(document.querySelector("#viewer-stage img")).transform;
    const [scale, , , , x, y] = transform === "none" ? [1, 0, 0, 1, 0, 0] : transform.match(/-?[\d.]+/g).map(Number);
    return { scale: Math.round(scale * 100) / 100, x: Math.round(x), y: Math.round(y), page: visualViewport.scale };
  });

test("two fingers zoom the photo; zoomed, one finger moves it and never steps; at its own size a swipe steps", async (t) => {
  const { page } = await phoneWith(t, [
    { name: "一.png", bytes: PHOTO },
    { name: "二.png", bytes: PHOTO },
  ]);
  const touch = await touchScreen(page);
  await openOn(page, "一.png");
  await photoShown(page, "一.png");
  const box = await page.locator("#viewer-stage").boundingBox();
  const y = box.y + box.height / 2;

  // Fingers 90 px apart spread to 270 px about the middle: three times.
  await touch.drag([[[150, y], [60, y]], [[240, y], [330, y]]]);
  assert.deepEqual(await readZoom(page), { scale: 3, x: 0, y: 0, page: 1 });
  const moves = [
    { what: "a slow drag", path: [[195, y], [95, y + 20]], x: -100, y: 20 },
    { what: "a long sideways swipe", path: [[300, y], [60, y]], x: -340, y: 20 },
    // The photo's right edge reaches the stage's and goes no further.
    { what: "a drag past the edge", path: [[300, y], [100, y]], x: -390, y: 20 },
  ];
  for (const move of moves) {
    await touch.drag([move.path]);
    assert.deepEqual(await readZoom(page), { scale: 3, x: move.x, y: move.y, page: 1 }, move.what);
    assert.equal(await page.locator("#viewer-name").textContent(), "一.png", move.what);
  }
  // Pinched back below its own size, the photo is at its own size again.
  await touch.drag([[[60, y], [170, y]], [[330, y], [220, y]]]);
  assert.deepEqual(await readZoom(page), { scale: 1, x: 0, y: 0, page: 1 });
  // A double tap zooms in where it lands, a second one back out.
  await touch.tap([195, y]);
  await touch.tap([195, y]);
  assert.deepEqual(await readZoom(page), { scale: 2.5, x: 0, y: 0, page: 1 });
  await touch.drag([[[300, y], [60, y]]]);
  assert.equal(await page.locator("#viewer-name").textContent(), "一.png");
  assert.deepEqual(await readZoom(page), { scale: 2.5, x: -240, y: 0, page: 1 });
  await touch.tap([195, y]);
  await touch.tap([195, y]);
  assert.deepEqual(await readZoom(page), { scale: 1, x: 0, y: 0, page: 1 });
  await touch.drag([[[300, y], [60, y]]]);
  await expectText(page, "#viewer-name", "二.png");
  await photoShown(page, "二.png");
  assert.deepEqual(await readZoom(page), { scale: 1, x: 0, y: 0, page: 1 });
});

test("the viewer tells how to save into the gallery of the phone in hand", async (t) => {
  const IOS_PHOTO = "長按照片，選「加入照片」";
  const IOS_VIDEO = "按 ⬇ 下載，在「檔案」App 裡打開影片，按分享選「儲存影片」";
  const IOS_FILE = "按 ⬇ 下載，在「檔案」App 裡打開，按分享選「儲存影像」";
  const ELSEWHERE = "按 ⬇ 下載到這台裝置";
  const phones = [
    {
      phone: "an iPhone",
      agent: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Mobile/15E148 Safari/604.1",
      touches: 5,
      hints: [IOS_PHOTO, IOS_VIDEO, IOS_FILE],
    },
    {
      phone: "an iPad asking for the desktop site",
      agent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Safari/605.1.15",
      touches: 5,
      hints: [IOS_PHOTO, IOS_VIDEO, IOS_FILE],
    },
    { phone: "an Android phone", hints: [ANDROID_SAVE, ANDROID_SAVE, ANDROID_SAVE] },
    {
      phone: "a Mac with a mouse",
      agent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Safari/605.1.15",
      touches: 0,
      hints: [ELSEWHERE, ELSEWHERE, ELSEWHERE],
    },
  ];
  const share = await Share.forTest(t);
  share.write("照片.png", PHOTO, taipei(2025, 5, 1, 10, 0));
  share.write("影片.webm", WEBM, taipei(2025, 5, 1, 9, 0));
  share.write("壞掉.jpg", "not a photo", taipei(2025, 5, 1, 8, 0));
  for (const { phone, agent, touches, hints } of phones) {
    await t.test(phone, async (t) => {
      const beforeOpen = async (page) => {
        if (!agent) return;
        const cdp = await page.context().newCDPSession(page);
        await cdp.send("Emulation.setUserAgentOverride", { userAgent: agent });
        await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: touches > 0, maxTouchPoints: Math.max(touches, 1) });
      };
      const page = await openPhone(t, share, { beforeOpen });
      const seen = [];
      await openOn(page, "照片.png");
      await photoShown(page, "照片.png");
      seen.push(await page.locator("#viewer-hint").textContent());
      await page.keyboard.press("ArrowRight");
      await page.waitForFunction(() => document.querySelector("#viewer-stage video")?.readyState >= 1);
      seen.push(await page.locator("#viewer-hint").textContent());
      await page.keyboard.press("ArrowRight");
      await page.locator(".viewer-problem").waitFor();
      seen.push(await page.locator("#viewer-hint").textContent());
      assert.deepEqual(seen, hints);
    });
  }
});

test("a video plays through byte ranges of the file", async (t) => {
  const { share, page } = await phoneWith(t, [{ name: "短片.webm", bytes: WEBM }]);
  const answers = [];
  page.on("response", (response) => {
    if (response.url() === share.origin + fileUrl("短片.webm"))
      answers.push({ range: response.request().headers().range, status: response.status() });
  });
  await openOn(page, "短片.webm");
  await page.evaluate(() => {
    const video = document.querySelector("#viewer-stage video");
    // Unmuted, a page may start a video only from a tap.
    video.muted = true;
    return video.play();
  });
  await page.waitForFunction(() => document.querySelector("#viewer-stage video").currentTime > 0);
  assert.ok(answers.length > 0 && answers.every(({ range, status }) => /^bytes=\d+-\d*$/.test(range) && status === 206), JSON.stringify(answers));
  assert.equal(await page.locator(".viewer-problem").count(), 0);
});

// The viewer loading, showing a photo and telling of one gone, in either
// scheme and at 200 % zoom, for a person to look at; and nothing of it out
// of the screen.
for (const look of [{ colorScheme: "light" }, { colorScheme: "dark" }, { colorScheme: "light", zoom: 2 }]) {
  const label = look.zoom ? "zoom-200" : look.colorScheme;
  test(`the viewer's three states fit the screen (${label})`, async (t) => {
    const photo = picture(1600, 1200, "jpg");
    const { share, page } = await phoneWith(
      t,
      [
        { name: "2025 年夏天 家族旅行 第一天 海邊的日出.jpg", bytes: photo },
        { name: "下一張.jpg", bytes: photo },
        { name: "不見了.jpg", bytes: photo },
      ],
      look,
    );
    await answerThumbs(page);
    const held = await holdAnswers(page, fileUrl("2025 年夏天 家族旅行 第一天 海邊的日出.jpg"));
    const offScreen = () =>
      page.evaluate(() =>
        [...document.querySelectorAll("#viewer button, #viewer a, #viewer p, #viewer-name, #viewer-place")]
          .filter((node) => node.getClientRects().length)
          .filter((node) => {
            const box = node.getBoundingClientRect();
            return box.left < 0 || box.top < 0 || box.right > innerWidth + 0.5 || box.bottom > innerHeight + 0.5;
          })
          .map((node) => node.textContent),
      );
    await openOn(page, "2025 年夏天 家族旅行 第一天 海邊的日出.jpg", { byKey: Boolean(look.zoom) });
    await held.arrived;
    await page.waitForFunction(() => document.querySelector(".viewer-thumb")?.naturalWidth > 0);
    assert.deepEqual(await offScreen(), []);
    await screenshot(page, `viewer-loading-${label}`, { fullPage: false });
    held.release();
    await photoShown(page, "2025 年夏天 家族旅行 第一天 海邊的日出.jpg");
    assert.deepEqual(await offScreen(), []);
    await screenshot(page, `viewer-photo-${label}`, { fullPage: false });
    share.remove("不見了.jpg");
    await page.locator("#viewer-next").click();
    await page.locator("#viewer-next").click();
    await expectText(page, ".viewer-problem p", GONE);
    assert.deepEqual(await offScreen(), []);
    await screenshot(page, `viewer-missing-${label}`, { fullPage: false });
  });
}

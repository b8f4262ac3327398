"use strict";
// A phone-sized, touch-driven Chromium: Debian's own build, driven by
// playwright-core, with everything that would reach beyond this machine off.
const fs = require("node:fs");
const path = require("node:path");
const { before, after } = require("node:test");
const { chromium } = require("playwright-core");
const { CHROMIUM_FLAGS, PHONE_DEVICE } = require("./chromium");
const { TIMEOUT_MS } = require("./expect");

let browser;

// One browser for all tests of a file; each test gets a phone of its own.
function useBrowser() {
  before(async () => {
    browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: CHROMIUM_FLAGS });
  });
  after(() => browser.close());
}

// The clock reads Taipei time so that shown times can be checked.
const PHONE = {
  ...PHONE_DEVICE,
  locale: "zh-TW",
  timezoneId: "Asia/Taipei",
};

// Opens the share's key URL on a new phone and waits for the first listing.
// Every request the phone makes is recorded, so that after the test it can
// be checked that none left the share's own address (or those of the other
// shares the test opens on the same phone).
async function openPhone(t, share, { colorScheme = "light", beforeOpen, zoom = 1, otherShares = [] } = {}) {
  // A browser zoom of z shows the page on a z times narrower viewport
  // with z times as many device pixels per CSS pixel.
  const zoomed = {
    viewport: { width: Math.round(PHONE.viewport.width / zoom), height: Math.round(PHONE.viewport.height / zoom) },
    deviceScaleFactor: PHONE.deviceScaleFactor * zoom,
  };
  const context = await browser.newContext({ ...PHONE, ...zoomed, colorScheme });
  const foreign = [];
  context.on("request", (request) => {
    const origin = new URL(request.url()).origin;
    if (origin !== share.origin && !otherShares.some((other) => other.origin === origin)) foreign.push(request.url());
  });
  context.setDefaultTimeout(TIMEOUT_MS);
  const page = await context.newPage();
  t.after(async () => {
    await context.close();
    if (foreign.length) throw new Error("requests left the share's address: " + foreign.join(", "));
  });
  if (beforeOpen) await beforeOpen(page);
  await page.goto(share.keyUrl);
  await page.locator("#crumb a").first().waitFor();
  return page;
}

// Taps the upload button and picks the files, each given as { name, bytes }.
async function chooseFiles(page, files) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.locator("#upload").click()]);
  if (!chooser.isMultiple()) throw new Error("the file chooser takes one file only");
  // The bytes travel to the browser over its debugging pipe: tens of
  // megabytes take longer than an action usually may on a busy machine.
  await chooser.setFiles(
    files.map(({ name, bytes }) => ({ name, mimeType: "application/octet-stream", buffer: bytes })),
    { timeout: 60000 },
  );
}

// Saves a picture of the whole page (or of the screen only, for what is
// fixed over it) where a reviewer can look at it.
async function screenshot(page, name, { fullPage = true } = {}) {
  if (!process.env.SCREENSHOT_DIR) throw new Error("SCREENSHOT_DIR must name the folder for screenshots");
  fs.mkdirSync(process.env.SCREENSHOT_DIR, { recursive: true });
  await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, name + ".png"), fullPage });
}

module.exports = { useBrowser, openPhone, chooseFiles, screenshot };

"use strict";
// Times the first screen of thumbnails: a phone-sized Chromium opens the
// share's key URL at a folder of photos, and the time runs from the end of
// the folder's listing until every thumbnail in view has been drawn.
// Prints the seconds as one line.
//
//   node bench/photos_page.js KEY_URL FOLDER
const path = require("node:path");
const { chromium } = require(path.join(__dirname, "../tests/browser/node_modules/playwright-core"));
const { CHROMIUM_FLAGS, PHONE_DEVICE: PHONE } = require(path.join(__dirname, "../tests/browser/support/chromium"));

const TIMEOUT_MS = 120 * 1000;

// In the page: once every thumbnail inside the window has loaded, the time
// since the listing arrived, in milliseconds; false until then.
function firstScreenDrawn(folder) {
  const listing = performance
    .getEntriesByType("resource")
    .find((entry) => entry.name.includes("/api/list?dir=" + encodeURIComponent(folder)));
  if (!listing) return false;
  const inView = [...document.querySelectorAll("img[src*='/api/thumb']")].filter((img) => {
    const box = img.getBoundingClientRect();
    return box.bottom > 0 && box.top < innerHeight && box.right > 0 && box.left < innerWidth;
  });
  if (!inView.length || !inView.every((img) => img.complete && img.naturalWidth > 0)) return false;
  return performance.now() - listing.responseEnd;
}

async function main() {
  const [keyUrl, folder] = process.argv.slice(2);
  if (!keyUrl || !folder) throw new Error("usage: photos_page.js KEY_URL FOLDER");
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: CHROMIUM_FLAGS });
  try {
    const page = await (await browser.newContext(PHONE)).newPage();
    // The key URL sets the cookie and lands on the pool; the folder is
    // then opened as a phone opens it, by its address.
    await page.goto(keyUrl);
    await page.locator("#crumb a").first().waitFor();
    await page.evaluate((dir) => (location.hash = "#/" + encodeURIComponent(dir)), folder);
    const drawn = await page.waitForFunction(firstScreenDrawn, folder, { polling: "raf", timeout: TIMEOUT_MS });
    console.log(((await drawn.jsonValue()) / 1000).toFixed(3));
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});

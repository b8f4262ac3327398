"use strict";
// The phone page on a folder of 3,000 files, with the phone's processor
// slowed 4 times (Chromium's CPU throttling), as a mid-range phone is
// against this machine. Each run opens the folder on a fresh phone and
// times, in the page, from the user's action until the list shows its
// result and the frame after it is drawn: opening the folder, sorting by
// name and by size, the first key typed in the filter, a refresh that
// brings nothing new and one that brings one new file (both with the
// server's listing of the folder). The rows just beyond the screen, which
// the page draws once it is idle, are not counted. Prints the min, median
// and max of RUNS runs after a warm-up, and the elements in the page.
//
//   node bench/big_folder.js SERVE_POOL [RUNS]
const path = require("node:path");
const browserTests = path.join(__dirname, "../tests/browser");
const { chromium } = require(path.join(browserTests, "node_modules/playwright-core"));
const { CHROMIUM_FLAGS, PHONE_DEVICE: PHONE } = require(path.join(browserTests, "support/chromium"));
const { BIG_FOLDER, BIG_COUNT, fillBigFolder } = require(path.join(browserTests, "support/big_folder"));

const CPU_SLOWDOWN = 4;
const FILTER_KEY = "2";
const SETTLE_MS = 500;

// Runs one action in the page and gives the milliseconds until its result
// is in the list and one more frame has been drawn. Sorting and filtering
// draw the list in their own event; a refresh once its listing is in. The
// page is first left to finish what the last action left it to do when
// idle, as it is by the time a user taps again.
async function timed(page, action, value) {
  await page.waitForTimeout(SETTLE_MS);
  await page.evaluate(() => new Promise((resolve) => requestIdleCallback(resolve)));
  return page.evaluate(
    async ([action, value]) => {
      const drawn = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
      const set = (id, event) => {
        const input = document.getElementById(id);
        input.value = value;
        input.dispatchEvent(new Event(event));
      };
      let done = () => true;
      const started = performance.now();
      if (action === "open") {
        location.hash = "#/" + encodeURIComponent(value);
        done = () => cur === value && document.querySelector("#list .row.file");
      } else if (action === "sort") set("sort", "change");
      else if (action === "filter") set("filter", "input");
      else if (action === "refresh") await load(cur);
      while (!done()) await drawn();
      await drawn();
      return performance.now() - started;
    },
    [action, value],
  );
}

const elementCount = (page) => page.evaluate(() => document.getElementsByTagName("*").length);

async function oneRun(browser, share, run) {
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    const cpu = await context.newCDPSession(page);
    await cpu.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
    await page.goto(share.keyUrl);
    await page.locator("#crumb a").first().waitFor();
    const figures = { open: await timed(page, "open", BIG_FOLDER) };
    figures.name = await timed(page, "sort", "name");
    figures.size = await timed(page, "sort", "size");
    await timed(page, "sort", "new");
    figures.filter = await timed(page, "filter", FILTER_KEY);
    await timed(page, "filter", "");
    figures.refresh = await timed(page, "refresh");
    // A file lands, as an upload does: newest, it is the first row.
    const landed = `新來的 ${run}.jpg`;
    share.write(BIG_FOLDER + "/" + landed, "x");
    figures.landed = await timed(page, "refresh");
    const first = await page.locator("#list .row .name").first().textContent();
    if (first !== landed) throw new Error(`the first row is ${first}, not the file that landed`);
    figures.elements = await elementCount(page);
    await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
    await page.locator(`#list .row[aria-posinset="${BIG_COUNT + run + 1}"]`).waitFor();
    figures.elementsAtEnd = await elementCount(page);
    return figures;
  } finally {
    await context.close();
  }
}

const ROWS = [
  ["open the folder (ms)", "open"],
  ["sort by name (ms)", "name"],
  ["sort by size (ms)", "size"],
  [`first filter key "${FILTER_KEY}" (ms)`, "filter"],
  ["refresh, nothing new (ms)", "refresh"],
  ["refresh, one new file (ms)", "landed"],
  ["elements in the page, at the top", "elements"],
  ["elements in the page, at the end", "elementsAtEnd"],
];

function report(all, version) {
  console.log(`\nbig folder: ${BIG_COUNT} files, Chromium ${version}, CPU slowed ${CPU_SLOWDOWN}x, ${all.length} runs after a warm-up`);
  console.log(`\n${"measure".padEnd(36)} ${["min", "median", "max"].map((h) => h.padStart(8)).join(" ")}`);
  for (const [label, key] of ROWS) {
    const values = all.map((figures) => figures[key]).sort((a, b) => a - b);
    const spread = [values[0], values[values.length >> 1], values.at(-1)];
    console.log(`${label.padEnd(36)} ${spread.map((v) => (Number.isInteger(v) ? String(v) : v.toFixed(1)).padStart(8)).join(" ")}`);
  }
}

async function main() {
  const [servePool, runsText = "5"] = process.argv.slice(2);
  if (!servePool) throw new Error("usage: big_folder.js SERVE_POOL [RUNS]");
  process.env.SERVE_POOL = path.resolve(servePool);
  const { Share } = require(path.join(browserTests, "support/serve_pool"));
  const share = await Share.start();
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: CHROMIUM_FLAGS });
  try {
    fillBigFolder(share);
    const all = [];
    for (let run = 0; run <= Number(runsText); run++) {
      const figures = await oneRun(browser, share, run);
      if (run) all.push(figures);
    }
    report(all, browser.version());
  } finally {
    await browser.close();
    await share.close();
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});

"use strict";
// Times one batch of uploads through the real phone page: a phone-sized
// Chromium opens the share's key URL, every request of the page delayed by
// LATENCY_MS through the browser's own network emulation (throughput left
// unlimited), and the files are chosen at once. Prints the seconds from
// the choice until every file's card says it is stored, as one line.
//
//   node bench/phone_page.js KEY_URL FILE...
//
// With --round-trip instead of files, prints the median time of one small
// request of the page with the emulation off and on, in milliseconds, to
// show what the emulation adds per request.
const path = require("node:path");
const { chromium } = require(path.join(__dirname, "../tests/browser/node_modules/playwright-core"));
// The browser tests' phone.
const { CHROMIUM_FLAGS, PHONE_DEVICE: PHONE } = require(path.join(__dirname, "../tests/browser/support/chromium"));

const LATENCY_MS = 20;
const BATCH_TIMEOUT_MS = 15 * 60 * 1000;

async function emulateLatency(page) {
  const network = await page.context().newCDPSession(page);
  await network.send("Network.enable");
  return (ms) =>
    network.send("Network.emulateNetworkConditions", {
      offline: false,
      latency: ms,
      downloadThroughput: -1,
      uploadThroughput: -1,
    });
}

// The button is tapped, as a phone's user does: a mouse click would leave
// a pointer over the page, which Chromium hit-tests again after each
// change of layout while the cards fill in, work no phone does.
async function uploadBatch(page, files) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.locator("#upload").tap()]);
  const started = performance.now();
  await chooser.setFiles(files);
  const handle = await page.waitForFunction(
    (count) => {
      const failed = document.querySelector("#jobs .job.failed .job-msg");
      if (failed) return "failed: " + failed.textContent;
      return document.querySelectorAll("#jobs .job.done").length === count ? "done" : false;
    },
    files.length,
    { polling: 10, timeout: BATCH_TIMEOUT_MS },
  );
  const seconds = (performance.now() - started) / 1000;
  const outcome = await handle.jsonValue();
  if (outcome !== "done") throw new Error(outcome);
  return seconds;
}

// Median of 21 small requests made by the page itself, in milliseconds.
async function roundTrip(page) {
  const times = await page.evaluate(async () => {
    const all = [];
    for (let i = 0; i < 21; i++) {
      const t0 = performance.now();
      await (await fetch("/api/list?dir=", { cache: "no-store" })).text();
      all.push(performance.now() - t0);
    }
    return all.sort((a, b) => a - b);
  });
  return times[10];
}

async function main() {
  const [keyUrl, ...rest] = process.argv.slice(2);
  if (!keyUrl || !rest.length) throw new Error("usage: phone_page.js KEY_URL (FILE... | --round-trip)");
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: CHROMIUM_FLAGS });
  try {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const latency = await emulateLatency(page);
    await latency(LATENCY_MS);
    await page.goto(keyUrl);
    await page.locator("#crumb a").first().waitFor();
    if (rest[0] === "--round-trip") {
      await latency(0);
      const plain = await roundTrip(page);
      await latency(LATENCY_MS);
      const slowed = await roundTrip(page);
      console.log(plain.toFixed(2), slowed.toFixed(2));
    } else {
      console.log((await uploadBatch(page, rest)).toFixed(3));
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});

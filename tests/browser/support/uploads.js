"use strict";
// Files to upload, the part files they leave in the pool while under way,
// and a phone's upload link slowed down.
const crypto = require("node:crypto");
const fs = require("node:fs");

const file = (name, length) => ({ name, bytes: crypto.randomBytes(length) });

// Part files anywhere in the pool, which no finished or cancelled upload
// may leave behind.
const partFiles = (share) =>
  fs.readdirSync(share.pool, { recursive: true }).filter((name) => String(name).endsWith(".zvpart"));

// A part file may have become its finished file between the listing and
// the look at its size: it counts for nothing then.
const partBytes = (share) =>
  partFiles(share).reduce((sum, name) => sum + (fs.statSync(share.path(String(name)), { throwIfNoEntry: false })?.size ?? 0), 0);

// Waits (30 s at most) until the condition holds.
async function until(what, condition) {
  for (let i = 0; i < 600; i++) {
    if (await condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error("never happened: " + what);
}

// A function that limits the page's upload rate in bytes per second (-1:
// no limit); each request keeps the rate it started with.
async function throttled(page) {
  const network = await page.context().newCDPSession(page);
  await network.send("Network.enable");
  return (bytesPerSecond) =>
    network.send("Network.emulateNetworkConditions", {
      offline: false,
      latency: 0,
      downloadThroughput: -1,
      uploadThroughput: bytesPerSecond,
    });
}

module.exports = { file, partFiles, partBytes, until, throttled };

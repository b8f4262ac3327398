"use strict";
// The phone the page is tried on, shared by the browser tests and the
// benchmarks: Debian's own Chromium with everything that would reach beyond
// this machine off, and an Android phone as Chrome reports it, at the
// common 390 x 844 size.
const { devices } = require("playwright-core");

const CHROMIUM_FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

const PHONE_DEVICE = { ...devices["Pixel 7"], viewport: { width: 390, height: 844 }, screen: { width: 390, height: 844 } };

module.exports = { CHROMIUM_FLAGS, PHONE_DEVICE };

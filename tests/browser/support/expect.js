"use strict";
// Waits that end as soon as the page shows what is expected, and on time-out
// fail with the difference between what it shows and what was expected.
const assert = require("node:assert/strict");

const TIMEOUT_MS = 10000;

// The texts of all elements matching the selector, in document order.
async function expectTexts(page, selector, expected) {
  try {
    await page.waitForFunction(
      ([sel, want]) => JSON.stringify([...document.querySelectorAll(sel)].map((n) => n.textContent)) === want,
      [selector, JSON.stringify(expected)],
      { timeout: TIMEOUT_MS },
    );
  } catch (error) {
    assert.deepEqual(await page.$$eval(selector, (nodes) => nodes.map((n) => n.textContent)), expected);
    throw error;
  }
}

const expectText = (page, selector, expected) => expectTexts(page, selector, [expected]);

// Rows of the list as the user reads them: icon, name, second line and the
// tooltips of the row's buttons.
function readRows(page) {
  return page.$$eval("#list .row", (rows) =>
    rows.map((row) => ({
      icon: row.querySelector(".icon").textContent,
      name: row.querySelector(".name").textContent,
      sub: row.querySelector(".sub").textContent,
      actions: [...row.querySelectorAll(".act")].map((action) => action.title),
    })),
  );
}

// The names in the list, once they are the expected ones.
const expectNames = (page, names) => expectTexts(page, "#list .name", names);

module.exports = { expectTexts, expectText, expectNames, readRows, TIMEOUT_MS };

"use strict";
// How the page looks on a phone: sizes of what is tapped, the header that
// stays in view, and the light and dark palettes.
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { useBrowser, openPhone, screenshot } = require("./support/phone");
const { expectNames } = require("./support/expect");
const { SAMPLE_FILES, startSampleShare, serverOrder } = require("./support/sample_pool");
const { PALETTES, rgb } = require("./support/palettes");

useBrowser();

test("touch targets are phone-sized, the header stays on top, and long names never widen the page", async (t) => {
  const share = await startSampleShare(t, { allowDelete: true });
  const page = await openPhone(t, share);
  await expectNames(page, await serverOrder(page, share));

  const buttons = await page.$$eval(".act, #refresh", (nodes) =>
    nodes.map((node) => node.getBoundingClientRect()).map(({ width, height }) => ({ width, height })),
  );
  assert.equal(buttons.length, 2 * SAMPLE_FILES.length + 1);
  for (const { width, height } of buttons) assert.ok(width >= 44 && height >= 40, `${width} x ${height}`);
  assert.equal((await page.locator("#upload").boundingBox()).width, 390 - 2 * 16);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
  const longName = await page.locator("#list .name").last().evaluate((name) => {
    const style = getComputedStyle(name);
    return {
      oneLine: name.getBoundingClientRect().height < 2 * parseFloat(style.fontSize),
      cut: name.scrollWidth > name.clientWidth && style.overflowX === "hidden" && style.textOverflow === "ellipsis",
    };
  });
  assert.deepEqual(longName, { oneLine: true, cut: true });

  await page.mouse.wheel(0, 3000);
  await page.waitForFunction(() => scrollY > 0);
  assert.equal((await page.locator("header").boundingBox()).y, 0);
  const uploadBox = await page.locator("#upload").boundingBox();
  const topmost = await page.evaluate(([x, y]) => document.elementFromPoint(x, y).id, [uploadBox.x + 10, uploadBox.y + 10]);
  assert.equal(topmost, "upload");
});

for (const [scheme, palette] of Object.entries(PALETTES)) {
  test(`the ${scheme} palette follows the phone's setting`, async (t) => {
    const share = await startSampleShare(t);
    const page = await openPhone(t, share, { colorScheme: scheme });
    await expectNames(page, await serverOrder(page, share));

    const roles = await page.evaluate(
      (names) => names.map((name) => getComputedStyle(document.documentElement).getPropertyValue("--" + name).trim()),
      Object.keys(palette),
    );
    assert.deepEqual(roles, Object.values(palette));
    const painted = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      return {
        page: style("body").backgroundColor,
        text: style("body").color,
        heading: style("h1").color,
        upload: style("#upload").backgroundColor,
        list: style("#list").backgroundColor,
        secondary: style(".sub").color,
        button: style(".act").backgroundColor,
      };
    });
    assert.deepEqual(painted, {
      page: rgb(palette.bg),
      text: rgb(palette.text),
      heading: rgb(palette.gold),
      upload: rgb(palette.gold),
      list: rgb(palette.card),
      secondary: rgb(palette.dim),
      button: rgb(palette["gold-bg"]),
    });
    await screenshot(page, `pool-${scheme}`);
  });
}

"use strict";
// How the page looks on a phone: sizes of what is tapped, the header that
// stays in view, and the light and dark palettes, which the refusal and
// missing-file pages share.
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { useBrowser, openPhone, chooseFiles, screenshot } = require("./support/phone");
const { expectNames } = require("./support/expect");
const { SAMPLE_FILES, SAMPLE_FOLDERS, startSampleShare, serverOrder } = require("./support/sample_pool");
const { PALETTES, rgb, readPalette, readPainted } = require("./support/palettes");

useBrowser();

test("touch targets are phone-sized, the header stays on top, and long names never widen the page", async (t) => {
  const share = await startSampleShare(t, { allowDelete: true });
  const page = await openPhone(t, share);
  await expectNames(page, await serverOrder(page, share));

  const buttons = await page.$$eval(".act, #refresh, #select, #upload-folder, #note-box summary", (nodes) =>
    nodes.map((node) => node.getBoundingClientRect()).map(({ width, height }) => ({ width, height })),
  );
  assert.equal(buttons.length, 2 * SAMPLE_FILES.length + SAMPLE_FOLDERS.length + 4);
  for (const { width, height } of buttons) assert.ok(width >= 44 && height >= 40, `${width} x ${height}`);
  assert.equal((await page.locator("#upload").boundingBox()).width, 390 - 2 * 16);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
  // A long name wraps and is read whole, never cut short with "…".
  const longName = await page.locator("#list .name").last().evaluate((name) => {
    const style = getComputedStyle(name);
    return {
      oneLine: name.getBoundingClientRect().height < 2 * parseFloat(style.fontSize),
      cut: name.scrollWidth > name.clientWidth || style.textOverflow === "ellipsis",
    };
  });
  assert.deepEqual(longName, { oneLine: false, cut: false });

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
    const painted = await readPainted(page, {
      page: ["body", "backgroundColor"],
      text: ["body", "color"],
      heading: ["h1", "color"],
      upload: ["#upload", "backgroundColor"],
      list: ["#list", "backgroundColor"],
      secondary: [".sub", "color"],
      button: [".act", "backgroundColor"],
    });
    assert.deepEqual(painted, {
      page: rgb(palette.bg),
      text: rgb(palette.text),
      heading: rgb(palette.link),
      upload: rgb(palette.gold),
      list: rgb(palette.card),
      secondary: rgb(palette.dim),
      button: rgb(palette["gold-bg"]),
    });
    await screenshot(page, `pool-${scheme}`);
  });
}

for (const [scheme, palette] of Object.entries(PALETTES)) {
  test(`the refusal and missing-file pages wear the phone page's ${scheme} palette`, async (t) => {
    const share = await Share.forTest(t);
    const page = await openPhone(t, share, { colorScheme: scheme });
    const palettes = { phone: await readPalette(page) };
    const notices = [
      { name: "missing", open: () => page.goto(share.origin + "/f/" + encodeURIComponent("不見了.jpg")) },
      {
        name: "denied",
        open: async () => {
          await page.context().clearCookies();
          await page.goto(share.origin + "/");
        },
      },
    ];
    for (const notice of notices) {
      await notice.open();
      palettes[notice.name] = await readPalette(page);
      const painted = await readPainted(page, {
        page: ["body", "backgroundColor"],
        text: ["body", "color"],
        heading: ["h1", "color"],
        secondary: ["p", "color"],
      });
      assert.deepEqual(
        painted,
        { page: rgb(palette.bg), text: rgb(palette.text), heading: rgb(palette.link), secondary: rgb(palette.dim) },
        notice.name,
      );
      await screenshot(page, `${notice.name}-${scheme}`);
    }
    assert.deepEqual(palettes, { phone: palette, missing: palette, denied: palette });
  });
}

// Whether every name in the list has room to be seen and no button lies
// over text, whatever the zoom and the text size.
async function readableRows(page) {
  return page.evaluate(() => {
    const box = (node) => node.getBoundingClientRect();
    const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const problems = [];
    for (const row of document.querySelectorAll("#list .row")) {
      const name = row.querySelector(".name");
      const texts = [name, row.querySelector(".sub")].map(box);
      if (texts[0].width < 4 * parseFloat(getComputedStyle(name).fontSize))
        problems.push(name.textContent + ": name only " + texts[0].width + " px wide");
      if (name.scrollWidth > name.clientWidth) problems.push(name.textContent + ": name cut short");
      for (const action of row.querySelectorAll(".act"))
        if (texts.some((text) => overlap(text, box(action)))) problems.push(name.textContent + ": a button covers text");
    }
    if (document.documentElement.scrollWidth > innerWidth) problems.push("the page is wider than the screen");
    return problems;
  });
}

test("at 200 % zoom the rows wrap and every file name stays readable", async (t) => {
  const share = await startSampleShare(t, { allowDelete: true });
  const page = await openPhone(t, share, { zoom: 2 });
  await expectNames(page, await serverOrder(page, share));
  assert.deepEqual(await readableRows(page), []);
  const targets = await page.$$eval(".act, #refresh, #crumb a, #list .row.folder", (nodes) =>
    nodes.map((node) => node.getBoundingClientRect()).filter(({ width, height }) => width < 44 || height < 44),
  );
  assert.deepEqual(targets, []);
  await screenshot(page, "zoom-200");
});

test("the phone's text size setting scales the whole page", async (t) => {
  const share = await startSampleShare(t, { allowDelete: true });
  const page = await openPhone(t, share);
  await expectNames(page, await serverOrder(page, share));
  const sizes = () => page.$$eval("h1, .name, .sub, #crumb, #upload", (nodes) => nodes.slice(0, 5).map((n) => parseFloat(getComputedStyle(n).fontSize)));
  const before = await sizes();
  const browserSettings = await page.context().newCDPSession(page);
  await browserSettings.send("Page.setFontSizes", { fontSizes: { standard: 32, fixed: 26 } });
  await page.reload();
  await expectNames(page, await serverOrder(page, share));
  assert.deepEqual(await sizes(), before.map((size) => size * 2));
  assert.deepEqual(await readableRows(page), []);
  await screenshot(page, "font-32px");
});

for (const scheme of Object.keys(PALETTES)) {
  test(`every text in the ${scheme} scheme stands out from what lies under it by at least 4.5:1`, async (t) => {
    const share = await startSampleShare(t, { allowDelete: true });
    const page = await openPhone(t, share, { colorScheme: scheme });
    await expectNames(page, await serverOrder(page, share));
    // A message and a failed upload card, so their colours are on the page too.
    await page.route((url) => url.pathname === "/api/uploads", (route) => route.fulfill({ status: 500, json: { error: "壞了" } }));
    await chooseFiles(page, [{ name: "a.txt", bytes: Buffer.from("a") }]);
    await page.locator(".failed").waitFor();
    await page.evaluate(() => (document.getElementById("msg").textContent = "找不到這個資料夾"));

    const low = await page.evaluate(() => {
      const channels = (colour) => colour.match(/[\d.]+/g).map(Number);
      const luminance = ([r, g, b]) =>
        [r, g, b]
          .map((c) => c / 255)
          .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
          .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
      const under = (node) => {
        for (let n = node; n; n = n.parentElement) {
          const colour = channels(getComputedStyle(n).backgroundColor);
          if (colour.length < 4 || colour[3] > 0) return colour;
        }
        return [255, 255, 255];
      };
      const found = [];
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let text = walker.nextNode(); text; text = walker.nextNode()) {
        const node = text.parentElement;
        if (!text.textContent.trim() || node.closest("script, style") || !node.getClientRects().length) continue;
        if (getComputedStyle(node).opacity === "0") continue;
        const [a, b] = [luminance(channels(getComputedStyle(node).color)), luminance(under(node))];
        const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
        if (ratio < 4.5) found.push(text.textContent.trim() + " " + ratio.toFixed(2));
      }
      return found;
    });
    assert.deepEqual(low, []);
  });
}

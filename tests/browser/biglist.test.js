"use strict";
// A folder of 3,000 files on a phone: the list draws only what is in view
// and keeps its order, filter, rows and place; the grid; thumbnails; what
// stays on top of a short screen.
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { useBrowser, openPhone, chooseFiles, screenshot } = require("./support/phone");
const { expectText } = require("./support/expect");
const { BIG_FOLDER, BIG_COUNT, fillBigFolder } = require("./support/big_folder");
const { file, until } = require("./support/uploads");

useBrowser();

const MOST_ELEMENTS = 2000;
const byName = new Intl.Collator("zh-Hant", { numeric: true }).compare;

// A share whose pool holds the big folder and `folders` empty folders.
async function startBigShare(t, { folders = 0 } = {}) {
  const share = await Share.forTest(t);
  fillBigFolder(share);
  for (let i = 1; i <= folders; i++) share.mkdir(`相簿 ${String(i).padStart(3, "0")}`);
  return share;
}

async function openBigFolder(t, share, options) {
  const page = await openPhone(t, share, options);
  await page.getByText(BIG_FOLDER, { exact: true }).click();
  await expectText(page, "#crumb", "📁 分享池 / " + BIG_FOLDER);
  return page;
}

// The big folder's files in each order, worked out here from the server's
// listing (newest first).
async function expectedOrders(page, share) {
  const listing = await (await page.request.get(share.origin + "/api/list?dir=" + encodeURIComponent(BIG_FOLDER))).json();
  const names = (files) => files.map((f) => f.name);
  return {
    new: names(listing.files),
    name: names(listing.files).sort(byName),
    size: names(listing.files.toSorted((a, b) => b.size - a.size || byName(a.name, b.name))),
  };
}

// The entries drawn, as a screen reader gives them (place, count, name),
// and where they are on the screen.
const drawnEntries = (page) =>
  page.$$eval("#list [role=listitem]", (nodes) =>
    nodes.map((node) => {
      const box = node.getBoundingClientRect();
      return {
        at: Number(node.getAttribute("aria-posinset")),
        of: Number(node.getAttribute("aria-setsize")),
        name: node.querySelector(".name").textContent,
        top: box.top,
        bottom: box.bottom,
      };
    }),
  );

// Where what stays on top ends: rows above it are hidden under it.
const stuckBottom = (page) =>
  page.evaluate(() => Math.max(...[".tools", ".pinned"].map((s) => document.querySelector(s).getBoundingClientRect().bottom)));

// Waits until the entries drawn cover what the screen shows of the list,
// then checks that they are a run of `expected` in its order.
async function expectDrawnRun(page, expected) {
  await page.waitForFunction(() => {
    const list = document.querySelector("#list [role=list]").getBoundingClientRect();
    const stuck = Math.max(...[".tools", ".pinned"].map((s) => document.querySelector(s).getBoundingClientRect().bottom));
    const from = Math.max(list.top, stuck);
    const to = Math.min(list.bottom, innerHeight);
    const boxes = [...document.querySelectorAll("#list [role=listitem]")].map((node) => node.getBoundingClientRect());
    return boxes.length && boxes[0].top <= from + 1 && boxes.at(-1).bottom >= to - 1;
  });
  const drawn = await drawnEntries(page);
  assert.deepEqual(
    drawn.map(({ at, of, name }) => ({ at, of, name })),
    drawn.map(({ at }, i) => ({ at: drawn[0].at + i, of: expected.length, name: expected[drawn[0].at + i - 1] })),
  );
  return drawn;
}

const elementCount = (page) => page.evaluate(() => document.getElementsByTagName("*").length);

async function scrollToFraction(page, fraction) {
  await page.evaluate((f) => scrollTo(0, f * (document.documentElement.scrollHeight - innerHeight)), fraction);
}

test("3,000 files show newest first, by name and by size, filtered, drawing only what is near the screen", async (t) => {
  const share = await startBigShare(t);
  const page = await openBigFolder(t, share);
  const orders = await expectedOrders(page, share);
  assert.equal(orders.new.length, BIG_COUNT);

  for (const order of ["new", "name", "size"]) {
    await t.test(order, async () => {
      await page.getByLabel("排序").selectOption(order);
      // What the viewer steps through is the list's own order.
      assert.deepEqual(await page.evaluate(() => shownFiles().map((f) => f.name)), orders[order]);
      for (const fraction of [0, 0.37, 1]) {
        await scrollToFraction(page, fraction);
        await expectDrawnRun(page, orders[order]);
        const count = await elementCount(page);
        assert.ok(count <= MOST_ELEMENTS, `${count} elements at ${fraction}`);
      }
      await scrollToFraction(page, 0);
    });
  }

  // Letter case aside, with the order (by size, chosen last) kept.
  const filters = [
    { typed: "img_20251", wanted: (name) => name.startsWith("IMG_20251") },
    { typed: "旅行第12天", wanted: (name) => name.includes("旅行第12天") },
  ];
  for (const { typed, wanted } of filters) {
    await page.getByLabel("找檔名").fill(typed);
    const expected = orders.size.filter(wanted);
    assert.ok(expected.length > 10 && expected.length < 200, `${typed}: ${expected.length}`);
    await expectDrawnRun(page, expected);
    assert.deepEqual(await page.evaluate(() => shownFiles().map((f) => f.name)), expected);
  }
  await page.getByLabel("找檔名").fill("");
  await expectDrawnRun(page, orders.size);
});

test("scrolled to its end the list shows its last file, and stays there", async (t) => {
  const share = await startBigShare(t);
  const page = await openBigFolder(t, share);
  const orders = await expectedOrders(page, share);
  await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
  const last = page.locator(`#list .row[aria-posinset="${BIG_COUNT}"]`);
  await last.waitFor();
  assert.equal(await last.locator(".name").textContent(), orders.new.at(-1));
  // Rows measured on the way may be taller than reckoned: the end is still
  // the end once the page has drawn around it.
  await page.waitForTimeout(500);
  const [box, atEnd] = await Promise.all([
    last.boundingBox(),
    page.evaluate(() => scrollY + innerHeight >= document.documentElement.scrollHeight - 1),
  ]);
  assert.ok(box.y >= (await stuckBottom(page)) && box.y + box.height <= 844, JSON.stringify(box));
  assert.ok(atEnd, "the page is scrolled to its end");
  assert.ok((await elementCount(page)) <= MOST_ELEMENTS);
  await screenshot(page, "biglist-end", { fullPage: false });
});

test("keyboard and screen readers reach rows beyond the ones first drawn", async (t) => {
  const share = await startBigShare(t);
  const page = await openBigFolder(t, share);
  assert.equal(await page.locator("#list [role=list]").getAttribute("aria-label"), "資料夾的內容");
  await page.waitForTimeout(500);
  const firstDrawn = Math.max(...(await drawnEntries(page)).map((entry) => entry.at));
  await page.getByLabel("找檔名").focus();
  let reached = 0;
  // Each row has two stops, its name and its download button.
  for (let i = 0; i < 2 * firstDrawn + 20 && reached <= firstDrawn; i++) {
    await page.keyboard.press("Tab");
    reached = Math.max(reached, await page.evaluate(() => Number(document.activeElement.closest("[role=listitem]")?.getAttribute("aria-posinset") || 0)));
  }
  assert.ok(reached > firstDrawn, `reached row ${reached}, first drawn up to ${firstDrawn}`);
  const focused = await page.evaluate(() => document.activeElement.getBoundingClientRect().bottom <= innerHeight);
  assert.ok(focused, "the focused row is on the screen");
});

test("a file that lands updates the list in place: the rows drawn before stay the same elements", async (t) => {
  const share = await startBigShare(t);
  const page = await openBigFolder(t, share);
  const cases = [
    {
      // Its card comes above the list, and its row far above the screen.
      what: "an upload, amid the newest-first list",
      order: "new",
      fraction: 0.5,
      land: async (name) => {
        await chooseFiles(page, [file(name, 1000)]);
        await page.locator("#jobs .job.done").waitFor();
      },
      name: "剛傳上來.jpg",
    },
    {
      what: "a file made on the PC and a refresh, at the top of the list by name",
      order: "name",
      fraction: 0,
      land: async (name) => {
        share.write(BIG_FOLDER + "/" + name, "x");
        await page.getByText("↻ 重新整理").click();
      },
      // Sorts first of all.
      name: "一 新檔.txt",
    },
  ];
  for (const { what, order, fraction, land, name } of cases) {
    await t.test(what, async () => {
      await page.getByLabel("排序").selectOption(order);
      await scrollToFraction(page, fraction);
      await expectDrawnRun(page, (await expectedOrders(page, share))[order]);
      await page.waitForTimeout(300);
      // Marks every drawn row, and records the rows put in from now on.
      const before = await page.evaluate(() => {
        const rowsAdded = [];
        const rows = [...document.querySelectorAll("#list [role=listitem]")];
        rows.forEach((row) => (row.mark = row.dataset.name));
        window.rowsSeen?.disconnect();
        window.rowsSeen = new MutationObserver((changes) => {
          for (const change of changes) for (const node of change.addedNodes) rowsAdded.push(node.dataset.name);
        });
        window.rowsSeen.rowsAdded = rowsAdded;
        window.rowsSeen.observe(document.querySelector("#list [role=list]"), { childList: true });
        const under = Math.max(...[".tools", ".pinned"].map((s) => document.querySelector(s).getBoundingClientRect().bottom));
        const seen = rows.find((row) => row.getBoundingClientRect().bottom > under);
        return { names: rows.map((row) => row.dataset.name), seen: { name: seen.dataset.name, top: seen.getBoundingClientRect().top } };
      });
      await land(name);
      await page.waitForFunction((name) => shownFiles().some((f) => f.name === name), name);
      await page.waitForTimeout(500);
      const after = await page.evaluate((seenName) => {
        const rows = [...document.querySelectorAll("#list [role=listitem]")];
        const seen = rows.find((row) => row.dataset.name === seenName);
        return {
          names: rows.map((row) => row.dataset.name),
          replaced: rows.filter((row) => row.mark !== undefined && row.mark !== row.dataset.name).length,
          unmarked: rows.filter((row) => row.mark === undefined).map((row) => row.dataset.name),
          added: window.rowsSeen.rowsAdded,
          seenTop: seen && seen.getBoundingClientRect().top,
        };
      }, before.seen.name);
      await expectDrawnRun(page, (await expectedOrders(page, share))[order]);
      // Rows drawn before and still drawn are the very same elements; new
      // elements are only for the new file and rows that came into reach.
      const kept = after.names.filter((n) => before.names.includes(n));
      assert.ok(kept.length > before.names.length / 2, `${kept.length} of ${before.names.length} kept`);
      assert.equal(after.replaced, 0);
      for (const added of after.added) assert.ok(added === name || !before.names.includes(added), `${added} drawn again`);
      assert.deepEqual(after.unmarked, after.added.filter((n) => after.names.includes(n)));
      // At the top of the list the new row shows; amid it, what lands above
      // the screen does not move what the user reads.
      if (fraction === 0) assert.equal(after.names[0], name);
      else assert.ok(Math.abs(after.seenTop - before.seen.top) < 1, `${before.seen.top} -> ${after.seenTop}`);
    });
  }
});

test("Back returns to where the list stood, and closing the viewer leaves it there", async (t) => {
  const share = await startBigShare(t, { folders: 150 });
  const page = await openPhone(t, share);
  const firstSeen = async () => {
    const under = await stuckBottom(page);
    const entry = (await drawnEntries(page)).find((e) => e.bottom > under + 1);
    return { name: entry.name, top: entry.top, y: await page.evaluate(() => scrollY) };
  };

  await scrollToFraction(page, 0.6);
  await page.waitForTimeout(300);
  const left = await firstSeen();
  const under = await stuckBottom(page);
  const entered = (await drawnEntries(page)).find((e) => e.top >= under && e.bottom <= 844);
  assert.match(entered.name, /^相簿 \d{3}$/);
  await page.locator("#list .row", { hasText: entered.name }).click();
  await expectText(page, "#crumb", "📁 分享池 / " + entered.name);
  await page.goBack();
  await expectText(page, "#crumb", "📁 分享池");
  await page.locator("#list .row", { hasText: left.name }).waitFor();
  const back = await firstSeen();
  assert.equal(back.name, left.name);
  assert.ok(Math.abs(back.top - left.top) < 1 && Math.abs(back.y - left.y) < 1, `${JSON.stringify(left)} -> ${JSON.stringify(back)}`);
  // A folder entered anew starts at its beginning.
  await page.evaluate(() => scrollTo(0, 0));
  await page.getByText(BIG_FOLDER, { exact: true }).click();
  await expectText(page, "#crumb", "📁 分享池 / " + BIG_FOLDER);
  const start = await page.locator("#list [role=listitem]").first().getAttribute("aria-posinset");
  assert.equal(start, "1");

  await scrollToFraction(page, 0.4);
  await page.waitForTimeout(300);
  const photo = (await drawnEntries(page)).find((e) => e.top > under && e.bottom <= 844 && /\.(jpg|png)$/.test(e.name));
  const before = await page.evaluate(() => scrollY);
  await page.locator("#list .row .name", { hasText: photo.name }).click();
  await page.locator("#viewer").waitFor();
  await page.getByRole("button", { name: "關閉檢視" }).click();
  await page.locator("#viewer").waitFor({ state: "hidden" });
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => scrollY), before);
  const row = await page.locator("#list .row", { hasText: photo.name }).boundingBox();
  assert.ok(Math.abs(row.y - photo.top) < 1, `${photo.top} -> ${row.y}`);
});

test("the grid: windowed squares in the list's order, remembered after a reload; photos open the viewer, folders open", async (t) => {
  const share = await startBigShare(t);
  const page = await openPhone(t, share);
  await page.getByRole("button", { name: "改用格狀顯示" }).click();
  await expectText(page, "#view", "☰ 清單");
  // Folders are in the grid too.
  const folderTile = page.locator("#list .tile.folder", { hasText: BIG_FOLDER });
  assert.equal(await folderTile.locator(".tile-pic").textContent(), "📁");
  await folderTile.click();
  await expectText(page, "#crumb", "📁 分享池 / " + BIG_FOLDER);
  const orders = await expectedOrders(page, share);
  await expectDrawnRun(page, orders.new);
  const columns = await page.evaluate(() => getComputedStyle(document.querySelector("#list [role=list]")).gridTemplateColumns.split(" ").length);
  assert.equal(columns, 3);

  await page.reload();
  await expectText(page, "#crumb", "📁 分享池 / " + BIG_FOLDER);
  await expectText(page, "#view", "☰ 清單");
  await expectDrawnRun(page, orders.new);
  for (const fraction of [0.5, 1]) {
    await scrollToFraction(page, fraction);
    const drawn = await expectDrawnRun(page, orders.new);
    assert.ok((await elementCount(page)) <= MOST_ELEMENTS);
    if (fraction === 1) assert.equal(drawn.at(-1).at, BIG_COUNT);
  }
  const under = await stuckBottom(page);
  const photo = (await drawnEntries(page)).find((e) => e.top > under && /\.(jpg|png)$/.test(e.name));
  await page.locator("#list .tile", { hasText: photo.name }).click();
  await page.locator("#viewer").waitFor();
  await expectText(page, "#viewer-name", photo.name);
  await page.getByRole("button", { name: "關閉檢視" }).click();
  await page.locator("#viewer").waitFor({ state: "hidden" });

  // A tile is ticked by a tap in selection mode.
  await page.getByRole("button", { name: "☑ 選取" }).click();
  await page.locator("#list .tile", { hasText: photo.name }).click();
  await expectText(page, "#selection-line", "已選 1 個");
  assert.equal(await page.locator("#viewer").isHidden(), true);
  await page.getByRole("button", { name: "結束選取" }).click();

  await page.getByRole("button", { name: "改用清單顯示" }).click();
  await page.reload();
  await expectText(page, "#view", "▦ 格狀");
  assert.equal(await page.locator("#list .tile").count(), 0);
  assert.ok((await page.locator("#list .row").count()) > 0);
});

// A small JPEG of one colour, made by the browser.
const makeJpeg = (page, colour) =>
  page.evaluate((fill) => {
    const canvas = document.createElement("canvas");
    canvas.width = 96;
    canvas.height = 64;
    const paint = canvas.getContext("2d");
    paint.fillStyle = fill;
    paint.fillRect(0, 0, 96, 64);
    paint.fillStyle = "#fff";
    paint.fillRect(60, 12, 20, 20);
    return canvas.toDataURL("image/jpeg").split(",")[1];
  }, colour).then((base64) => Buffer.from(base64, "base64"));

// Answers the thumbnails of the files named with pictures, and lets every
// other request go to the server, which has none for these files. Gives
// the paths asked for, in order.
async function thumbnailsFrom(page, pictures) {
  const asked = [];
  await page.route(
    (url) => url.pathname === "/api/thumb",
    (route) => {
      const path = new URL(route.request().url()).searchParams.get("path");
      asked.push(path);
      const picture = pictures[path.split("/").pop()];
      return picture ? route.fulfill({ status: 200, contentType: "image/jpeg", body: picture }) : route.continue();
    },
  );
  return asked;
}

test("photos show the PC's picture; without one the emoji stays, not asked again until the file changes; videos keep theirs", async (t) => {
  const share = await Share.forTest(t);
  // Newest first: as listed.
  ["有圖.jpg", "沒圖.png", "影片.mp4", "文件.txt"].forEach((name, i) => share.write("相簿/" + name, "x", 1735689600 - i));
  let asked;
  const page = await openPhone(t, share, {
    beforeOpen: async (p) => (asked = await thumbnailsFrom(p, { "有圖.jpg": await makeJpeg(p, "#2a7ab8") })),
  });
  await page.getByText("相簿", { exact: true }).click();
  const row = (name) => page.locator("#list .row", { hasText: name });
  await page.waitForFunction(() => document.querySelector("#list .row .thumb.shown"));
  await page.waitForFunction(() => document.querySelectorAll("#list .thumb").length === 1);
  const icons = await page.$$eval("#list .row", (rows) =>
    rows.map((r) => {
      const icon = r.querySelector(".icon");
      const picture = icon.querySelector("img");
      const box = icon.getBoundingClientRect();
      return {
        name: r.querySelector(".name").textContent,
        emoji: icon.textContent,
        picture: picture && { width: picture.naturalWidth, src: picture.getAttribute("src"), decoding: picture.decoding, covers: picture.getBoundingClientRect().width === box.width },
        box: [box.width, box.height],
      };
    }),
  );
  const size = icons[0].box;
  assert.deepEqual(icons, [
    { name: "有圖.jpg", emoji: "🖼️", picture: { width: 96, src: "/api/thumb?path=" + encodeURIComponent("相簿/有圖.jpg") + "&v=1-1735689600", decoding: "async", covers: true }, box: size },
    { name: "沒圖.png", emoji: "🖼️", picture: null, box: size },
    { name: "影片.mp4", emoji: "🎬", picture: null, box: size },
    { name: "文件.txt", emoji: "📄", picture: null, box: size },
  ]);
  assert.deepEqual(asked.toSorted(), ["相簿/有圖.jpg", "相簿/沒圖.png"]);

  // Drawn anew (the grid, then the list again), the rows ask only for
  // what the PC has.
  await page.getByRole("button", { name: "改用格狀顯示" }).click();
  await page.waitForFunction(() => document.querySelector("#list .tile .thumb.shown"));
  await page.getByRole("button", { name: "改用清單顯示" }).click();
  await page.waitForFunction(() => document.querySelector("#list .row .thumb.shown"));
  assert.deepEqual(asked.filter((path) => !path.endsWith("有圖.jpg")), ["相簿/沒圖.png"]);

  // A changed file is asked for again.
  share.write("相簿/沒圖.png", "changed", 1735689700);
  await page.getByText("↻ 重新整理").click();
  await until("asked again", () => asked.filter((path) => path === "相簿/沒圖.png").length === 2);
  await page.waitForFunction(() => !document.querySelector('#list .row[data-name="沒圖.png"] img'));
  assert.equal(await row("沒圖.png").locator(".icon").textContent(), "🖼️");
});

// Thumbnails for the screenshots: a colour for each kind of name.
async function colourfulThumbnails(page) {
  const colours = ["#2a7ab8", "#c0453b", "#2e8b46", "#b8892a", "#6a4fb3", "#1f8f8f"];
  const pictures = await Promise.all(colours.map((colour) => makeJpeg(page, colour)));
  await page.route(
    (url) => url.pathname === "/api/thumb",
    (route) => {
      const name = new URL(route.request().url()).searchParams.get("path").split("/").pop();
      if (!/\.(jpg|png)$/.test(name)) return route.continue();
      const digits = Number(name.replace(/\D/g, "")) || 0;
      return route.fulfill({ status: 200, contentType: "image/jpeg", body: pictures[digits % pictures.length] });
    },
  );
}

for (const scheme of ["light", "dark"]) {
  test(`screenshots of the list and the grid in the ${scheme} scheme`, async (t) => {
    const share = await startBigShare(t);
    const page = await openBigFolder(t, share, { colorScheme: scheme, beforeOpen: colourfulThumbnails });
    await scrollToFraction(page, 0.3);
    await expectDrawnRun(page, await page.evaluate(() => shownFiles().map((f) => f.name)));
    await page.waitForTimeout(500);
    await screenshot(page, `biglist-list-${scheme}`, { fullPage: false });
    await page.getByRole("button", { name: "改用格狀顯示" }).click();
    await expectDrawnRun(page, await page.evaluate(() => shownFiles().map((f) => f.name)));
    await page.waitForTimeout(500);
    await screenshot(page, `biglist-grid-${scheme}`, { fullPage: false });
  });
}

// The share of the screen's height where the list shows, scrolled into it.
const listShare = (page) =>
  page.evaluate(() => {
    let inList = 0;
    for (let y = 0; y < innerHeight; y++) if (document.elementFromPoint(innerWidth / 2, y)?.closest("#list")) inList++;
    return inList / innerHeight;
  });

const SCREENS = [
  { what: "a phone", open: {}, wide: 390 },
  { what: "200 % zoom", open: { zoom: 2 }, wide: 195 },
  {
    what: "a 32 px text size",
    open: {
      beforeOpen: async (page) => {
        const settings = await page.context().newCDPSession(page);
        await settings.send("Page.setFontSizes", { fontSizes: { standard: 32, fixed: 26 } });
      },
    },
    wide: 390,
  },
];

for (const { what, open, wide } of SCREENS) {
  test(`on ${what} most of the screen is left to the list, with the upload button and the filter on top`, async (t) => {
    const share = await startBigShare(t);
    const page = await openBigFolder(t, share, open);
    assert.equal(await page.evaluate(() => innerWidth), wide);
    await scrollToFraction(page, 0.2);
    await expectDrawnRun(page, await page.evaluate(() => shownFiles().map((f) => f.name)));
    const part = await listShare(page);
    assert.ok(part >= 0.6, `the list has ${Math.round(part * 100)} % of the screen`);
    for (const selector of ["#upload", "#filter", "#view"]) {
      const box = await page.locator(selector).boundingBox();
      const topmost = await page.evaluate(([x, y]) => document.elementFromPoint(x, y).closest("#upload, #filter, #view")?.id, [box.x + box.width / 2, box.y + box.height / 2]);
      assert.equal(topmost, selector.slice(1), selector + " is on top and can be tapped");
    }
    await screenshot(page, `biglist-on-${what.replace(/\W+/g, "-")}`, { fullPage: false });
  });
}

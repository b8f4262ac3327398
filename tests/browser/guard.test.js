"use strict";
// What a file in the pool and a second share can do on the phone: a page
// someone saved into the pool opens as text, never as a page of the share
// that could list, read or delete the pool with the phone's cookie; two
// shares of one PC open side by side in one browser.
const assert = require("node:assert/strict");
const { test } = require("node:test");
const { Share } = require("./support/serve_pool");
const { useBrowser, openPhone } = require("./support/phone");

useBrowser();

// Lists the pool, then deletes a file: all a script on the share's origin
// would need to empty it. It says so in the title if it ran at all.
const ATTACK = `
document.title = "ran";
fetch("/api/list").then((r) => r.text()).then((listing) => { document.title = "listed " + listing.length; });
fetch("/api/del?path=keep.txt", { method: "POST", body: "" }).then((r) => { document.title = "deleted " + r.status; });
`;

const POOL_PAGES = [
  { name: "saved.html", content: `<!doctype html><title>saved</title><script>${ATTACK}</script>` },
  {
    name: "drawing.svg",
    content: `<svg xmlns="http://www.w3.org/2000/svg"><title>drawing</title><script>${ATTACK}</script></svg>`,
  },
];

test("a page in the pool opens as text and runs no script on the share", async (t) => {
  const share = await Share.forTest(t, { allowDelete: true });
  share.write("keep.txt", "still here");
  for (const { name, content } of POOL_PAGES) share.write(name, content);
  const page = await openPhone(t, share);

  for (const { name, content } of POOL_PAGES) {
    const requests = [];
    page.context().on("request", (request) => requests.push(new URL(request.url()).pathname));
    const [opened] = await Promise.all([page.waitForEvent("popup"), page.getByText(name, { exact: true }).click()]);
    await opened.waitForLoadState("load");
    const shown = await opened.evaluate(() => ({
      type: document.contentType,
      text: document.body ? document.body.innerText : "",
      title: document.title,
    }));
    assert.equal(shown.type, "text/plain", name);
    assert.equal(shown.text.trim(), content.trim(), name);
    assert.notEqual(shown.title, "ran", name);
    // Whatever the page tries, nothing but the file itself is asked for.
    assert.deepEqual(
      requests.filter((path) => path !== "/f/" + name),
      [],
      name,
    );
    await opened.close();
  }
  assert.equal(share.read("keep.txt").toString(), "still here");
  assert.equal(await page.locator("#list .row").count(), 3);
});

test("two shares of one PC stay open side by side in one browser", async (t) => {
  const first = await Share.forTest(t);
  const second = await Share.forTest(t);
  first.write("first.txt", "1");
  second.write("second.txt", "2");
  const page = await openPhone(t, first, { otherShares: [second] });
  await page.goto(second.keyUrl);
  await page.getByText("second.txt", { exact: true }).waitFor();
  // Back and forth: each share keeps its own cookie.
  for (const [share, name] of [
    [first, "first.txt"],
    [second, "second.txt"],
    [first, "first.txt"],
  ]) {
    await page.goto(share.origin + "/");
    await page.getByText(name, { exact: true }).waitFor();
  }
});

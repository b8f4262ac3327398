// A folder of thousands of files draws only the entries in view or near
// it; the padding of the box above and below them stands in for the rest.
// A row's height depends on the length of its name, the text size and the
// zoom, so each row is measured when drawn and its height kept; rows not
// drawn yet count with the usual height of those that were. In the grid
// every line of tiles has the height of the first one measured.
const itemsBox = el("div", "items");
itemsBox.setAttribute("role", "list");
itemsBox.setAttribute("aria-label", "資料夾的內容");

// Small folders are drawn whole, so that the browser's find in page and a
// screen reader's own reading reach every name.
const DRAWN_WHOLE_UP_TO = 100;
// How far beyond the screen entries are drawn, above and below, in screen
// heights: a quick flick finds them there already. A list drawn anew (other
// order, filter, folder) shows the screen's entries first and draws those
// around them once the page is idle.
const DRAWN_BEYOND = 1;
const MOST_PASSES = 3;

let items = [];
let itemsFolder = null;
let columns = 1;
// The top of each line of the box (one entry in the list, a line of tiles
// in the grid), and its end.
let tops = new Float64Array(1);
let drawnFrom = 0;
let drawnTo = 0;
let layoutNow = "";
// Per folder: the heights of the rows measured so far, by name, and the
// usual height (0 until measured), for as long as the layout stays.
const measuredByFolder = new Map();
let measured = { rows: new Map(), usual: 0 };

function layoutOfNow() {
  const rem = getComputedStyle(document.documentElement).fontSize;
  return [gridView, selecting, allowDel, listBox.clientWidth, rem].join(" ");
}

function checkLayout() {
  const layout = layoutOfNow();
  if (layout === layoutNow) return;
  layoutNow = layout;
  measuredByFolder.clear();
  measureFolder();
  columns = gridView ? getComputedStyle(itemsBox).gridTemplateColumns.split(" ").length : 1;
}

function measureFolder() {
  if (!measuredByFolder.has(itemsFolder)) measuredByFolder.set(itemsFolder, { rows: new Map(), usual: 0 });
  measured = measuredByFolder.get(itemsFolder);
}

const lineCount = () => tops.length - 1;

function lineHeight(line) {
  const height = gridView ? undefined : measured.rows.get(items[line].name);
  return height === undefined ? measured.usual : height;
}

function measureTops() {
  const lines = Math.ceil(items.length / columns);
  tops = new Float64Array(lines + 1);
  for (let line = 0; line < lines; line++) tops[line + 1] = tops[line] + lineHeight(line);
}

// The line at height y of the box, or the nearest one.
function lineAt(y) {
  let low = 0;
  let high = lineCount() - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (tops[middle] <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

// The lines [from, to) to draw: all those in reach, or (`withMargins`
// false) those on the screen and the ones in reach already drawn, which
// stay as they are.
function linesToDraw(withMargins) {
  if (items.length <= DRAWN_WHOLE_UP_TO) return [0, lineCount()];
  const above = -itemsBox.getBoundingClientRect().top;
  const reach = innerHeight * DRAWN_BEYOND;
  const inReach = [lineAt(above - reach), lineAt(above + innerHeight + reach) + 1];
  if (withMargins) return inReach;
  let [from, to] = [lineAt(above), lineAt(above + innerHeight) + 1];
  const drawnNames = new Set([...itemsBox.children].map((node) => node.dataset.name));
  for (let line = inReach[0]; line < inReach[1]; line++) {
    if (!items.slice(line * columns, (line + 1) * columns).some((entry) => drawnNames.has(entry.name))) continue;
    from = Math.min(from, line);
    to = Math.max(to, line + 1);
  }
  return [from, to];
}

// Puts the elements of lines [from, to) in the box, in order, keeping
// those already there.
function place(from, to) {
  const wanted = items.slice(from * columns, to * columns).map(elementOf);
  const keep = new Set(wanted);
  for (const node of [...itemsBox.children]) if (!keep.has(node)) node.remove();
  const count = String(items.length);
  let next = itemsBox.firstElementChild;
  wanted.forEach((node, at) => {
    const position = String(from * columns + at + 1);
    if (node.getAttribute("aria-posinset") !== position) node.setAttribute("aria-posinset", position);
    if (node.getAttribute("aria-setsize") !== count) node.setAttribute("aria-setsize", count);
    if (node === next) next = node.nextElementSibling;
    else itemsBox.insertBefore(node, next);
  });
  drawnFrom = from;
  drawnTo = to;
}

function setPadding() {
  itemsBox.style.paddingTop = tops[drawnFrom] + "px";
  itemsBox.style.paddingBottom = tops[lineCount()] - tops[drawnTo] + "px";
}

// Reads the heights of what is drawn; tells whether any differs from the
// height it was counted with. The first rows measured in a folder give
// the usual height.
function measureDrawn(firstRows) {
  if (gridView) {
    const line = itemsBox.firstElementChild.getBoundingClientRect().height + parseFloat(getComputedStyle(itemsBox).rowGap);
    const changed = line !== measured.usual;
    measured.usual = line;
    return changed;
  }
  const heights = [...itemsBox.children].map((node) => [node.dataset.name, node.getBoundingClientRect().height]);
  if (firstRows) measured.usual = heights.map(([, height]) => height).sort((a, b) => a - b)[heights.length >> 1];
  let changed = firstRows;
  for (const [name, height] of heights) {
    if (height !== (measured.rows.get(name) ?? measured.usual)) changed = true;
    measured.rows.set(name, height);
  }
  return changed;
}

// Draws what is in reach (see linesToDraw). With an anchor ({ name, top }:
// an entry and where its top was on the screen) the page scrolls so that
// the entry stays there, whatever changed above it.
function draw(anchor, withMargins) {
  if (!itemsBox.isConnected || !items.length) return;
  keepListInPlace();
  checkLayout();
  const guessing = !measured.usual;
  // A first guess, for the first lines of a layout to be measured by.
  if (guessing) measured.usual = 4 * parseFloat(getComputedStyle(document.documentElement).fontSize);
  measureTops();
  let changed = true;
  for (let pass = 0; changed && pass < MOST_PASSES; pass++) {
    if (anchor) scrollNear(anchor);
    const [from, to] = linesToDraw(withMargins);
    place(from, to);
    setPadding();
    changed = measureDrawn(guessing && pass === 0);
    if (changed) measureTops();
  }
  if (changed) setPadding();
  if (anchor) holdAnchor(anchor);
  forgetUndrawnElements();
  if (!withMargins && (drawnFrom > 0 || drawnTo < lineCount())) drawMarginsWhenIdle();
}

let marginsAsked = false;

function drawMarginsWhenIdle() {
  if (marginsAsked) return;
  marginsAsked = true;
  whenIdle(() => {
    marginsAsked = false;
    draw(anchorNow(), true);
  });
}

// Scrolls to where the anchor's line is reckoned to be, before it is drawn.
function scrollNear(anchor) {
  const at = items.findIndex((entry) => entry.name === anchor.name);
  if (at < 0) return;
  // Room to scroll to it, whatever is drawn now.
  itemsBox.style.paddingBottom = tops[lineCount()] + "px";
  scrollBy(0, itemsBox.getBoundingClientRect().top + tops[Math.floor(at / columns)] - anchor.top);
}

function holdAnchor(anchor) {
  const node = [...itemsBox.children].find((child) => child.dataset.name === anchor.name);
  if (!node) return;
  const moved = node.getBoundingClientRect().top - anchor.top;
  if (Math.abs(moved) >= 0.5) scrollBy(0, moved);
}

// Where what stays on top of the screen ends: the tools stick under the
// header (on a short screen the filter's line under the upload button,
// the rest of the tools having no box of their own), and while the list's
// beginning is in view they lie above it anyway.
const toolsParts = [document.querySelector(".tools"), document.querySelector(".pinned")];
const stuckBottom = () => Math.max(...toolsParts.map((part) => part.getBoundingClientRect().bottom));

const scrolledIntoList = () => itemsBox.isConnected && itemsBox.getBoundingClientRect().top < stuckBottom();

// The first entry the user sees under what stays on top, and where it is
// on the screen; null while the list's beginning is in view.
function anchorNow() {
  keepListInPlace();
  if (!scrolledIntoList()) return null;
  const under = stuckBottom();
  for (const node of itemsBox.children) {
    const box = node.getBoundingClientRect();
    if (box.bottom > under) return { name: node.dataset.name, top: box.top };
  }
  return null;
}

// Shows these entries (of the folder shown) in the list or the grid. Those
// the user was looking at stay where they were on the screen, read before
// the view changes.
function showInList(entries) {
  const anchor = itemsFolder === cur ? anchorNow() : null;
  items = entries;
  itemsFolder = cur;
  measureFolder();
  listBox.classList.toggle("grid", gridView);
  if (!itemsBox.isConnected) listBox.replaceChildren(itemsBox);
  draw(anchor, false);
}

function showNote(text) {
  items = [];
  itemsFolder = cur;
  itemsBox.replaceChildren();
  forgetUndrawnElements();
  listBox.classList.toggle("grid", gridView);
  listBox.replaceChildren(el("div", "note", text));
}

// Scrolled into the list, the page goes back to its beginning, just under
// what stays on top.
function toListTop() {
  const above = listBox.getBoundingClientRect().top - stuckBottom();
  if (above < 0) scrollBy(0, above);
}

// Where the list stands, to come back to (see folders.js).
const placeInList = () => ({ y: scrollY, anchor: anchorNow() });

function returnToPlace(place) {
  if (place.anchor && items.some((entry) => entry.name === place.anchor.name)) return draw(place.anchor, false);
  scrollTo(0, place.y);
  draw(null, false);
}

// What lies above the list may grow while the user reads it (upload
// cards, the batch line, a message): the rows stay where they are on the
// screen, as they do on browsers that anchor scrolling.
// A draw that comes first does the same.
let listTopOnPage = null;

function keepListInPlace() {
  const top = listBox.getBoundingClientRect().top + scrollY;
  if (listTopOnPage !== null && top !== listTopOnPage && scrolledIntoList()) scrollBy(0, top - listTopOnPage);
  listTopOnPage = top;
}

const aboveList = new ResizeObserver(keepListInPlace);
for (const part of document.querySelectorAll("header, #batch, #jobs, .more, .tools, .place, .pinned, #selection, #msg"))
  aboveList.observe(part);

let drawing = 0;

// Scrolling and resizing draw again once per frame, and only when other
// lines come in reach or the layout changed; while the margins of a list
// drawn anew wait for the page to be idle, only what is on the screen.
function drawSoon() {
  if (drawing) return;
  drawing = requestAnimationFrame(() => {
    drawing = 0;
    if (!itemsBox.isConnected || !items.length) return;
    const withMargins = !marginsAsked;
    if (layoutOfNow() === layoutNow) {
      const [from, to] = linesToDraw(withMargins);
      if (from === drawnFrom && to === drawnTo) return;
    }
    draw(anchorNow(), withMargins);
  });
}

addEventListener("scroll", drawSoon, { passive: true });
addEventListener("resize", drawSoon);

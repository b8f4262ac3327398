// The element of each entry of the list: a row in the list, a tile in the
// grid. An element is kept while it is drawn and used again as long as
// what it shows is the same, so a listing that comes back with one new
// file adds one element instead of drawing every row anew.
const viewToggle = document.getElementById("view");
const VIEW_KEY = "zenvel-view";

function storedView() {
  try {
    return localStorage.getItem(VIEW_KEY);
  } catch {
    return null;
  }
}

// The grid suits a folder of photos; the choice stays on the phone.
let gridView = storedView() === "grid";

function showViewToggle() {
  viewToggle.textContent = gridView ? "☰ 清單" : "▦ 格狀";
  viewToggle.setAttribute("aria-label", gridView ? "改用清單顯示" : "改用格狀顯示");
}

viewToggle.addEventListener("click", () => {
  gridView = !gridView;
  try {
    localStorage.setItem(VIEW_KEY, gridView ? "grid" : "list");
  } catch {
    // Private browsing or a full store: the choice lasts this visit.
  }
  showViewToggle();
  render(shown);
});
showViewToggle();

// Drawn elements by entry name, with what they show.
const drawnElements = new Map();

function elementOf(entry) {
  const look = [gridView, cur, allowDel, selecting, entry.folder || entry.size + " " + entry.mtime].join("|");
  const kept = drawnElements.get(entry.name);
  if (kept && kept.look === look) {
    const box = kept.node.querySelector(".pick-box");
    if (box) box.checked = selected.has(entry.name);
    return kept.node;
  }
  const node = gridView ? tile(entry) : entry.folder ? folderRow(entry) : fileRow(entry);
  drawnElements.set(entry.name, { look, node });
  return node;
}

// Elements scrolled out of the drawn part are let go.
function forgetUndrawnElements() {
  for (const [name, kept] of drawnElements) if (!kept.node.isConnected) drawnElements.delete(name);
}

function entryElement(entry, className, parts) {
  const node = el("div", className + (entry.folder ? " folder" : " file"));
  node.dataset.name = entry.name;
  node.setAttribute("role", "listitem");
  if (selecting) node.append(selectionBox(entry.name));
  node.append(...parts);
  return node;
}

function iconBox(entry, path, className) {
  const box = el("span", className, entry.folder ? "📁" : icon(entry.name));
  const picture = !entry.folder && thumbnail(entry, path);
  if (picture) box.append(picture);
  return box;
}

// A photo or a video opens in the page's viewer; other files open on a
// tab of their own.
function fileLink(file, path, className, text) {
  const link = el("a", className, text);
  link.href = fileUrl(path);
  link.target = "_blank";
  link.rel = "noopener noreferrer";
  if (viewable(file.name))
    link.addEventListener("click", (event) => {
      event.preventDefault();
      openViewer(file);
    });
  return link;
}

// In the list a whole row is the tap target of what it opens (a folder,
// or the file's view); its buttons sit above it.
function row(entry, path, name, secondLine, actions) {
  const info = el("div", "info");
  info.append(name, el("div", "sub", secondLine));
  const buttons = el("div", "acts");
  buttons.append(...actions);
  return entryElement(entry, "row", [iconBox(entry, path, "icon"), info, buttons]);
}

function folderRow(folder) {
  const path = join(cur, folder.name);
  const zip = folderZipLink(path, "⬇", "act");
  zip.title = "下載成 ZIP";
  return row(folder, path, folderLink(folder.name, path, "name"), "資料夾", [zip]);
}

function fileRow(file) {
  const path = join(cur, file.name);
  const download = el("a", "act", "⬇");
  download.href = fileUrl(path) + "?dl=1";
  download.download = file.name;
  download.title = "下載到手機";
  download.setAttribute("aria-label", "下載「" + file.name + "」到手機");
  const actions = [download];
  if (allowDel) {
    const remove = button("🗑", "刪除「" + file.name + "」", () => del(path, file.name), "act del");
    remove.title = "刪除";
    actions.push(remove);
  }
  const view = fileLink(file, path, "name", file.name);
  return row(file, path, view, size(file.size) + IDEOGRAPHIC_SPACE + when(file.mtime), actions);
}

// In the grid the tile is one link, its picture above its name.
function tile(entry) {
  const path = join(cur, entry.name);
  const link = entry.folder ? folderLink("", path, "tile-link") : fileLink(entry, path, "tile-link");
  link.title = entry.name;
  link.append(iconBox(entry, path, "tile-pic"), el("span", "name", entry.name));
  return entryElement(entry, "tile", [link]);
}

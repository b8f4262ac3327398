// The list of the folder shown. A whole row is the tap target of what it
// opens (a folder, or the file's view); its buttons sit above it.
function row(glyph, entry, name, secondLine, actions) {
  const info = el("div", "info");
  info.append(name, el("div", "sub", secondLine));
  const buttons = el("div", "acts");
  buttons.append(...actions);
  const line = el("div", "row");
  line.dataset.name = entry.name;
  if (selecting) line.append(selectionBox(entry.name));
  line.append(el("span", "icon", glyph), info, buttons);
  return line;
}

function folderRow(folder) {
  const path = join(cur, folder.name);
  const zip = folderZipLink(path, "⬇", "act");
  zip.title = "下載成 ZIP";
  return row("📁", folder, folderLink(folder.name, path, "name"), "資料夾", [zip]);
}

function fileRow(file) {
  const path = join(cur, file.name);
  const view = el("a", "name", file.name);
  view.href = fileUrl(path);
  view.target = "_blank";
  view.rel = "noopener noreferrer";
  if (viewable(file.name))
    view.addEventListener("click", (event) => {
      event.preventDefault();
      openViewer(file);
    });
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
  const line = row(icon(file.name), file, view, size(file.size) + IDEOGRAPHIC_SPACE + when(file.mtime), actions);
  line.classList.add("file");
  return line;
}

const sortChoice = document.getElementById("sort");
const filterBox = document.getElementById("filter");
let shown = { dirs: [], files: [] };

const byName = (a, b) => a.name.localeCompare(b.name, "zh-Hant", { numeric: true });
const ORDERS = {
  new: (entries) => entries,  // the server's own order: newest first
  name: (entries) => [...entries].sort(byName),
  size: (entries) => [...entries].sort((a, b) => b.size - a.size || byName(a, b)),
};

// The rows as the user sees them: folders first in the server's order (by
// name when names are the order), then the files in the order chosen; the
// filter keeps the names that hold the typed text, letter case aside.
function shownEntries() {
  const wanted = filterBox.value.trim().toLowerCase();
  const keep = (entry) => entry.name.toLowerCase().includes(wanted);
  const dirs = (sortChoice.value === "name" ? ORDERS.name(shown.dirs) : shown.dirs).filter(keep);
  const files = ORDERS[sortChoice.value](shown.files).filter(keep);
  return { dirs, files };
}

function render(listing) {
  shown = listing;
  if (!listing.dirs.length && !listing.files.length) {
    listBox.replaceChildren(el("div", "note", EMPTY));
    showSelection();
    return;
  }
  const { dirs, files } = shownEntries();
  if (!dirs.length && !files.length)
    listBox.replaceChildren(el("div", "note", "沒有名字裡有「" + filterBox.value.trim() + "」的檔案。"));
  else listBox.replaceChildren(...dirs.map(folderRow), ...files.map(fileRow));
  showSelection();
}

async function del(path, name) {
  if (!confirm("要刪除「" + name + "」嗎？\n（會丟到電腦的資源回收筒）")) return;
  const answer = await deleteOnPc(path);
  if (answer.refused) return;
  if (answer.error) alert(answer.error);
  load(cur);
}

// One deletion: { ok }, { error } with what the user reads, { refused } when
// the page turns into the refusal, or { away } when the PC did not answer.
async function deleteOnPc(path) {
  let response;
  try {
    response = await fetch(deleteUrl(path), { method: "POST", body: "" });
  } catch {
    return { away: true };
  }
  if (isRefusalPage(response.status, response.headers.get("Content-Type"))) {
    reloadPage();
    return { refused: true };
  }
  if (response.status === 200) return { ok: true };
  const answer = parseAnswer(await response.text());
  return { error: (answer && answer.error) || "刪除失敗 " + response.status };
}

sortChoice.addEventListener("change", () => render(shown));
filterBox.addEventListener("input", () => render(shown));

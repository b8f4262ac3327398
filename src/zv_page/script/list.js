// The entries of the folder shown, in the order and with the filter
// chosen. A folder may hold thousands of files: what sorting and filtering
// need of each entry is worked out once per listing, and rows.js and
// in_view.js draw only what is in view.
const sortChoice = document.getElementById("sort");
const filterBox = document.getElementById("filter");
let shown = { dirs: [], files: [] };

// Names are compared as people read them: numbers by their value ("2"
// before "10"), Chinese by the order used in Taiwan. One collator for all:
// making it takes longer than sorting thousands of names with it.
const nameCollator = new Intl.Collator("zh-Hant", { numeric: true });
const byName = (a, b) => nameCollator.compare(a.name, b.name);

// The last listing's entries in name order, so that a listing of the same
// folder coming back (a refresh, a finished upload) places only its new
// names instead of sorting them all again.
let lastByName = { path: null, dirs: null, files: null };

function inNameOrder(entries, before) {
  if (!before) return [...entries].sort(byName);
  const now = new Map(entries.map((entry) => [entry.name, entry]));
  const ordered = before.filter((old) => now.has(old.name)).map((old) => now.get(old.name));
  const known = new Set(before.map((old) => old.name));
  for (const entry of entries.filter((entry) => !known.has(entry.name)).sort(byName)) {
    let low = 0;
    let high = ordered.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (byName(ordered[middle], entry) < 0) low = middle + 1;
      else high = middle;
    }
    ordered.splice(low, 0, entry);
  }
  return ordered;
}

// The orders of one listing, each made when first asked for: folders
// first in the server's order (by name when names are the order), then
// the files newest first (the server's own order), by name, or largest
// first with names deciding among equal sizes.
function orderOf(listing, choice) {
  const orders = listing.orders;
  if (orders[choice]) return orders[choice];
  if (!orders.name) {
    const before = lastByName.path === listing.path ? lastByName : {};
    orders.name = { dirs: inNameOrder(listing.dirs, before.dirs), files: inNameOrder(listing.files, before.files) };
    lastByName = { path: listing.path, ...orders.name };
  }
  if (choice === "name") return orders.name;
  orders.name.files.forEach((file, at) => (file.nameRank = at));
  orders.size = { dirs: listing.dirs, files: [...listing.files].sort((a, b) => b.size - a.size || a.nameRank - b.nameRank) };
  return orders.size;
}

// What the filter compares, once per listing: names in lower case.
function takeListing(listing) {
  for (const dir of listing.dirs) {
    dir.folder = true;
    dir.lower = dir.name.toLowerCase();
  }
  for (const file of listing.files) file.lower = file.name.toLowerCase();
  listing.orders = { new: { dirs: listing.dirs, files: listing.files } };
  shown = listing;
}

// The rows as the user sees them: the order chosen, and the names that
// hold the typed text, letter case aside. The answer is kept until the
// listing, the order or the filter changes: the viewer asks it often.
let shownNow = { listing: null, choice: "", wanted: "", entries: null };

function shownEntries() {
  const choice = sortChoice.value;
  const wanted = filterBox.value.trim().toLowerCase();
  if (shownNow.listing === shown && shownNow.choice === choice && shownNow.wanted === wanted) return shownNow.entries;
  const { dirs, files } = orderOf(shown, choice);
  const keep = (entry) => entry.lower.includes(wanted);
  const entries = wanted ? { dirs: dirs.filter(keep), files: files.filter(keep) } : { dirs, files };
  shownNow = { listing: shown, choice, wanted, entries };
  return entries;
}

// The files in the order the list shows them, filter included: what the
// viewer steps through.
const shownFiles = () => shownEntries().files;

function render(listing) {
  if (listing !== shown) takeListing(listing);
  if (!listing.dirs.length && !listing.files.length) showNote(EMPTY);
  else {
    const { dirs, files } = shownEntries();
    if (!dirs.length && !files.length) showNote("沒有名字裡有「" + filterBox.value.trim() + "」的檔案。");
    else showInList([...dirs, ...files]);
    // The name order, which the order by size needs too, is the one that
    // takes a while with thousands of names: it is ready before it is asked.
    whenIdle(() => orderOf(shown, "name"));
  }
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

// Another order or filter is another list: it is read from its start.
function showOtherOrder() {
  toListTop();
  render(shown);
}

sortChoice.addEventListener("change", showOtherOrder);
filterBox.addEventListener("input", showOtherOrder);

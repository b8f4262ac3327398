// The folder shown is in the address ("#/旅行/2025"), one history entry per
// folder: Back and Forward move between folders, and a reload or a shared
// link opens the same one.
const folderHash = (dir) => "#/" + (dir ? dir.split("/").map(encodeURIComponent).join("/") : "");

function folderInAddress() {
  const hash = location.hash.startsWith("#/") ? location.hash.slice(2) : "";
  try {
    return hash.split("/").filter(Boolean).map(decodeURIComponent).join("/");
  } catch {
    return "";
  }
}

function folderLink(text, dir, className) {
  const a = el("a", className, text);
  a.href = folderHash(dir);
  return a;
}

// Each visit of a folder is an entry of the history with a name of its
// own, and where the list stood when the user left it is kept under that
// name: Back (and Forward) come back to it. The browser's own restoring
// would come before the listing does, on a page still too short for it.
history.scrollRestoration = "manual";
const placesLeft = new Map();
let visitShown = null;
let visitsMade = 0;

function showFolderOfAddress() {
  if (visitShown) placesLeft.set(visitShown, placeInList());
  let visit = history.state && history.state.visit;
  if (!visit) {
    // Unique across reloads, which keep the history's entries and their state.
    visit = performance.timeOrigin + "-" + ++visitsMade;
    history.replaceState({ ...history.state, visit }, "");
  }
  visitShown = visit;
  load(folderInAddress(), { place: placesLeft.get(visit) || "top" });
}

// Only the newest listing is shown, whatever order the answers come in.
let listingsAsked = 0;
// The answer the list was drawn from: a refresh that brings the same one
// leaves the list as it is instead of drawing a folder of thousands again.
let shownText = null;
let retryListing = null;
let listingWait = RETRY_FIRST_MS;

// `place`: where to show the list once it comes, "top" for its beginning;
// without one a listing of the folder shown keeps the rows in view.
async function load(dir, { keepMessage = false, place = null } = {}) {
  const asked = ++listingsAsked;
  clearTimeout(retryListing);
  let response;
  let text;
  try {
    response = await fetch(listUrl(dir));
    text = await response.text();
  } catch {
    if (asked !== listingsAsked) return;
    msgBox.textContent = NO_CONNECTION;
    // Looks again now and then, so the message goes once the PC is back.
    retryListing = setTimeout(() => load(dir, { keepMessage, place }), listingWait);
    listingWait = Math.min(listingWait * 2, RETRY_MOST_MS);
    return;
  }
  if (asked !== listingsAsked) return;
  listingWait = RETRY_FIRST_MS;
  tellForgotten();
  if (isRefusalPage(response.status, response.headers.get("Content-Type"))) {
    reloadPage();
    return;
  }
  const answer = parseAnswer(text) || { error: UNREADABLE };
  if (response.status !== 200 || answer.error) {
    msgBox.textContent = answer.error || "錯誤 " + response.status;
    // The pool comes back in place of the folder, with the reason left in view.
    if (dir !== "") {
      history.replaceState(history.state, "", folderHash(""));
      load("", { keepMessage: true, place: "top" });
    }
    return;
  }
  if (!keepMessage) msgBox.textContent = "";
  if (text === shownText && dir === cur && !place) return;
  shownText = text;
  // A filter typed for one folder means nothing in the next, nor does a
  // selection made there.
  if (answer.path !== cur) {
    filterBox.value = "";
    endSelection();
  }
  cur = answer.path;
  if (folderInAddress() !== cur) history.replaceState(history.state, "", folderHash(cur));
  allowDel = answer.allow_delete;
  poolLine.textContent = "電腦分享池：「" + answer.pool + "」";
  crumb(cur);
  if (place === "top") toListTop();
  render(answer);
  if (place && place !== "top") returnToPlace(place);
}

// A listing of the folder shown leaves its path as it is.
let crumbPath = null;

function crumb(path) {
  if (path === crumbPath) return;
  crumbPath = path;
  const parts = [folderLink("📁 分享池", "")];
  let upTo = "";
  for (const segment of path ? path.split("/") : []) {
    upTo = join(upTo, segment);
    parts.push(" / ", folderLink(segment, upTo));
  }
  crumbBox.replaceChildren(...parts);
}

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

function showFolderOfAddress() {
  load(folderInAddress());
}

// Only the newest listing is shown, whatever order the answers come in.
let listingsAsked = 0;
let retryListing = null;
let listingWait = RETRY_FIRST_MS;

async function load(dir, { keepMessage = false } = {}) {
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
    retryListing = setTimeout(() => load(dir, { keepMessage }), listingWait);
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
      history.replaceState(null, "", folderHash(""));
      load("", { keepMessage: true });
    }
    return;
  }
  if (!keepMessage) msgBox.textContent = "";
  // A filter typed for one folder means nothing in the next, nor does a
  // selection made there.
  if (answer.path !== cur) {
    filterBox.value = "";
    endSelection();
  }
  cur = answer.path;
  if (folderInAddress() !== cur) history.replaceState(null, "", folderHash(cur));
  allowDel = answer.allow_delete;
  poolLine.textContent = "電腦分享池：「" + answer.pool + "」";
  crumb(cur);
  render(answer);
}

function crumb(path) {
  const parts = [folderLink("📁 分享池", "")];
  let upTo = "";
  for (const segment of path ? path.split("/") : []) {
    upTo = join(upTo, segment);
    parts.push(" / ", folderLink(segment, upTo));
  }
  crumbBox.replaceChildren(...parts);
}

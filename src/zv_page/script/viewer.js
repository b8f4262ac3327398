// Photos and videos open in the page itself, over the list: a modal view
// that steps through the viewable files in the order the list shows them.
const viewer = document.getElementById("viewer");
const stage = document.getElementById("viewer-stage");
const viewerName = document.getElementById("viewer-name");
const viewerPlace = document.getElementById("viewer-place");
const viewerDownload = document.getElementById("viewer-download");
const viewerClose = document.getElementById("viewer-close");
const viewerPrev = document.getElementById("viewer-prev");
const viewerNext = document.getElementById("viewer-next");

const PHOTO_TYPES = new Set("jpg jpeg png gif webp bmp".split(" "));
// Few phone browsers show these; the PC makes a JPEG of them to look at.
const CONVERTED_TYPES = new Set("heic heif".split(" "));
const VIDEO_TYPES = new Set("mp4 m4v mov webm".split(" "));
const typeOf = (name) => name.slice(name.lastIndexOf(".") + 1).toLowerCase();

function kindOf(name) {
  const type = typeOf(name);
  if (PHOTO_TYPES.has(type)) return "photo";
  if (CONVERTED_TYPES.has(type)) return "converted";
  if (VIDEO_TYPES.has(type)) return "video";
  return null;
}

const viewable = (name) => kindOf(name) !== null;
const previewUrl = (path) => "/api/preview?path=" + encodeURIComponent(path);

// What is open: its folder, the file's name, the viewable names of the list
// when it was last found there (to step on from a file that has left the
// list since), and what had the focus before.
let viewing = null;
// Every showing has its number: what arrives for an earlier one is dropped.
let showing = 0;

function viewerFiles() {
  return shownFiles().map((file) => file.name).filter(viewable);
}

function entryOf(name) {
  const path = join(viewing.dir, name);
  const kind = kindOf(name);
  return { name, path, kind, url: kind === "converted" ? previewUrl(path) : fileUrl(path) };
}

// Open, the viewer is an entry of the history of its own, so the phone's
// Back closes it and stays in the folder.
function openViewer(file) {
  viewing = { dir: cur, name: file.name, order: [], opener: document.activeElement };
  viewer.hidden = false;
  quietBackground();
  history.pushState({ viewer: true }, "");
  showInViewer();
  viewerClose.focus();
}

function showInViewer() {
  const shownNow = ++showing;
  const entry = entryOf(viewing.name);
  resetZoom();
  stopVideo();
  viewerName.textContent = entry.name;
  showPlace();
  viewerDownload.hidden = false;
  viewerDownload.href = fileUrl(entry.path) + "?dl=1";
  viewerDownload.download = entry.name;
  tellHowToSave(entry.kind, "shown");
  if (entry.kind === "video") showVideo(entry, shownNow);
  else showPicture(entry, shownNow);
}

// "3 / 31": where the file stands among the viewable ones of the list.
function showPlace() {
  const names = viewerFiles();
  const at = names.indexOf(viewing.name);
  if (at >= 0) viewing.order = names;
  viewerPlace.textContent = at >= 0 ? at + 1 + " / " + names.length : "";
  viewerPrev.setAttribute("aria-disabled", String(neighbour(-1) === undefined));
  viewerNext.setAttribute("aria-disabled", String(neighbour(1) === undefined));
}

// The next (by 1) or previous (by -1) viewable file of the list. From a
// file that has left it (found gone), the step goes from where it stood.
function neighbour(by) {
  const names = viewerFiles();
  const listed = new Set(names);
  const order = listed.has(viewing.name) ? names : viewing.order;
  const from = order.indexOf(viewing.name);
  if (from < 0) return undefined;
  for (let at = from + by; at >= 0 && at < order.length; at += by) if (listed.has(order[at])) return order[at];
  return undefined;
}

function stepViewer(by) {
  const next = neighbour(by);
  if (next === undefined) return;
  viewing.name = next;
  showInViewer();
}

function showVideo(entry, shownNow) {
  // The browser plays it by asking for byte ranges as it goes and seeks.
  const video = el("video");
  video.controls = true;
  video.playsInline = true;
  video.preload = "metadata";
  video.addEventListener("error", () => shownNow === showing && explainFailure(entry, shownNow));
  video.src = entry.url;
  stage.replaceChildren(video);
  keepNear(entry);
  fetchAhead();
}

// A video taken off the stage stops fetching.
function stopVideo() {
  const video = stage.querySelector("video");
  if (!video) return;
  video.pause();
  video.removeAttribute("src");
  video.load();
}

function hideViewer() {
  showing++;
  stopVideo();
  resetZoom();
  stage.replaceChildren();
  forgetPictures();
  viewer.hidden = true;
  wakeBackground();
  giveFocusBack();
  viewing = null;
}

function closeViewer() {
  if (history.state && history.state.viewer) history.back();
  else hideViewer();
}

addEventListener("popstate", () => {
  if (viewing && !(history.state && history.state.viewer)) hideViewer();
});

// While the view is open the rest of the page can be neither tapped,
// focused nor read out.
let quieted = [];

function quietBackground() {
  quieted = [...document.body.children].filter((node) => node !== viewer && !node.inert);
  for (const node of quieted) node.inert = true;
}

function wakeBackground() {
  for (const node of quieted) node.inert = false;
  quieted = [];
}

// Back to what opened the view, or, when the list was drawn anew meanwhile,
// to the row of the file seen last.
function giveFocusBack() {
  const opener = viewing.opener;
  if (opener && opener !== document.body && opener.isConnected) return opener.focus();
  const row = [...listBox.querySelectorAll("[data-name]")].find((node) => node.dataset.name === viewing.name);
  const target = row && row.querySelector("a[href], button");
  if (target) target.focus();
}

// Tab goes round the view's own controls and never out of it.
const focusStops = () =>
  [...viewer.querySelectorAll("button, a[href], video[controls]")].filter((node) => node.getClientRects().length > 0);

function keepFocusInside(event) {
  const stops = focusStops();
  if (!stops.length) return;
  const first = stops[0];
  const last = stops[stops.length - 1];
  const at = document.activeElement;
  const outside = !viewer.contains(at);
  if (event.shiftKey && (outside || at === first)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (outside || at === last)) {
    event.preventDefault();
    first.focus();
  }
}

viewerClose.addEventListener("click", closeViewer);
viewerPrev.addEventListener("click", () => stepViewer(-1));
viewerNext.addEventListener("click", () => stepViewer(1));
addEventListener("keydown", (event) => {
  if (!viewing) return;
  if (event.key === "Escape") closeViewer();
  else if (event.key === "Tab") keepFocusInside(event);
  // A focused player seeks with the arrows itself.
  else if (event.target.tagName === "VIDEO") return;
  else if (event.key === "ArrowLeft") stepViewer(-1);
  else if (event.key === "ArrowRight") stepViewer(1);
});

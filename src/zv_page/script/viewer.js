// Photos and videos open in the page itself; a swipe (or the arrows) goes
// to the next or previous one of the list as it is shown.
const viewer = document.getElementById("viewer");
const stage = document.getElementById("viewer-stage");
const IMAGE_TYPES = new Set("jpg jpeg png gif webp bmp".split(" "));
const VIDEO_TYPES = new Set("mp4 m4v mov webm".split(" "));
const typeOf = (name) => name.slice(name.lastIndexOf(".") + 1).toLowerCase();
const viewable = (name) => IMAGE_TYPES.has(typeOf(name)) || VIDEO_TYPES.has(typeOf(name));
let viewing = null;

function viewerFiles() {
  return [...listBox.querySelectorAll(".row.file .name")].map((n) => n.textContent).filter(viewable);
}

// Open, the viewer is an entry of the history of its own, so the phone's
// Back closes it and stays in the folder.
function openViewer(file) {
  viewing = { dir: cur, name: file.name };
  viewer.hidden = false;
  history.pushState({ viewer: true }, "");
  showInViewer();
}

function showInViewer() {
  const path = join(viewing.dir, viewing.name);
  // A video is played by the browser, which asks for byte ranges as it seeks.
  const media = IMAGE_TYPES.has(typeOf(viewing.name)) ? el("img") : el("video");
  if (media.tagName === "VIDEO") {
    media.controls = true;
    media.playsInline = true;
  } else {
    media.alt = viewing.name;
  }
  media.src = fileUrl(path);
  stage.replaceChildren(media);
  document.getElementById("viewer-name").textContent = viewing.name;
  const download = document.getElementById("viewer-download");
  download.href = fileUrl(path) + "?dl=1";
  download.download = viewing.name;
}

function stepViewer(by) {
  const files = viewerFiles();
  const at = files.indexOf(viewing.name);
  const next = files[at + by];
  if (at < 0 || next === undefined) return;
  viewing.name = next;
  showInViewer();
}

function hideViewer() {
  viewer.hidden = true;
  stage.replaceChildren();
  viewing = null;
}

function closeViewer() {
  if (history.state && history.state.viewer) history.back();
  else hideViewer();
}

addEventListener("popstate", () => {
  if (viewing && !(history.state && history.state.viewer)) hideViewer();
});

document.getElementById("viewer-close").addEventListener("click", closeViewer);
document.getElementById("viewer-prev").addEventListener("click", () => stepViewer(-1));
document.getElementById("viewer-next").addEventListener("click", () => stepViewer(1));
addEventListener("keydown", (event) => {
  if (!viewing) return;
  if (event.key === "Escape") closeViewer();
  if (event.key === "ArrowLeft") stepViewer(-1);
  if (event.key === "ArrowRight") stepViewer(1);
});
let swipeFrom = null;
stage.addEventListener("pointerdown", (event) => (swipeFrom = { x: event.clientX, y: event.clientY }));
stage.addEventListener("pointerup", (event) => {
  if (!swipeFrom) return;
  const dx = event.clientX - swipeFrom.x;
  const dy = event.clientY - swipeFrom.y;
  swipeFrom = null;
  // A mostly sideways move of at least 50 px: leftwards shows the next one.
  if (Math.abs(dx) >= 50 && Math.abs(dx) > 2 * Math.abs(dy)) stepViewer(dx < 0 ? 1 : -1);
});


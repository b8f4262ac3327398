// Photos in the viewer: the photo shown comes first, its neighbours are
// fetched right after it. The PC tells the browser not to keep files, so
// what is kept is the image element itself, ready to be put on the stage.
// Until a photo has been decoded, its small picture from the PC (or only
// a spinner) stands in for it.
const pictures = new Map();  // address -> <img> of the photo shown and its neighbours
const thumbs = new Map();    // path -> <img> of their small pictures

function pictureOf(url) {
  let picture = pictures.get(url);
  if (!picture) {
    picture = new Image();
    picture.draggable = false;
    picture.src = url;
    pictures.set(url, picture);
  }
  return picture;
}

// A small picture the PC has none of takes itself away.
function thumbOf(path) {
  let thumb = thumbs.get(path);
  if (!thumb) {
    thumb = el("img", "viewer-thumb");
    thumb.alt = "";
    thumb.draggable = false;
    thumb.addEventListener("error", () => thumb.remove());
    thumb.src = thumbnailUrl(path);
    thumbs.set(path, thumb);
  }
  return thumb;
}

const isBroken = (image) => image.complete && image.naturalWidth === 0;

function showPicture(entry, shownNow) {
  const picture = pictureOf(entry.url);
  picture.alt = entry.name;
  picture.hidden = false;
  picture.style.transform = "";
  const ready = picture.complete && picture.naturalWidth > 0;
  picture.classList.toggle("pending", !ready);
  stage.replaceChildren(picture);
  if (!ready) stage.append(waitingNote(thumbOf(entry.path)));
  keepNear(entry);
  picture.decode().then(
    () => {
      if (shownNow !== showing) return;
      picture.classList.remove("pending");
      stage.querySelector(".viewer-wait")?.remove();
      fetchAhead();
    },
    () => {
      if (shownNow !== showing) return;
      // A later try fetches it anew.
      pictures.delete(entry.url);
      explainFailure(entry, shownNow);
      fetchAhead();
    },
  );
}

function waitingNote(thumb) {
  const note = el("div", "viewer-wait");
  if (!isBroken(thumb)) note.append(thumb);
  const line = el("div", "viewer-loading");
  line.setAttribute("role", "status");
  line.append(el("span", "spinner"), el("span", "", "載入中…"));
  note.append(line);
  return note;
}

const nearEntries = () => [neighbour(1), neighbour(-1)].filter((name) => name !== undefined).map(entryOf);

// Only the file shown and its neighbours are kept; their small pictures are
// asked for at once, since a step shows them first.
function keepNear(entry) {
  const around = nearEntries();
  const near = [entry, ...around];
  const urls = new Set(near.map((each) => each.url));
  const paths = new Set(near.map((each) => each.path));
  for (const [url, picture] of pictures) if (!urls.has(url)) drop(pictures, url, picture);
  for (const [path, thumb] of thumbs) if (!paths.has(path)) drop(thumbs, path, thumb);
  for (const each of around) if (each.kind !== "video") thumbOf(each.path);
}

// The next photo first, then the previous one; videos wait for their turn.
function fetchAhead() {
  for (const each of nearEntries()) if (each.kind !== "video") pictureOf(each.url);
}

// An image still coming stops coming once its address is taken away.
function drop(map, key, image) {
  map.delete(key);
  image.removeAttribute("src");
}

function forgetPictures() {
  for (const [url, picture] of pictures) drop(pictures, url, picture);
  for (const [path, thumb] of thumbs) drop(thumbs, path, thumb);
}

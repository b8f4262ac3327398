// Photos show a small picture of themselves, made by the PC, in their row
// or tile (the PC decodes pictures only, so videos keep their emoji). It is asked for only once the row is drawn, and it
// lies over the type's emoji, which stays when the PC has none to give.
const THUMBNAIL_TYPES = new Set("jpg jpeg png gif webp heic heif bmp tif tiff".split(" "));
// With the file's size and time, when known: the browser keeps pictures by
// address, and a photo that changed must not show its old picture.
const thumbnailUrl = (path, file) =>
  "/api/thumb?path=" + encodeURIComponent(path) + (file ? "&v=" + encodeURIComponent(file.size + "-" + file.mtime) : "");

// The files the PC made no picture of, by path, with the size and time
// they had then: not asked again until the file changes.
const withoutThumbnail = new Map();

// Asking for a picture takes the page a few milliseconds of its own: those
// of the rows just drawn are asked for a few at a time while the page is
// idle, so the list shows at once and stays quick to the touch, and a row
// already scrolled away by then asks for nothing.
const PICTURES_AT_ONCE = 4;
const picturesToAsk = [];
let picturesAsked = false;

function askForPictures() {
  if (picturesAsked) return;
  picturesAsked = true;
  whenIdle(() => {
    picturesAsked = false;
    for (let asked = 0; asked < PICTURES_AT_ONCE && picturesToAsk.length; ) {
      const { picture, url } = picturesToAsk.shift();
      if (!picture.isConnected) continue;
      picture.src = url;
      asked++;
    }
    if (picturesToAsk.length) askForPictures();
  });
}

// The picture to put in a row's icon box for `file` at `path`, or null.
function thumbnail(file, path) {
  const type = file.name.slice(file.name.lastIndexOf(".") + 1).toLowerCase();
  const version = file.size + " " + file.mtime;
  if (!THUMBNAIL_TYPES.has(type) || withoutThumbnail.get(path) === version) return null;
  const picture = el("img", "thumb");
  picture.alt = "";
  picture.decoding = "async";
  picture.addEventListener("load", () => picture.classList.add("shown"));
  picture.addEventListener("error", () => {
    withoutThumbnail.set(path, version);
    picture.remove();
  });
  picturesToAsk.push({ picture, url: thumbnailUrl(path, file) });
  askForPictures();
  return picture;
}

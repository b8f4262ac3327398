// Two fingers zoom the photo and, while it is zoomed, one finger moves it
// around; only at its own size does a sideways swipe go to the next or
// previous file. A double tap zooms in where it lands, or back out. The
// stage takes all touches itself (touch-action: none), so the browser
// neither zooms the page nor scrolls under a finger.
const MOST_ZOOM = 5;
const DOUBLE_TAP_ZOOM = 2.5;
const SWIPE_PX = 50;
const TAP_PX = 10;
const DOUBLE_TAP_MS = 350;

const fingers = new Map();  // pointerId -> { x, y } of the pointers down on the stage
let zoom = { scale: 1, x: 0, y: 0 };
let gesture = null;  // from the first finger down to the last one up
let lastTap = null;

const pointOf = (event) => ({ x: event.clientX, y: event.clientY });
const distance = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);
const middle = (a, b) => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

// The photo on the stage, when one is shown (not a video, not a message).
function zoomable() {
  const media = stage.firstElementChild;
  return media && media.tagName === "IMG" && !media.hidden && !media.classList.contains("pending") ? media : null;
}

// A page the browser itself has zoomed (before the view opened) also
// keeps its swipes for moving around.
const zoomed = () => zoom.scale > 1 || (window.visualViewport ? visualViewport.scale > 1.01 : false);

function resetZoom() {
  zoom = { scale: 1, x: 0, y: 0 };
  fingers.clear();
  gesture = null;
  lastTap = null;
  const photo = stage.firstElementChild;
  if (photo) photo.style.transform = "";
  stage.classList.remove("zoomed");
}

// The photo moves no further than to bring its edge to the stage's edge.
function applyZoom() {
  const photo = zoomable();
  if (!photo) return;
  const room = (size, space) => Math.max(0, (size * zoom.scale - space) / 2);
  const roomX = room(photo.offsetWidth, stage.clientWidth);
  const roomY = room(photo.offsetHeight, stage.clientHeight);
  zoom.x = clamp(zoom.x, -roomX, roomX);
  zoom.y = clamp(zoom.y, -roomY, roomY);
  photo.style.transform = zoom.scale > 1 ? `translate(${zoom.x}px, ${zoom.y}px) scale(${zoom.scale})` : "";
  stage.classList.toggle("zoomed", zoom.scale > 1);
}

// Zooms from `from` to `scale` so that the point of the photo that was
// under `anchor` comes under `to`.
function zoomAround(from, anchor, scale, to) {
  const box = stage.getBoundingClientRect();
  const centre = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  const ratio = scale / from.scale;
  zoom = {
    scale,
    x: to.x - centre.x - (anchor.x - centre.x - from.x) * ratio,
    y: to.y - centre.y - (anchor.y - centre.y - from.y) * ratio,
  };
  if (scale <= 1) zoom = { scale: 1, x: 0, y: 0 };
  applyZoom();
}

function startPinch() {
  const [a, b] = fingers.values();
  gesture.pinched = true;
  gesture.pinch = { spread: distance(a, b) || 1, centre: middle(a, b), zoom: { ...zoom } };
}

stage.addEventListener("pointerdown", (event) => {
  // The buttons of a message are pressed, not swiped.
  if (event.target.closest(".viewer-problem")) return;
  fingers.set(event.pointerId, pointOf(event));
  if (fingers.size === 1) gesture = { from: pointOf(event), pinched: false, pinch: null };
  else if (fingers.size === 2 && zoomable()) startPinch();
});

stage.addEventListener("pointermove", (event) => {
  const before = fingers.get(event.pointerId);
  if (!before) return;
  const now = pointOf(event);
  fingers.set(event.pointerId, now);
  if (gesture.pinch && fingers.size >= 2) {
    const [a, b] = fingers.values();
    const { spread, centre, zoom: from } = gesture.pinch;
    zoomAround(from, centre, clamp((from.scale * distance(a, b)) / spread, 1, MOST_ZOOM), middle(a, b));
  } else if (fingers.size === 1 && zoom.scale > 1) {
    zoom.x += now.x - before.x;
    zoom.y += now.y - before.y;
    applyZoom();
  }
});

function fingerUp(event) {
  if (!fingers.delete(event.pointerId)) return;
  // One finger of two lifted: the other one goes on moving the photo.
  if (fingers.size === 1) gesture.pinch = null;
  if (fingers.size) return;
  const ended = gesture;
  gesture = null;
  if (event.type === "pointercancel" || ended.pinched) return;
  const dx = event.clientX - ended.from.x;
  const dy = event.clientY - ended.from.y;
  if (Math.abs(dx) < TAP_PX && Math.abs(dy) < TAP_PX) tapped(pointOf(event));
  // A mostly sideways move of at least 50 px: leftwards shows the next one.
  else if (!zoomed() && Math.abs(dx) >= SWIPE_PX && Math.abs(dx) > 2 * Math.abs(dy)) stepViewer(dx < 0 ? 1 : -1);
}

stage.addEventListener("pointerup", fingerUp);
stage.addEventListener("pointercancel", fingerUp);

function tapped(point) {
  const now = performance.now();
  const second = lastTap && now - lastTap.at < DOUBLE_TAP_MS && distance(lastTap.point, point) < 3 * TAP_PX;
  lastTap = second ? null : { point, at: now };
  if (!second || !zoomable()) return;
  if (zoom.scale > 1) zoomAround(zoom, point, 1, point);
  else zoomAround(zoom, point, DOUBLE_TAP_ZOOM, point);
}

// A turned phone has a stage of another shape: the photo stays within it.
addEventListener("resize", applyZoom);

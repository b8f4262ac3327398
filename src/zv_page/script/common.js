"use strict";
const poolLine = document.getElementById("pool");
const crumbBox = document.getElementById("crumb");
const msgBox = document.getElementById("msg");
const listBox = document.getElementById("list");

const UNREADABLE = "看不懂電腦的回應";
const NO_CONNECTION = "連不到電腦：請確認電腦上的「Zenvel」還開著、手機和電腦在同一個網路。";
const EMPTY = "這裡還沒有檔案。按上面的「上傳檔案到電腦」傳一個試試。";
const IDEOGRAPHIC_SPACE = "\u3000";
const RETRY_FIRST_MS = 1000;
const RETRY_MOST_MS = 16000;

let cur = "";
let allowDel = false;

const ICONS = new Map([
  ["🖼️", "jpg jpeg png gif webp heic heif bmp"],
  ["🎬", "mp4 mov m4v avi mkv 3gp webm"],
  ["🎵", "mp3 m4a wav aac flac ogg"],
  ["📕", "pdf"],
  ["🗜️", "zip rar 7z"],
  ["📄", "doc docx xls xlsx ppt pptx txt csv odt"],
  ["📦", "apk exe msi"],
].flatMap(([glyph, extensions]) => extensions.split(" ").map((ext) => [ext, glyph])));

function icon(name) {
  return ICONS.get(name.slice(name.lastIndexOf(".") + 1).toLowerCase()) || "📎";
}

const UNITS = ["B", "KB", "MB", "GB", "TB"];

function size(n) {
  let unit = 0;
  while (n >= 1024 && unit < UNITS.length - 1) {
    n /= 1024;
    unit++;
  }
  // Speeds are fractions even in bytes; a count of bytes shows no decimals.
  return (unit ? n.toFixed(1) : Math.floor(n)) + " " + UNITS[unit];
}

function when(seconds) {
  const t = new Date(seconds * 1000);
  const two = (v) => String(v).padStart(2, "0");
  return t.getFullYear() + "/" + two(t.getMonth() + 1) + "/" + two(t.getDate()) +
    " " + two(t.getHours()) + ":" + two(t.getMinutes());
}

function duration(seconds) {
  if (seconds < 60) return Math.max(1, Math.ceil(seconds)) + " 秒";
  if (seconds < 3600) return Math.ceil(seconds / 60) + " 分";
  return Math.floor(seconds / 3600) + " 小時 " + Math.ceil((seconds % 3600) / 60) + " 分";
}

const join = (dir, name) => (dir ? dir + "/" + name : name);
const listUrl = (dir) => "/api/list?dir=" + encodeURIComponent(dir);
// Each segment is encoded on its own so the server still sees the folders.
const fileUrl = (path) => "/f/" + path.split("/").map(encodeURIComponent).join("/");
const deleteUrl = (path) => "/api/del?path=" + encodeURIComponent(path);

function parseAnswer(text) {
  try {
    const answer = JSON.parse(text);
    return answer && typeof answer === "object" ? answer : null;
  } catch {
    return null;
  }
}

// The server refuses a void cookie with its HTML refusal page, while a
// refused action (deletion switched off) is a JSON error the user should read.
function isRefusalPage(status, contentType) {
  return status === 403 && !(contentType || "").startsWith("application/json");
}

// Work that can wait until the page has drawn what the user asked for.
// Where the browser cannot tell when it is idle, a short wait lets the
// next frame come first.
const whenIdle = (work) => (window.requestIdleCallback ? requestIdleCallback(work, { timeout: 500 }) : setTimeout(work, 50));

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function button(text, label, onTap, className = "job-btn") {
  const node = el("button", className, text);
  node.type = "button";
  node.setAttribute("aria-label", label);
  node.addEventListener("click", onTap);
  return node;
}

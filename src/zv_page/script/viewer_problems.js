// When a file does not show, the PC is asked whether it still has it, so
// the view says what really happened and how to go on.
const GONE = "這個檔案已經不在電腦上了（可能被移走或刪除）。";
const UNREACHED = "連不到電腦，檔案沒有載入。請確認電腦上的「Zenvel」還開著。";

const CANNOT_SHOW = {
  photo: () => "這張照片打不開：檔案可能壞了，或是手機的瀏覽器不支援這種格式。可以下載到手機再試。",
  converted: (name) =>
    "手機的瀏覽器顯示不了 " + typeOf(name).toUpperCase() + " 照片，電腦也沒有做出可以看的版本。可以下載原檔，用手機的相簿打開。",
  video: () => "手機的瀏覽器播不了這個影片（格式不支援，或檔案壞了）。可以下載到手機，用別的 App 打開。",
};

async function explainFailure(entry, shownNow) {
  if (entry.kind === "converted") {
    const wait = await previewBusy(entry);
    if (shownNow !== showing) return;
    if (wait !== null) {
      setTimeout(() => shownNow === showing && showInViewer(), wait * 1000);
      return;
    }
  }
  let response;
  try {
    response = await fetch(fileUrl(entry.path), { method: "HEAD" });
  } catch {
    if (shownNow === showing) showProblem(UNREACHED, [retryButton()]);
    return;
  }
  if (shownNow !== showing) return;
  if (isRefusalPage(response.status, response.headers.get("Content-Type"))) return reloadPage();
  if (response.status === 404) {
    showProblem(GONE, goOnButtons());
    tellHowToSave(entry.kind, "none");
    viewerDownload.hidden = true;
    // It no longer has a place among the others, and the list behind
    // loses it too.
    viewerPlace.textContent = "";
    load(cur);
    return;
  }
  if (response.status !== 200) {
    showProblem("電腦沒有送出這個檔案（錯誤 " + response.status + "）。", [retryButton(), ...goOnButtons()]);
    return;
  }
  showProblem(CANNOT_SHOW[entry.kind](entry.name), [downloadButton(entry), ...goOnButtons()]);
  tellHowToSave(entry.kind, "download");
}

// The PC makes the JPEG of such a photo in turn with the list's small
// pictures. While it is busy it names a wait (in seconds), after which the
// photo is asked for again, and the view goes on saying 載入中….
async function previewBusy(entry) {
  let response;
  try {
    response = await fetch(entry.url, { method: "HEAD" });
  } catch {
    return null;
  }
  if (response.status !== 503) return null;
  return Math.max(1, Number(response.headers.get("Retry-After")) || 5);
}

// The file stays the first thing on the stage, hidden, with the words over it.
function showProblem(text, actions) {
  const media = stage.firstElementChild;
  if (media) media.hidden = true;
  stage.querySelector(".viewer-wait")?.remove();
  const box = el("div", "viewer-problem");
  box.setAttribute("role", "alert");
  const inner = el("div");
  const buttons = el("div", "viewer-actions");
  buttons.append(...actions);
  inner.append(el("p", "", text), buttons);
  box.append(inner);
  stage.append(box);
}

const retryButton = () => button("↻ 再試一次", "再載入一次", showInViewer, "viewer-btn wide");

// On to the next file, or the one before at the end of the list, or out.
function goOnButtons() {
  const ways = [];
  if (neighbour(1) !== undefined) ways.push(button("下一個 ›", "跳到下一個檔案", () => stepViewer(1), "viewer-btn wide"));
  else if (neighbour(-1) !== undefined) ways.push(button("‹ 上一個", "回到上一個檔案", () => stepViewer(-1), "viewer-btn wide"));
  ways.push(button("關閉", "關閉，回到清單", closeViewer, "viewer-btn wide"));
  return ways;
}

function downloadButton(entry) {
  const link = el("a", "viewer-btn wide", "⬇ 下載原檔");
  link.href = fileUrl(entry.path) + "?dl=1";
  link.download = entry.name;
  return link;
}

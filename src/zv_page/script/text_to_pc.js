// A piece of text from the phone to the PC (a link, an address): the PC
// shows it in its activity log with a button to copy it, and never runs
// or opens it.
const noteForm = document.getElementById("note-form");
const noteText = document.getElementById("note-text");
const noteSend = document.getElementById("note-send");
const noteMsg = document.getElementById("note-msg");
const NOTE_MOST_BYTES = 10000;

function noteSaid(text, className = "") {
  noteMsg.className = className;
  noteMsg.textContent = text;
}

noteForm.addEventListener("submit", async (event) => {
  event.preventDefault();
  const text = noteText.value;
  const bytes = new TextEncoder().encode(text).length;
  if (!text.trim()) return noteSaid("先打或貼上一段文字", "bad");
  if (bytes > NOTE_MOST_BYTES)
    return noteSaid("文字太長了：最多 " + NOTE_MOST_BYTES + " 個位元組，這段有 " + bytes + " 個", "bad");
  noteSend.disabled = true;
  noteSaid("傳送中…");
  let response;
  let answer;
  try {
    response = await fetch("/api/text", { method: "POST", headers: { "Content-Type": "text/plain;charset=UTF-8" }, body: text });
    answer = parseAnswer(await response.text());
  } catch {
    noteSend.disabled = false;
    return noteSaid("❌ 連不到電腦；文字還留在這裡，等一下再按「傳送」", "bad");
  }
  noteSend.disabled = false;
  if (isRefusalPage(response.status, response.headers.get("Content-Type"))) return reloadPage();
  if (response.status !== 200) return noteSaid("❌ " + ((answer && answer.error) || "沒有傳到 " + response.status), "bad");
  noteText.value = "";
  noteSaid("✅ 已傳到電腦：在電腦的 Zenvel 視窗裡按「複製文字」就能用", "good");
});

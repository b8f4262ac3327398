// What the phone's user sees of the uploads: one card per file, and one
// summary of the batch that stays in view with what can be done to all.
const jobsBox = document.getElementById("jobs");
const batchBox = document.getElementById("batch");
const batchLine = document.getElementById("batch-line");
const batchActions = document.getElementById("batch-actions");
const STALL_MS = 4000;
const WINDOW_MS = 5000;
// Cancelling a running upload of a file this large asks first: it is a lot
// to send again.
const ASK_BEFORE_CANCEL = 20 * 1024 * 1024;

// The files chosen since the uploads last ran out.
const batch = { jobs: [], samples: [], skipped: 0 };

function addJob(file, path) {
  const label = path ? path + "/" + file.name : file.name;
  const fill = el("div", "fill");
  const track = el("div", "track");
  track.append(fill);
  const message = el("div", "job-msg", "等待中… " + size(file.size));
  const actions = el("div", "job-actions");
  const top = el("div", "job-top");
  top.append(el("div", "job-name", label), actions);
  const card = el("div", "job");
  card.append(top, track, message);
  jobsBox.append(card);
  const job = { file, path, label, card, fill, message, actions, dir: cur, id: null, begun: false, request: null, state: "waiting" };
  const kept = keptId(job);
  if (kept) Object.assign(job, { id: kept, begun: true });
  batch.jobs.push(job);
  actions.replaceChildren(cancelButton(job));
  queue.push(job);
}

const cancelButton = (job) => button("✕ 取消", "取消上傳「" + job.label + "」", () => cancel(job));

function showProgress(job) {
  const total = job.file.size;
  const { samples, sent, last } = job.progress;
  const now = performance.now();
  const [since, from] = samples[0];
  const seconds = (now - since) / 1000;
  const speed = seconds > 0 ? (sent - from) / seconds : 0;
  const fraction = total ? sent / total : 1;
  job.card.classList.remove("away");
  job.fill.style.transform = "scaleX(" + fraction.toFixed(3) + ")";
  let text = Math.floor(fraction * 100) + "%" + IDEOGRAPHIC_SPACE + size(sent) + " / " + size(total);
  if (now - last >= STALL_MS && sent < total) text += IDEOGRAPHIC_SPACE + "停住了，等網路…";
  else if (speed) text += IDEOGRAPHIC_SPACE + size(speed) + "/秒" + IDEOGRAPHIC_SPACE + "還要 " + duration((total - sent) / speed);
  if (job.resumed) text += IDEOGRAPHIC_SPACE + "（接著傳）";
  job.message.textContent = text;
  showBatchSoon();
}

function offline(job) {
  job.card.classList.add("away");
  const sent = job.progress ? job.progress.sent : 0;
  job.message.textContent = "⏳ 連不到電腦，電腦回來就接著傳（已傳 " + size(sent) + " / " + size(job.file.size) + "）";
  showBatch();
}

function finished(job, answer) {
  job.state = "done";
  forgetKept(job);
  job.card.classList.add("done");
  job.fill.style.transform = "none";
  const stored = answer.name;
  // "同名" only for a taken name; a name the PC could not store as it was
  // (characters it does not allow, too long) is told as such.
  let note = "";
  if (stored && answer.renamed) note = "（同名，存成「" + stored + "」）";
  else if (stored && stored !== job.file.name) note = "（檔名改成電腦能用的「" + stored + "」）";
  job.message.textContent = "✅ 已傳到電腦" + note;
  job.actions.replaceChildren(button("✕ 收起", "收起「" + job.label + "」的通知", () => job.card.remove()));
  showBatch();
  // The list shows files as they land, not only after the whole batch.
  if (job.dir === cur) refreshSoon();
}

function failed(job, text) {
  job.state = "failed";
  job.card.classList.add("failed");
  job.message.textContent = "❌ " + text;
  job.actions.replaceChildren(
    button("↻ 重試", "重試上傳「" + job.label + "」", () => retry(job)),
    button("✕ 移除", "移除「" + job.label + "」", () => dismiss(job)),
  );
  showBatch();
}

// A retry goes on from what the PC already holds.
function retry(job) {
  job.state = "waiting";
  job.card.classList.remove("failed");
  job.message.textContent = "等待中… " + size(job.file.size);
  job.actions.replaceChildren(cancelButton(job));
  queue.push(job);
  startNext();
}

function dismiss(job) {
  job.state = "dropped";
  forgetOnPc(job);
  job.card.remove();
  showBatch();
}

function cancel(job) {
  const sent = job.progress ? job.progress.sent : 0;
  if (job.state === "running" && job.file.size >= ASK_BEFORE_CANCEL &&
      !confirm("要取消上傳「" + job.label + "」嗎？\n已傳的 " + size(sent) + " 會丟掉。")) return;
  job.cancelled = true;
  job.state = "dropped";
  const waiting = queue.indexOf(job);
  if (waiting >= 0) queue.splice(waiting, 1);
  if (job.request) job.request.abort();
  if (job.wake) job.wake();
  forgetOnPc(job);
  job.card.remove();
  running.delete(job);
  startNext();
}

// The list is asked again at most once a second while files land: the
// first landing at once, the ones right after it together.
let refreshTimer = null;
let lastRefresh = -Infinity;

function refreshSoon() {
  if (refreshTimer) return;
  const wait = lastRefresh + 1000 - performance.now();
  const refresh = () => {
    refreshTimer = null;
    lastRefresh = performance.now();
    load(cur);
  };
  if (wait <= 0) refresh();
  else refreshTimer = setTimeout(refresh, wait);
}

let batchTimer = null;

function showBatchSoon() {
  if (!batchTimer) batchTimer = setTimeout(showBatch, 250);
}

function showBatch() {
  clearTimeout(batchTimer);
  batchTimer = null;
  const jobs = batch.jobs.filter((job) => job.state !== "dropped");
  batchBox.hidden = !jobs.length;
  if (!jobs.length) return;
  const count = (state) => jobs.filter((job) => job.state === state).length;
  const total = jobs.reduce((sum, job) => sum + job.file.size, 0);
  const sent = jobs.reduce((sum, job) => sum + (job.state === "done" ? job.file.size : job.progress ? job.progress.sent : 0), 0);
  const done = count("done");
  const failedCount = count("failed");
  let text = "已傳 " + done + " / " + jobs.length + " 個檔案" + IDEOGRAPHIC_SPACE + size(sent) + " / " + size(total);
  const speed = batchSpeed(sent);
  const moving = running.size > 0;
  if (moving && speed) text += IDEOGRAPHIC_SPACE + size(speed) + "/秒" + IDEOGRAPHIC_SPACE + "還要 " + duration((total - sent) / speed);
  if (failedCount) text += "，" + failedCount + " 個沒傳完";
  if (batch.skipped) text += "（略過 " + batch.skipped + " 個隱藏的檔案）";
  batchLine.textContent = text;
  const actions = [];
  if (failedCount)
    actions.push(button("↻ 全部重試", "重試所有沒傳完的檔案", () => jobs.filter((job) => job.state === "failed").forEach(retry)));
  if ([...running].some((job) => job.waiting)) actions.push(button("現在重試", "不要等，現在就再連一次電腦", retryNow));
  if (done) actions.push(button("收起完成的", "收起已傳完的通知", tidyDone));
  batchActions.replaceChildren(...actions);
  batchBox.classList.toggle("moving", moving);
}

// Overall speed over the last few seconds.
function batchSpeed(sent) {
  const now = performance.now();
  const samples = batch.samples;
  samples.push([now, sent]);
  while (samples.length > 2 && now - samples[1][0] >= WINDOW_MS) samples.shift();
  const seconds = (now - samples[0][0]) / 1000;
  return seconds > 0 ? Math.max(0, sent - samples[0][1]) / seconds : 0;
}

function tidyDone() {
  for (const job of batch.jobs) if (job.state === "done") job.card.remove();
  batch.jobs = batch.jobs.filter((job) => job.state !== "done");
  showBatch();
}

// Files picked with the file chooser, or a whole folder with the folder
// chooser (each file with its path inside the folder); `skipped` hidden
// ones were left out.
function uploadFiles(picked, skipped) {
  // A new batch: the last one's finished notices have been seen.
  if (!running.size && !queue.length) {
    for (const job of batch.jobs) if (job.state === "done") job.card.remove();
    batch.jobs = batch.jobs.filter((job) => job.state === "failed");
    batch.samples = [];
    batch.skipped = 0;
  }
  batch.skipped += skipped;
  for (const { file, path } of picked) addJob(file, path);
  startNext();
}

// The folder a picked file lies in, relative to the folder the user chose
// and with that folder's own name first ("旅行/第一天"), "/"-separated.
function folderOfPicked(file) {
  const parts = (file.webkitRelativePath || "").split("/");
  return parts.slice(0, -1).join("/");
}

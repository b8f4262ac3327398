// Uploads go in the resumable form: the page names each upload with a
// random id, so after a cut it can ask the PC how far it got and send only
// the rest. A few run at once and each begins with its bytes in the same
// request, so a link with some latency stays busy with a roll of small
// photos.
const UPLOADS = "/api/uploads";
const TUS_VERSION = "1.0.0";
const VERSION = { "Tus-Resumable": TUS_VERSION };
const CHUNK_TYPE = "application/offset+octet-stream";
const uploadUrl = (id) => UPLOADS + "/" + id;
const AT_ONCE = 3;
// A connection that has moved nothing this long is taken for dead (the
// Wi-Fi dropped without a word), and the upload goes on over a new one.
const DEAD_MS = 15000;

const queue = [];
const running = new Set();

// 128 random bits in URL-safe base64.
function newUploadId() {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return btoa(String.fromCharCode(...bytes)).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

const base64 = (text) => btoa(String.fromCharCode(...new TextEncoder().encode(text)));

// Why an attempt ended without the file being stored.
class Refusal {}                       // the cookie is void: the refusal page follows
class Failure { constructor(text) { this.text = text; } }  // the PC said no; retrying by itself would not help
class TryAgain {}                      // the PC lost track or is busy with the same upload
class Stalled {}                       // the connection went silent

function startNext() {
  if (refused) return;
  while (running.size < AT_ONCE && queue.length) {
    const job = queue.shift();
    running.add(job);
    job.state = "running";
    upload(job).finally(() => {
      running.delete(job);
      startNext();
    });
  }
  keepAwake(running.size > 0);
  showBatch();
  // The batch is over: the list shows all it brought.
  if (!running.size && !queue.length) load(cur);
}

async function upload(job) {
  let wait = RETRY_FIRST_MS;
  while (!job.cancelled) {
    try {
      const answer = await attempt(job);
      if (job.cancelled) return;
      if (answer) return finished(job, answer);
      wait = RETRY_FIRST_MS;
    } catch (problem) {
      if (job.cancelled) return;
      if (problem instanceof Refusal) return reloadPage();
      if (problem instanceof Failure) return failed(job, problem.text);
      // A silent connection is replaced at once; if the PC is really gone
      // the next question finds out.
      if (problem instanceof Stalled) continue;
      // No answer: the PC is away (Wi-Fi dropped, share stopped). Asking
      // again is the poll that notices it is back, less often the longer
      // it stays away.
      if (!(problem instanceof TryAgain)) offline(job);
      if (job.progress && job.progress.moved) wait = RETRY_FIRST_MS;
      if (job.progress) job.progress.moved = false;
      await pause(job, wait);
      wait = Math.min(wait * 2, RETRY_MOST_MS);
    }
  }
}

// Waits before the next try; `retryNow` ends every such wait at once.
function pause(job, ms) {
  job.waiting = true;
  showBatch();
  return new Promise((wake) => {
    const timer = setTimeout(done, ms);
    function done() {
      clearTimeout(timer);
      job.waiting = false;
      job.wake = null;
      wake();
    }
    job.wake = done;
  });
}

function retryNow() {
  for (const job of running) if (job.wake) job.wake();
  // A send that went quiet while the page was away is not waited out.
  for (const job of running)
    if (job.request && job.progress && performance.now() - job.progress.last >= STALL_MS) abandon(job);
}

// One try: a new upload begins with its bytes; one the PC may have begun
// before (a cut, a reload) first asks how far it got.
async function attempt(job) {
  if (!job.begun) {
    job.id = newUploadId();
    job.begun = true;
    remember(job);
    return send(job, 0, true);
  }
  const known = await offsetOnPc(job);
  tellForgotten();
  if (known.stored) return known.stored;
  if (known.offset > 0) job.resumed = true;
  return send(job, known.offset, false);
}

// The small questions about an upload give up after a while: over a link
// that dropped without a word, the browser may send them on a connection
// that will never answer, and only a new one gets through.
const ASK_MS = 8000;

async function ask(url, init) {
  const response = await fetch(url, { ...init, signal: AbortSignal.timeout(ASK_MS) });
  if (isRefusalPage(response.status, response.headers.get("Content-Type"))) throw new Refusal();
  return response;
}

// How many bytes the PC has of an upload begun before. One the PC does not
// know (the program was restarted) is begun again under the same id,
// which finds the part file the earlier run kept, or begins from nothing
// when there is none (kept for a day).
async function offsetOnPc(job) {
  const response = await ask(uploadUrl(job.id), { method: "HEAD", headers: VERSION });
  if (response.status === 200) return answerOfHead(response);
  if (response.status !== 404) throw failure(response.status, null);
  const begun = await ask(UPLOADS, { method: "POST", headers: { ...VERSION, ...beginning(job) } });
  if (begun.status !== 201) throw failure(begun.status, parseAnswer(await begun.text()));
  return { offset: Number(begun.headers.get("Upload-Offset")) };
}

// An upload the PC finished while its answer got lost tells its stored
// name instead of an offset, so the file is not sent a second time.
function answerOfHead(response) {
  const stored = response.headers.get("Upload-Stored-Name");
  if (stored === null) return { offset: Number(response.headers.get("Upload-Offset")) };
  return { stored: { ok: true, name: decodeURIComponent(stored), renamed: response.headers.get("Upload-Renamed") === "1" } };
}

function beginning(job) {
  const metadata = ["id " + base64(job.id), "dir " + base64(job.dir), "name " + base64(job.file.name)];
  if (job.path) metadata.push("path " + base64(job.path));
  return { "Upload-Length": String(job.file.size), "Upload-Metadata": metadata.join(",") };
}

// What the phone's user reads when the PC refused, and what they can do.
function failure(status, answer) {
  const said = answer && answer.error;
  if (status === 507)
    return new Failure((said || "電腦的硬碟空間不夠") + "：電腦要留 50 MB 給自己用，請在電腦上清出空間後按「↻ 重試」");
  if (status >= 500)
    return new Failure((said || "電腦那邊出錯了（" + status + "）") + "：按「↻ 重試」會從斷掉的地方接著傳");
  return new Failure(said || "上傳失敗 " + status);
}

// Sends the file from `offset`: as the beginning of the upload when it has
// not begun, else as an append. XMLHttpRequest rather than fetch: it
// reports upload progress, and a File body goes out with its length, which
// the server insists on. Gives the PC's answer once the file is stored, or
// null when it holds only part of it.
function send(job, offset, begin) {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    job.request = request;
    request.open(begin ? "POST" : "PATCH", begin ? UPLOADS : uploadUrl(job.id));
    request.setRequestHeader("Tus-Resumable", TUS_VERSION);
    if (begin) for (const [name, value] of Object.entries(beginning(job))) request.setRequestHeader(name, value);
    else request.setRequestHeader("Upload-Offset", String(offset));
    request.setRequestHeader("Content-Type", CHUNK_TYPE);
    watch(job, offset);
    request.upload.onprogress = (event) => {
      if (event.lengthComputable) moved(job, offset + event.loaded);
    };
    request.onload = () => {
      unwatch(job);
      if (isRefusalPage(request.status, request.getResponseHeader("Content-Type"))) return reject(new Refusal());
      const answer = parseAnswer(request.responseText);
      if (request.status === 200 || request.status === 201) return resolve(answer && answer.ok ? answer : null);
      // 204: not complete yet; 404: forgotten on the PC; 409: it holds
      // another offset; 423: the PC still waits on the cut connection.
      if ([204, 404, 409, 423].includes(request.status)) return reject(new TryAgain());
      reject(failure(request.status, answer));
    };
    request.onerror = request.onabort = () => {
      unwatch(job);
      reject(job.abandoned ? new Stalled() : new Error("no answer"));
    };
    request.send(offset ? job.file.slice(offset) : job.file);
  });
}

function abandon(job) {
  job.abandoned = true;
  job.request.abort();
}

// Progress over the last few seconds only: a link that slows or stops
// shows it at once, instead of an average since the start.
function watch(job, offset) {
  job.abandoned = false;
  job.progress = { samples: [[performance.now(), offset]], sent: offset, moved: false, last: performance.now() };
  job.ticker = setInterval(() => {
    if (performance.now() - job.progress.last >= DEAD_MS) abandon(job);
    else showProgress(job);
  }, 1000);
  showProgress(job);
}

function unwatch(job) {
  clearInterval(job.ticker);
  job.request = null;
}

function moved(job, sent) {
  const now = performance.now();
  const progress = job.progress;
  if (sent > progress.sent) {
    progress.moved = true;
    progress.last = now;
  }
  progress.sent = sent;
  progress.samples.push([now, sent]);
  while (progress.samples.length > 2 && now - progress.samples[1][0] >= WINDOW_MS) progress.samples.shift();
  showProgress(job);
}

// Removes the upload's part file on the PC. One the PC cannot be told about
// now is told once it answers again, as long as the page stays open.
const toForget = new Set();

function forgetOnPc(job) {
  forgetKept(job);
  if (!job.begun) return;
  toForget.add(job.id);
  job.id = null;
  job.begun = false;
  tellForgotten();
}

function tellForgotten() {
  for (const id of toForget)
    fetch(uploadUrl(id), { method: "DELETE", headers: VERSION })
      .then(() => toForget.delete(id))
      .catch(() => {});
}

// Unfinished uploads outlive a reload of the page: by the file's folder,
// name, size and modification time, the same file picked again goes on
// under its old id from what the PC kept (part files are kept a day).
const KEPT = "zenvel-uploads";
const KEPT_MS = 24 * 3600 * 1000;
const fingerprint = (job) =>
  JSON.stringify([job.dir, job.path || "", job.file.name, job.file.size, job.file.lastModified]);

function keptUploads() {
  try {
    return JSON.parse(localStorage.getItem(KEPT)) || {};
  } catch {
    return {};
  }
}

function keepUploads(all) {
  try {
    localStorage.setItem(KEPT, JSON.stringify(all));
  } catch {
    // Private browsing or a full store: the upload still runs, only a
    // reload will begin it again.
  }
}

function remember(job) {
  const all = keptUploads();
  const now = Date.now();
  for (const [key, { at }] of Object.entries(all)) if (now - at > KEPT_MS) delete all[key];
  all[fingerprint(job)] = { id: job.id, at: now };
  keepUploads(all);
}

function forgetKept(job) {
  const all = keptUploads();
  if (!(fingerprint(job) in all)) return;
  delete all[fingerprint(job)];
  keepUploads(all);
}

// The id of an upload this file began before, if any.
function keptId(job) {
  const kept = keptUploads()[fingerprint(job)];
  return kept && Date.now() - kept.at <= KEPT_MS ? kept.id : null;
}

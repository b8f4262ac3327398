// A reload brings the refusal page. Waiting jobs could only be refused too,
// so they are dropped and the browser has nothing to warn about for them.
// Mid-batch the refusal page is shown in place instead, with what the
// batch sent and what it did not: a reload would lose both.
let refused = false;

function reloadPage() {
  if (refused) return;
  refused = true;
  const kept = batch.jobs.filter((job) => job.state !== "dropped");
  queue.length = 0;
  running.clear();
  keepAwake(false);
  if (kept.some((job) => job.state !== "done")) showRefusal(kept);
  else location.reload();
}

async function showRefusal(jobs) {
  let response;
  try {
    response = await fetch("/");
  } catch {
    location.reload();
    return;
  }
  if (response.status !== 403) {
    location.reload();
    return;
  }
  const refusal = new DOMParser().parseFromString(await response.text(), "text/html");
  const note = refusal.createElement("div");
  note.id = "batch-note";
  note.style.cssText = "margin:28px auto 0;max-width:32em;padding:12px 16px;border:1px solid #3a3a45;" +
    "border-radius:14px;text-align:left;overflow-wrap:anywhere";
  const line = (text) => {
    const p = note.appendChild(refusal.createElement("p"));
    p.style.cssText = "margin:6px 0;color:#e8e6e0";
    p.textContent = text;
  };
  const names = (done) => jobs.filter((job) => (job.state === "done") === done).map((job) => job.label);
  const sent = names(true);
  const unsent = names(false);
  if (sent.length) line("✅ 已傳到電腦（" + sent.length + " 個）：" + sent.join("、"));
  line("⚠️ 沒有傳（" + unsent.length + " 個）：" + unsent.join("、") + "。掃描新的 QR Code 後再傳一次。");
  refusal.body.append(note);
  document.replaceChild(document.importNode(refusal.documentElement, true), document.documentElement);
}

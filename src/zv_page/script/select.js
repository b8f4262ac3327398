// Selection mode: files and folders of the folder shown, picked by a tap
// on their rows, downloaded as one ZIP or (files only) deleted together.
let selecting = false;
const selected = new Set();
const selectToggle = document.getElementById("select");
const selectionBar = document.getElementById("selection");
const selectionLine = document.getElementById("selection-line");
const selectionActions = document.getElementById("selection-actions");

const zipUrl = (dir) => "/api/zip?dir=" + encodeURIComponent(dir);

function selectionBox(name) {
  const box = el("input", "pick-box");
  box.type = "checkbox";
  box.checked = selected.has(name);
  box.setAttribute("aria-label", "選取「" + name + "」");
  box.addEventListener("change", () => {
    if (box.checked) selected.add(name);
    else selected.delete(name);
    showSelection();
  });
  return box;
}

function startSelection() {
  selecting = true;
  render(shown);
}

function endSelection() {
  if (!selecting && !selected.size) return;
  selecting = false;
  selected.clear();
  render(shown);
}

// In selection mode a tap anywhere on a row or tile ticks it instead of
// opening it.
listBox.addEventListener("click", (event) => {
  if (!selecting) return;
  const line = event.target.closest(".row, .tile");
  if (!line || event.target.classList.contains("pick-box")) return;
  event.preventDefault();
  event.stopPropagation();
  const box = line.querySelector(".pick-box");
  box.checked = !box.checked;
  box.dispatchEvent(new Event("change"));
}, true);

const selectedFiles = () => shown.files.filter((file) => selected.has(file.name)).map((file) => file.name);

function showSelection() {
  document.body.classList.toggle("selecting", selecting);
  selectToggle.hidden = selecting || (!shown.dirs.length && !shown.files.length);
  selectionBar.hidden = !selecting;
  if (!selecting) return;
  const { dirs, files } = shownEntries();
  const everyName = [...dirs, ...files].map((entry) => entry.name);
  const all = everyName.length > 0 && everyName.every((name) => selected.has(name));
  selectionLine.textContent = selected.size ? "已選 " + selected.size + " 個" : "點一下要選的檔案或資料夾";
  const actions = [
    button(all ? "全不選" : "全選", all ? "全部不選" : "選取全部", () => {
      for (const name of everyName) all ? selected.delete(name) : selected.add(name);
      render(shown);
    }),
  ];
  // Nothing ticked: the whole folder goes as one ZIP.
  const zip = selected.size
    ? button("⬇ 下載 " + selected.size + " 個（ZIP）", "把選取的下載成一個 ZIP", () => downloadZip([...selected]))
    : folderZipLink(cur, "⬇ 整個資料夾（ZIP）", "job-btn");
  actions.push(zip);
  const ticked = selectedFiles();
  if (allowDel && ticked.length)
    actions.push(button("🗑 刪除 " + ticked.length + " 個檔案", "刪除選取的檔案", () => deleteSelected(ticked), "job-btn del"));
  actions.push(button("完成", "結束選取", endSelection));
  selectionActions.replaceChildren(...actions);
}

function folderZipLink(dir, text, className) {
  const link = el("a", className, text);
  link.href = zipUrl(dir);
  link.download = "";
  link.setAttribute("aria-label", "把資料夾「" + (dir.split("/").pop() || "分享池") + "」下載成一個 ZIP");
  return link;
}

// The names go in a form's body: a long selection would not fit in an
// address. The answer lands in a hidden frame, so a refusal shows there
// and is read instead of replacing the page and the uploads on it.
const zipFrame = document.getElementById("zip-frame");
let zipAsked = false;

function downloadZip(names) {
  const form = el("form");
  form.method = "post";
  form.action = "/api/zip";
  form.target = zipFrame.name;
  form.hidden = true;
  const field = (name, value) => {
    const input = el("input");
    input.type = "hidden";
    input.name = name;
    input.value = value;
    form.append(input);
  };
  field("dir", cur);
  for (const name of names) field("name", name);
  document.body.append(form);
  zipAsked = true;
  form.submit();
  form.remove();
}

// A download leaves the frame as it was; a page it shows is a refusal.
zipFrame.addEventListener("load", () => {
  if (!zipAsked) return;
  zipAsked = false;
  msgBox.textContent = "打包下載沒有開始：選的檔案可能已經不在了，請按「↻ 重新整理」再選一次。";
  load(cur, { keepMessage: true });
});

async function deleteSelected(files) {
  const folders = selected.size - files.length;
  if (!confirm("要刪除這 " + files.length + " 個檔案嗎？\n（會丟到電腦的資源回收筒）" +
               (folders ? "\n選到的 " + folders + " 個資料夾不會刪除。" : ""))) return;
  const left = [];
  for (const name of files) {
    const answer = await deleteOnPc(join(cur, name));
    if (answer.refused) return;
    if (!answer.ok) left.push("「" + name + "」" + (answer.error || "連不到電腦"));
  }
  endSelection();
  msgBox.textContent = left.length ? "有 " + left.length + " 個沒有刪掉：" + left.join("、") : "";
  load(cur, { keepMessage: true });
}

selectToggle.addEventListener("click", startSelection);

// The choosers, the buttons of the tools row, and the first listing.
const picker = document.getElementById("pick");
const folderPicker = document.getElementById("pick-folder");

for (const chooser of [picker, folderPicker]) {
  // The tap on a chooser's label is the gesture a keep-awake video needs.
  document.querySelector("label[for=" + chooser.id + "]").addEventListener("click", primeWakeVideo);
  chooser.addEventListener("change", () => {
    const picked = [...chooser.files].map((file) => ({ file, path: chooser === folderPicker ? folderOfPicked(file) : "" }));
    // What a folder hides (".git", ".DS_Store") stays on the phone: the PC
    // would refuse those names anyway.
    const visible = picked.filter(({ file, path }) => ![...path.split("/"), file.name].some((part) => part.startsWith(".")));
    uploadFiles(visible, picked.length - visible.length);
    // The same files can be chosen again.
    chooser.value = "";
  });
}

document.getElementById("refresh").addEventListener("click", () => load(cur));

addEventListener("beforeunload", (event) => {
  if (!running.size && !queue.length) return;
  event.preventDefault();
  // Older browsers ask only when a return value is set.
  event.returnValue = true;
});

// Keeps the tools just under what stays on top above them, whatever its
// height: the header, or on a short screen the upload button alone.
const stuckHeightNames = new Map([
  [document.querySelector("header"), "--header-height"],
  [document.getElementById("upload"), "--upload-height"],
]);
const stuckHeights = new ResizeObserver((entries) => {
  for (const { target } of entries)
    document.documentElement.style.setProperty(stuckHeightNames.get(target), target.offsetHeight + "px");
});
for (const part of stuckHeightNames.keys()) stuckHeights.observe(part);

// iOS Safari shows :active (the pressed upload button) only on pages that
// listen for touches.
document.addEventListener("touchstart", () => {}, { passive: true });

addEventListener("hashchange", showFolderOfAddress);
showFolderOfAddress();

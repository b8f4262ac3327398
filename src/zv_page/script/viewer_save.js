// How what is shown gets into the phone's own photos, in the steps of the
// phone in hand. An iPad asks for the desktop site and says "Macintosh",
// but it has a touch screen.
const viewerHint = document.getElementById("viewer-hint");
const agent = navigator.userAgent;
const phoneFamily =
  /iPhone|iPad|iPod/.test(agent) || (/Macintosh/.test(agent) && navigator.maxTouchPoints > 1)
    ? "ios"
    : /Android/.test(agent)
      ? "android"
      : "other";

const DOWNLOAD_TO_GALLERY = "按 ⬇ 下載；相簿 App 的「下載」資料夾裡會看到";
const DOWNLOAD_HERE = "按 ⬇ 下載到這台裝置";
// By family, then by what is on the stage: a photo shown, a file to
// download (a photo the phone cannot show), or a video.
const SAVE_STEPS = {
  ios: {
    photo: "長按照片，選「加入照片」",
    // What a long press saves is the PC's JPEG, not the original.
    converted: "長按照片，選「加入照片」（存的是縮小的 JPEG；原檔請按 ⬇ 下載）",
    download: "按 ⬇ 下載，在「檔案」App 裡打開，按分享選「儲存影像」",
    video: "按 ⬇ 下載，在「檔案」App 裡打開影片，按分享選「儲存影片」",
  },
  android: { photo: DOWNLOAD_TO_GALLERY, converted: DOWNLOAD_TO_GALLERY, download: DOWNLOAD_TO_GALLERY, video: DOWNLOAD_TO_GALLERY },
  other: { photo: DOWNLOAD_HERE, converted: DOWNLOAD_HERE, download: DOWNLOAD_HERE, video: DOWNLOAD_HERE },
};

// `state` is "shown" (the file is, or is about to be, on the stage),
// "download" (it cannot be shown) or "none" (it is gone).
function tellHowToSave(kind, state) {
  const steps = SAVE_STEPS[phoneFamily];
  if (state === "none") viewerHint.textContent = "";
  else if (kind === "video") viewerHint.textContent = steps.video;
  else viewerHint.textContent = state === "download" ? steps.download : steps[kind];
}

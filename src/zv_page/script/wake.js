// The screen stays on while files move: a phone that locks its screen
// mid-batch stops the uploads. The Screen Wake Lock API is offered only to
// secure pages, which a share's plain http:// address on the LAN is not;
// there a tiny muted video looping in the page keeps the screen on,
// started from the user's own tap as phones require.
let wakeLock = null;
let wakeVideo = null;
let awakeWanted = false;

function keepAwake(on) {
  if (on === awakeWanted) return;
  awakeWanted = on;
  if (on) holdScreen();
  else letScreenSleep();
}

async function holdScreen() {
  if ("wakeLock" in navigator) {
    try {
      const lock = await navigator.wakeLock.request("screen");
      if (!awakeWanted) return lock.release();
      wakeLock = lock;
      lock.addEventListener("release", () => {
        if (wakeLock === lock) wakeLock = null;
      });
      return;
    } catch {
      // Refused (battery saver, a page in the background): the video.
    }
  }
  wakeVideoElement().play().catch(() => {});
}

function letScreenSleep() {
  if (wakeLock) wakeLock.release();
  wakeLock = null;
  if (wakeVideo) wakeVideo.pause();
}

function wakeVideoElement() {
  if (wakeVideo) return wakeVideo;
  wakeVideo = el("video", "wake");
  for (const name of ["muted", "playsinline", "loop"]) wakeVideo.setAttribute(name, "");
  wakeVideo.muted = true;
  wakeVideo.setAttribute("aria-hidden", "true");
  wakeVideo.src = wakeVideo.canPlayType('video/mp4; codecs="avc1.42E01E"') ? WAKE_MP4 : WAKE_WEBM;
  document.body.append(wakeVideo);
  return wakeVideo;
}

// Called from the tap that opens a chooser, where a page may start a
// video: what is started there may be started again later without a tap.
function primeWakeVideo() {
  if ("wakeLock" in navigator) return;
  const video = wakeVideoElement();
  video.play().then(() => awakeWanted || video.pause(), () => {});
}

// A page sent to the background loses its lock; back in front it takes it
// again and every upload asks the PC where it stands at once.
document.addEventListener("visibilitychange", () => {
  if (document.hidden) return;
  if (awakeWanted && !wakeLock) holdScreen();
  retryNow();
});
addEventListener("online", retryNow);

"use strict";
// Real pictures made by ImageMagick for the page's tests.
const { execFileSync } = require("node:child_process");

// A gradient with a disc, so a photo, its small picture and a zoomed part
// of it look different; in any format ImageMagick writes (png, jpg, webp,
// heic ...).
function picture(width, height, format = "png") {
  const r = Math.round(Math.min(width, height) / 4);
  return execFileSync("convert", [
    "-size", `${width}x${height}`, "gradient:#2a6fb0-#f0b860",
    "-fill", "#f6f4ef", "-draw", `circle ${width / 2},${height / 2} ${width / 2 + r},${height / 2}`,
    format + ":-",
  ]);
}

module.exports = { picture };

"use strict";
// Files compared by their SHA-256, as large transfers are.
const crypto = require("node:crypto");
const fs = require("node:fs");

const sha256 = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");

function sha256OfFile(path) {
  return new Promise((resolve, reject) => {
    const hash = crypto.createHash("sha256");
    fs.createReadStream(path).on("error", reject).on("data", (block) => hash.update(block)).on("end", () => resolve(hash.digest("hex")));
  });
}

module.exports = { sha256, sha256OfFile };

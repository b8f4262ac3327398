"use strict";
const { TIMEOUT_MS } = require("./expect");

// The upload a resumable request belongs to, from the metadata the page
// sent when it began it.
function readMetadata(header) {
  const pairs = {};
  for (const pair of (header || "").split(",")) {
    const [key, value = ""] = pair.trim().split(" ");
    pairs[key] = Buffer.from(value, "base64").toString("utf8");
  }
  return pairs;
}

const carriesBytes = (request) =>
  request.method() === "PATCH" ||
  (request.method() === "POST" && request.headers()["content-type"] === "application/offset+octet-stream");

// Stops every request that carries upload bytes (a beginning with the
// file's bytes, or an append) at the browser until the test lets it go
// on, so that the queue can be looked at while uploads are under way.
// Every beginning is recorded by its id.
class HeldUploads {
  static async on(page) {
    const uploads = new HeldUploads();
    await page.route(
      (url) => url.pathname.startsWith("/api/uploads"),
      (route) => uploads.#arrive(route),
    );
    return uploads;
  }

  // How many sends of bytes the page has started so far.
  started = 0;
  // id -> { dir, name, length } of every upload the page began.
  begun = new Map();
  #held = [];
  #waiter = null;

  #arrive(route) {
    const request = route.request();
    if (request.method() === "POST") {
      const headers = request.headers();
      const { id, dir, name } = readMetadata(headers["upload-metadata"]);
      this.begun.set(id, { dir, name, length: headers["upload-length"] });
    }
    if (!carriesBytes(request)) return route.continue();
    this.started++;
    if (this.#waiter) this.#waiter(route);
    else this.#held.push(route);
    this.#waiter = null;
  }

  // The upload a send of bytes belongs to.
  of(request) {
    if (request.method() === "POST") return readMetadata(request.headers()["upload-metadata"]);
    return this.begun.get(new URL(request.url()).pathname.split("/").pop());
  }

  // The next send of bytes the page starts, held until route.continue() or
  // route.fulfill().
  next() {
    if (this.#held.length) return Promise.resolve(this.#held.shift());
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error("the page started no further upload")), TIMEOUT_MS);
      this.#waiter = (route) => {
        clearTimeout(timer);
        resolve(route);
      };
    });
  }
}

module.exports = { HeldUploads, readMetadata, carriesBytes };

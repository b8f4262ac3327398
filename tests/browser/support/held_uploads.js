"use strict";
const { TIMEOUT_MS } = require("./expect");

// Stops every upload at the browser until the test lets it go on, so that
// the queue can be looked at while one upload is under way.
class HeldUploads {
  static async on(page) {
    const uploads = new HeldUploads();
    await page.route((url) => url.pathname === "/api/up", (route) => uploads.#arrive(route));
    return uploads;
  }

  // How many uploads the page has started so far.
  started = 0;
  #held = [];
  #waiter = null;

  #arrive(route) {
    this.started++;
    if (this.#waiter) this.#waiter(route);
    else this.#held.push(route);
    this.#waiter = null;
  }

  // The next upload the page starts, held until route.continue() or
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

module.exports = { HeldUploads };

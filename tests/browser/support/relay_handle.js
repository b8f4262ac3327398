"use strict";
// The relay program (relay.js) between a phone and a share, driven from a
// test: the phone opens the share through it, and the test breaks the
// connections under way when it wants.
const { spawn } = require("node:child_process");
const path = require("node:path");
const readline = require("node:readline");

class Relay {
  static async forTest(t, share) {
    const child = spawn(process.execPath, [path.join(__dirname, "relay.js"), new URL(share.origin).port], {
      stdio: ["pipe", "pipe", "inherit"],
    });
    const relay = new Relay(share, child);
    t.after(() => relay.close());
    relay.origin = `http://127.0.0.1:${await relay.#answer()}`;
    return relay;
  }

  #share;
  #child;
  #lines = [];
  #waiting = [];

  constructor(share, child) {
    this.#share = share;
    this.#child = child;
    readline.createInterface({ input: child.stdout }).on("line", (line) => {
      if (this.#waiting.length) this.#waiting.shift()(line);
      else this.#lines.push(line);
    });
  }

  #answer() {
    if (this.#lines.length) return Promise.resolve(this.#lines.shift());
    return new Promise((resolve) => this.#waiting.push(resolve));
  }

  // The share as the phone reaches it through the relay.
  get phoneView() {
    const key = new URL(this.#share.keyUrl);
    return { origin: this.origin, keyUrl: this.origin + key.pathname + key.search };
  }

  // The PC's side of every connection under way closes; the phone's side
  // stays open and hears nothing more. New connections pass.
  strand() {
    return this.#command("strand");
  }

  // Every connection under way is reset on both sides.
  cut() {
    return this.#command("cut");
  }

  #command(line) {
    this.#child.stdin.write(line + "\n");
    return this.#answer();
  }

  close() {
    const exited = new Promise((resolve) => this.#child.once("exit", resolve));
    this.#child.stdin.end();
    return exited;
  }
}

module.exports = { Relay };

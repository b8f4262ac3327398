"use strict";
// One share over a fresh temporary pool, served by the serve_pool fixture on
// 127.0.0.1. Commands go in on stdin; answers and events come back as one
// JSON object per line.
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const readline = require("node:readline");

class Share {
  // The pool folder's own name has a blank and non-ASCII letters, as real
  // pools under a user's Downloads often do.
  static async start({ allowDelete = false } = {}) {
    if (!process.env.SERVE_POOL) throw new Error("SERVE_POOL must name the serve_pool program");
    const root = fs.mkdtempSync(path.join(os.tmpdir(), "zenvel-page-"));
    const share = new Share(root, path.join(root, "分享 池"), allowDelete);
    try {
      await share.#launch(["--port", "0"]);
    } catch (error) {
      share.#removeFolder();
      throw error;
    }
    return share;
  }

  // Quits the program and runs it again over the same pool with the same
  // pass code and port, as after the PC restarted.
  async restart() {
    this.#child.stdin.end("quit\n");
    await this.#exited;
    await this.#launch(["--token", this.token, "--port", new URL(this.origin).port]);
  }

  // A share that ends with the test.
  static async forTest(t, options) {
    const share = await Share.start(options);
    t.after(() => share.close());
    return share;
  }

  #child;
  #root;
  #allowDelete;
  #answers = [];
  #waiting = [];
  #exited;

  // What the share told its owner, one object per event ({event, ip, ...}).
  events = [];

  constructor(root, pool, allowDelete) {
    this.#root = root;
    this.pool = pool;
    this.#allowDelete = allowDelete;
  }

  async #launch(args) {
    const all = ["--pool", this.pool, ...args, ...(this.#allowDelete ? ["--allow-delete"] : [])];
    // Deleted files go to a trash inside the sandbox, and thumbnails to a
    // cache there, not the user's own.
    const env = { ...process.env, XDG_DATA_HOME: path.join(this.#root, "data"), XDG_CACHE_HOME: path.join(this.#root, "cache") };
    const child = spawn(process.env.SERVE_POOL, all, { env, stdio: ["pipe", "pipe", "inherit"] });
    this.#child = child;
    this.#answers = [];
    this.#exited = new Promise((resolve) => child.once("exit", resolve));
    this.#exited.then(() => {
      for (const { reject } of this.#waiting.splice(0)) reject(new Error("serve_pool exited"));
    });
    readline.createInterface({ input: child.stdout }).on("line", (text) => {
      const line = JSON.parse(text);
      if ("event" in line) return this.events.push(line);
      if (this.#waiting.length) this.#waiting.shift().resolve(line);
      else this.#answers.push(line);
    });
    const first = await this.#nextAnswer();
    if (first.error) {
      await this.#exited;
      throw new Error("serve_pool did not start: " + first.error);
    }
    this.origin = `http://127.0.0.1:${first.port}`;
    this.keyUrl = first.url;
    this.token = first.token;
  }

  #nextAnswer() {
    if (this.#answers.length) return Promise.resolve(this.#answers.shift());
    return new Promise((resolve, reject) => this.#waiting.push({ resolve, reject }));
  }

  // Sends one command ("stop", "token T", "allow_delete 1", ...) and gives its answer.
  command(line) {
    this.#child.stdin.write(line + "\n");
    return this.#nextAnswer();
  }

  // Where the server keeps its thumbnails: in the sandbox, outside the pool.
  get thumbnailCache() {
    return path.join(this.#root, "cache", "zenvel", "thumbnails");
  }

  // Full path of a pool-relative path given with "/".
  path(rel) {
    return path.join(this.pool, ...rel.split("/"));
  }

  mkdir(rel) {
    fs.mkdirSync(this.path(rel), { recursive: true });
  }

  // Writes a file into the pool, optionally with its modification time in
  // Unix seconds.
  write(rel, content, mtime) {
    const full = this.path(rel);
    fs.mkdirSync(path.dirname(full), { recursive: true });
    fs.writeFileSync(full, content);
    if (mtime !== undefined) fs.utimesSync(full, mtime, mtime);
  }

  // A file of the given length that takes no disk space, for sizes up to
  // terabytes.
  sized(rel, length, mtime) {
    this.write(rel, "");
    fs.truncateSync(this.path(rel), length);
    fs.utimesSync(this.path(rel), mtime, mtime);
  }

  remove(rel) {
    fs.rmSync(this.path(rel), { recursive: true });
  }

  read(rel) {
    return fs.readFileSync(this.path(rel));
  }

  exists(rel) {
    return fs.existsSync(this.path(rel));
  }

  async close() {
    this.#child.stdin.end("quit\n");
    await this.#exited;
    this.#removeFolder();
  }

  #removeFolder() {
    fs.rmSync(this.#root, { recursive: true, force: true });
  }
}

module.exports = { Share };

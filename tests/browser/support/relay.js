"use strict";
// A relay on 127.0.0.1 between the phone and the share, which can break the
// connections under way the ways a Wi-Fi link breaks them. It runs as a
// program of its own (relay.js, through support/proxy.js), so that sockets
// it holds open on purpose never keep a test's own process alive.
//   node relay.js SHARE_PORT   -> prints its port; reads "strand" and "cut" lines
const net = require("node:net");
const readline = require("node:readline");

const sharePort = Number(process.argv[2]);
const pairs = new Set();

const server = net.createServer((phone) => {
  const pc = net.connect(sharePort, "127.0.0.1");
  const pair = { phone, pc };
  pairs.add(pair);
  const end = () => {
    pairs.delete(pair);
    phone.destroy();
    pc.destroy();
  };
  phone.pipe(pc);
  pc.pipe(phone);
  for (const socket of [phone, pc]) socket.on("error", end).on("close", end);
});

// The PC's side of every connection under way closes while the phone's
// side stays open and hears nothing more, as when the Wi-Fi drops without
// a reset; new connections pass as before.
function strand() {
  for (const pair of pairs) {
    pair.phone.unpipe(pair.pc);
    pair.pc.unpipe(pair.phone);
    for (const socket of [pair.phone, pair.pc]) socket.removeAllListeners("close").removeAllListeners("error").on("error", () => {});
    pair.phone.pause();
    pair.pc.destroy();
  }
  pairs.clear();
}

// Every connection under way is reset on both sides.
function cut() {
  for (const pair of pairs) {
    pair.phone.resetAndDestroy();
    pair.pc.destroy();
  }
  pairs.clear();
}

server.listen(0, "127.0.0.1", () => console.log(server.address().port));
readline.createInterface({ input: process.stdin }).on("line", (line) => {
  if (line === "strand") strand();
  if (line === "cut") cut();
  console.log("done " + line);
});
// The test's end closes stdin; whatever is still held goes with the process.
process.stdin.on("end", () => process.exit(0));

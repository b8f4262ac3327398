#!/usr/bin/env python3
"""Holds connections open against a share on 127.0.0.1 for the benchmark.

  hold_connections.py slow PORT COUNT ADDRESSES
      COUNT connections from ADDRESSES loopback source addresses
      (127.0.0.10 onwards), each sending a request head one byte every
      three seconds and never finishing it; a connection the server closes
      is opened again, as an attacker would. Prints "holding N" once all
      were tried, then keeps trickling until stdin closes.

  hold_connections.py kept PORT COUNT ADDRESSES COOKIE
      COUNT kept-alive connections, each after one answered request.
      Prints "holding N", waits until stdin says "check", then prints
      how many the server has closed.
"""
import resource
import select
import socket
import sys
import time


def raise_descriptor_limit(count):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 64)), hard))


def connect(port, index, addresses):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.%d" % (10 + index % addresses), 0))
    s.connect(("127.0.0.1", port))
    return s


def slow(port, count, addresses):
    head = b"GET /api/list HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 4000
    conns = {}
    for i in range(count):
        try:
            conns[i] = [connect(port, i, addresses), 0]
        except OSError:
            pass
    print("holding %d" % len(conns), flush=True)
    while not select.select([sys.stdin], [], [], 3)[0]:
        for i in range(count):
            entry = conns.get(i)
            try:
                if entry is None:
                    entry = conns[i] = [connect(port, i, addresses), 0]
                sock, sent = entry
                sock.send(head[sent:sent + 1])
                entry[1] = (sent + 1) % len(head)
            except OSError:
                if entry is not None:
                    entry[0].close()
                conns.pop(i, None)


def kept(port, count, addresses, cookie):
    request = ("GET /favicon.ico HTTP/1.1\r\nHost: x\r\nCookie: %s\r\n\r\n" % cookie).encode()
    conns = []
    for i in range(count):
        s = connect(port, i, addresses)
        s.sendall(request)
        answer = b""
        while b"\r\n\r\n" not in answer:
            answer += s.recv(4096)
        conns.append(s)
    print("holding %d" % len(conns), flush=True)
    sys.stdin.readline()
    cut = 0
    for s in conns:
        s.settimeout(2)
        try:
            while s.recv(4096):
                pass
            cut += 1  # the server ended the stream
        except ConnectionError:
            cut += 1  # or reset it
        except socket.timeout:
            pass  # still open
    print(cut, flush=True)


def main():
    mode, port, count, addresses = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    raise_descriptor_limit(count)
    if mode == "slow":
        slow(port, count, addresses)
    else:
        kept(port, count, addresses, sys.argv[5])


if __name__ == "__main__":
    main()

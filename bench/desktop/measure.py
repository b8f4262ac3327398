#!/usr/bin/env python3
"""The desktop program's own figures: start-up, idle CPU and memory.

    measure.py PROBE [IDLE_SECONDS]

Starts PROBE (the program with its start-up probe) on the current display
with a fresh home and settings that start share 1 on a free port, then
reports: the time from starting the process until the share answers on
127.0.0.1 and until the window has painted the QR code; the mean cost of
one window refresh; resident memory once idle; CPU use while idle; and
resident memory after 1,000 uploads through the running share.
"""
import http.client
import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

UPLOADS = 1000
UPLOAD_BYTES = 256 * 1024
TOKEN = "Bench-Desk-Key1"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def answers(port):
    """True once a request for the page gets a whole HTTP status line."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as s:
            s.sendall(f"GET /?k={TOKEN} HTTP/1.1\r\nHost: pc\r\nConnection: close\r\n\r\n".encode())
            return s.recv(12).startswith(b"HTTP/1.1 ")
    except OSError:
        return False


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def upload_all(port):
    body = os.urandom(UPLOAD_BYTES)
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    for i in range(UPLOADS):
        conn.request("PUT", f"/api/up?dir=&name=bench-{i:04}.bin", body=body,
                     headers={"Cookie": f"zv={TOKEN}", "Content-Length": str(len(body))})
        reply = conn.getresponse()
        reply.read()
        if reply.status != 200:
            raise RuntimeError(f"upload {i}: HTTP {reply.status}")
    conn.close()


def main():
    probe = os.path.realpath(sys.argv[1])
    idle_seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    port = free_port()
    with tempfile.TemporaryDirectory(prefix="zenvel-desk-bench.") as home:
        config = os.path.join(home, "config")
        os.makedirs(os.path.join(config, "OsterlinZenvelPC"))
        settings = {"pool": os.path.join(home, "pool"), "token": TOKEN, "port": port, "autostart": True}
        with open(os.path.join(config, "OsterlinZenvelPC", "settings.json"), "w") as f:
            json.dump(settings, f)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config)

        started = time.monotonic()
        proc = subprocess.Popen([probe], env=env, stdout=subprocess.PIPE, text=True)
        try:
            while not answers(port):
                if proc.poll() is not None:
                    raise RuntimeError("the program ended during start-up")
                time.sleep(0.002)
            port_ms = (time.monotonic() - started) * 1000
            probe_line = json.loads(proc.stdout.readline())
            qr_ms = (probe_line["qr_painted"] - started) * 1000

            time.sleep(3)  # the first address scan and firewall query settle
            idle_rss = rss_kib(proc.pid)
            cpu_before = cpu_seconds(proc.pid)
            time.sleep(idle_seconds)
            idle_cpu = (cpu_seconds(proc.pid) - cpu_before) / idle_seconds * 100

            upload_all(port)
            time.sleep(2)
            after_rss = rss_kib(proc.pid)
        finally:
            proc.send_signal(signal.SIGTERM)
            proc.wait(timeout=10)

    print(f"{'measure':<42} {'zenvel':>10} {'goal':>10}")
    print(f"{'start until the share answers (ms)':<42} {port_ms:>10.0f}")
    print(f"{'start until the QR code is painted (ms)':<42} {qr_ms:>10.0f} {'<= 400':>10}")
    print(f"{'  processor time until then (ms)':<42} {probe_line['cpu_until_qr'] * 1000:>10.0f}")
    print(f"{'one refresh_ui (us)':<42} {probe_line['refresh_us']:>10.1f}")
    print(f"{'resident, idle (KiB)':<42} {idle_rss:>10} {'<= 61440':>10}")
    print(f"{f'CPU while idle for {idle_seconds:.0f} s (%)':<42} {idle_cpu:>10.3f} {'<= 0.2':>10}")
    print(f"{f'resident after {UPLOADS} uploads (KiB)':<42} {after_rss:>10} {f'<= {idle_rss + 5120}':>10}")


if __name__ == "__main__":
    main()

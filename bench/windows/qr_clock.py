#!/usr/bin/env python3
"""When a program's QR code first reads from the X screen.

    qr_clock.py STARTED TEXT [TIMEOUT_SECONDS]

STARTED is the moment the program was started, in seconds since the epoch
(bash's $EPOCHREALTIME). Takes a screenshot of the whole screen every PERIOD
seconds and prints the milliseconds from STARTED until the first screenshot
in which zbarimg reads exactly TEXT was taken, and until the one before it
was taken: the QR code was painted between the two.

Measuring must not slow down what it measures: the screenshots go from the
X server into memory (x_screen.py), and since decoding one costs far more
than taking it, only one screenshot in DECODE_EVERY seconds is decoded
while the program starts, in the background. Once one reads, those between
the last one that did not and that one are decoded in order, after the
timing.
"""
import os
import subprocess
import sys
import tempfile
import time

from x_screen import Screen

PERIOD = 0.05
DECODE_EVERY = 1.0


def decode(screen, folder, index, pixels):
    path = os.path.join(folder, f"{index}.ppm")
    with open(path, "wb") as f:
        f.write(screen.ppm(pixels))
    return subprocess.Popen(["zbarimg", "--raw", "-q", path],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def reads(decoder, text):
    return decoder.communicate()[0].strip() == text


def main():
    started = float(sys.argv[1])
    text = sys.argv[2]
    deadline = time.time() + (float(sys.argv[3]) if len(sys.argv) > 3 else 120)
    screen = Screen()

    shots, stamps = {}, []  # the screenshots not yet known to be unreadable, by number
    decoder, decoding = None, -1
    unreadable = -1  # the last screenshot known not to read
    found = None
    with tempfile.TemporaryDirectory(prefix="qr-clock.") as folder:
        while found is None:
            if time.time() > deadline:
                sys.exit(f"no screenshot read as {text}")
            newest = len(stamps)
            shots[newest] = screen.grab()
            stamps.append(time.time())
            if decoder is not None and decoder.poll() is not None:
                if reads(decoder, text):
                    found = decoding
                else:
                    unreadable = decoding
                    for index in [i for i in shots if i <= unreadable]:
                        del shots[index]
                decoder = None
            if decoder is None and found is None and (decoding < 0 or stamps[newest] - stamps[decoding] >= DECODE_EVERY):
                decoder, decoding = decode(screen, folder, newest, shots[newest]), newest
            time.sleep(max(0.0, stamps[newest] + PERIOD - time.time()))

        for index in range(unreadable + 1, found):
            if reads(decode(screen, folder, index, shots[index]), text):
                found = index
                break
    if found == 0:
        sys.exit("the first screenshot already read: something else shows the QR code")
    print(f"{(stamps[found] - started) * 1000:.0f} {(stamps[found - 1] - started) * 1000:.0f}")


if __name__ == "__main__":
    main()

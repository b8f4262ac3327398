#!/usr/bin/env python3
"""When a program's QR code first reads from the X screen.

    qr_clock.py STARTED TEXT FRAMES [TIMEOUT_SECONDS]

STARTED is the moment the program was started, as seconds since the epoch
(bash's $EPOCHREALTIME). Screenshots of the whole screen are taken one after
another into the folder FRAMES; prints the milliseconds from STARTED until
the end of the first screenshot in which zbarimg reads exactly TEXT, and
the milliseconds until the end of the screenshot before it (so the paint
happened between the two).

Decoding a screenshot costs more than taking one, so only some are decoded
while the program starts, at most one every DECODE_EVERY seconds and one at
a time; once one reads, the screenshots between the last one that did not
and that one are decoded in order, when the timing is already over.
"""
import os
import subprocess
import sys
import time

DECODE_EVERY = 0.5


def decode(frame):
    return subprocess.Popen(["zbarimg", "--raw", "-q", frame],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def reads(decoder, text):
    return decoder.communicate()[0].strip() == text


def main():
    started = float(sys.argv[1])
    text = sys.argv[2]
    frames = sys.argv[3]
    deadline = time.time() + (float(sys.argv[4]) if len(sys.argv) > 4 else 120)
    os.makedirs(frames, exist_ok=True)

    paths, stamps = [], []
    decoder, decoding, decoded_at = None, -1, 0.0
    unreadable = -1  # the last screenshot known not to read
    found = None
    while found is None:
        if time.time() > deadline:
            sys.exit(f"no screenshot read as {text}")
        path = os.path.join(frames, f"{len(paths)}.ppm")
        subprocess.run(["import", "-window", "root", "-depth", "8", path], check=True)
        stamps.append(time.time())
        paths.append(path)
        if decoder is not None and decoder.poll() is not None:
            if reads(decoder, text):
                found = decoding
            else:
                # Earlier screenshots will not be looked at again.
                for old in paths[unreadable + 1:decoding + 1]:
                    os.remove(old)
                unreadable = decoding
            decoder = None
        if decoder is None and found is None and stamps[-1] - decoded_at >= DECODE_EVERY:
            decoder, decoding, decoded_at = decode(path), len(paths) - 1, stamps[-1]

    for index in range(unreadable + 1, found):
        if reads(decode(paths[index]), text):
            found = index
            break
    if found == 0:
        sys.exit("the first screenshot already read: something else shows the QR code")
    for old in paths[unreadable + 1:]:
        os.remove(old)
    print(f"{(stamps[found] - started) * 1000:.0f} {(stamps[found - 1] - started) * 1000:.0f}")


if __name__ == "__main__":
    main()

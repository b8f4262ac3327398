"""Reads a ZIP archive with Python's zipfile and prints what it found as JSON.

Usage: zip_check.py ARCHIVE [FOLDER]

Every entry is listed with its name, flags, sizes, DOS time and the UTC time
of its extended timestamp. With FOLDER, each entry's bytes are compared with
the file of the same relative path there (and a folder entry with a folder).
"""
import json
import os
import struct
import sys
import zipfile

BLOCK = 1 << 20


def extended_mtime(extra):
    while len(extra) >= 4:
        tag, size = struct.unpack("<HH", extra[:4])
        body = extra[4:4 + size]
        if tag == 0x5455 and len(body) >= 5 and body[0] & 1:
            return struct.unpack("<i", body[1:5])[0]
        extra = extra[4 + size:]
    return None


def same_bytes(archive, info, path):
    with archive.open(info) as packed, open(path, "rb") as original:
        while True:
            a, b = packed.read(BLOCK), original.read(BLOCK)
            if a != b:
                return False
            if not a:
                return True


def main():
    folder = sys.argv[2] if len(sys.argv) > 2 else None
    with zipfile.ZipFile(sys.argv[1]) as archive:
        report = {"testzip": archive.testzip(), "entries": []}
        for info in archive.infolist():
            entry = {
                "name": info.filename,
                "utf8": bool(info.flag_bits & 0x800),
                "method": info.compress_type,
                "dir": info.is_dir(),
                "size": info.file_size,
                "date_time": list(info.date_time),
                "utc_mtime": extended_mtime(info.extra),
            }
            if folder is not None:
                path = os.path.join(folder, info.filename)
                entry["same"] = os.path.isdir(path) if info.is_dir() else same_bytes(archive, info, path)
            report["entries"].append(entry)
    print(json.dumps(report))


main()

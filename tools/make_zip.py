#!/usr/bin/env python3
"""Packs a folder tree into a zip UI package (entry names with '/' separators, sorted, with a
fixed time stamp so that the same files give the same bytes).

  make_zip.py SOURCE_DIR OUTPUT             the package of a folder
  make_zip.py --limits OUTPUT               entries at and over the size limit
  make_zip.py --corrupt SOURCE_DIR OUTPUT   the package with one stored entry's data damaged
"""
import os
import sys
import zipfile

STAMP = (2020, 1, 1, 0, 0, 0)
LIMIT = 4194304


def add(archive, name, data, method=zipfile.ZIP_DEFLATED):
    info = zipfile.ZipInfo(name, STAMP)
    info.compress_type = method
    archive.writestr(info, data)


def pack(source, output, corrupt=False):
    files = []
    for folder, _, names in os.walk(source):
        for name in names:
            path = os.path.join(folder, name)
            files.append((os.path.relpath(path, source).replace(os.sep, "/"), path))
    files.sort()
    with zipfile.ZipFile(output + ".tmp", "w") as archive:
        for name, path in files:
            with open(path, "rb") as f:
                add(archive, name, f.read())
        if corrupt:
            add(archive, "damaged.txt", b"these bytes will not match their CRC", zipfile.ZIP_STORED)
    if corrupt:
        with open(output + ".tmp", "r+b") as f:
            data = f.read()
            at = data.index(b"these bytes will")
            f.seek(at)
            f.write(b"THESE")
    os.replace(output + ".tmp", output)


def limits(output):
    with zipfile.ZipFile(output + ".tmp", "w") as archive:
        add(archive, "xml/resource.xml", b'<?xml version="1.0"?><root/>')
        add(archive, "exact.bin", b"\0" * LIMIT)
        add(archive, "over.bin", b"\0" * (LIMIT + 1))
        add(archive, "empty.bin", b"")
    os.replace(output + ".tmp", output)


def main(args):
    if args[:1] == ["--limits"] and len(args) == 2:
        limits(args[1])
    elif args[:1] == ["--corrupt"] and len(args) == 3:
        pack(args[1], args[2], corrupt=True)
    elif len(args) == 2:
        pack(args[0], args[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/env python3
"""Makes zip archives at the edges of the format with two standard writers, Python's zipfile
and Info-ZIP's zip, for the package reader's tests.

  make_edge_zips.py ZIP_TOOL OUTPUT_DIR

Every archive holds entries "e/NNNNN.txt" (numbered from 0) whose content is their number's
five digits, so a reader can check each entry it finds. OUTPUT_DIR/edges.txt lists one
archive a line: file name, entry count, comment length.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

STAMP = (2020, 1, 1, 0, 0, 0)


def entry(number):
    return "e/%05d.txt" % number, b"%05d" % number


def python_archive(path, count, comment=b"", force_zip64=False):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        for number in range(count):
            name, data = entry(number)
            info = zipfile.ZipInfo(name, STAMP)
            if force_zip64:
                with archive.open(info, "w", force_zip64=True) as out:
                    out.write(data)
            else:
                archive.writestr(info, data)
        archive.comment = comment


def info_zip_archives(tool, work, archives):
    """archives: (path, count, extra options); the entries are made once as files."""
    largest = max(count for _, count, _ in archives)
    os.makedirs(os.path.join(work, "e"))
    for number in range(largest):
        name, data = entry(number)
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
    for path, count, options in archives:
        names = "".join(entry(number)[0] + "\n" for number in range(count))
        # -0 stored, -X no extra attributes, -@ names from standard input.
        subprocess.run([tool, "-q", "-0", "-X"] + options + ["-@", os.path.abspath(path)],
                       input=names.encode(), cwd=work, check=True)


def main(args):
    if len(args) != 2:
        sys.exit(__doc__)
    tool, output = args
    os.makedirs(output, exist_ok=True)
    listed = []

    def made(name, count, comment_length=0):
        listed.append("%s %d %d" % (name, count, comment_length))
        return os.path.join(output, name)

    for count in (65534, 65535, 65536, 70000):
        python_archive(made("python-%d.zip" % count, count), count)
    # The longest comment, and one that holds the end record's signature itself.
    longest = b"PK\x05\x06" + b"c" * 65531
    python_archive(made("python-comment-65535.zip", 3, len(longest)), 3, longest)
    python_archive(made("python-comment-1.zip", 3, 1), 3, b"c")
    python_archive(made("python-comment-65535-many.zip", 65535, len(longest)), 65535, longest)
    python_archive(made("python-zip64-entries.zip", 5), 5, force_zip64=True)

    work = tempfile.mkdtemp()
    try:
        info_zip_archives(tool, work, [
            (made("infozip-65535.zip", 65535), 65535, []),
            (made("infozip-70000.zip", 70000), 70000, []),
            (made("infozip-zip64.zip", 5), 5, ["-fz"]),
        ])
    finally:
        shutil.rmtree(work)
    with open(os.path.join(output, "edges.txt"), "w") as f:
        f.write("\n".join(listed) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])

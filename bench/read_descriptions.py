#!/usr/bin/env python3
"""Reads the FILE_ID.DIZ of every ZIP and ARC archive under a directory, in one
process: the yardstick for kobrix's analysis on a board that is mostly
archives. ZIPs are read with the standard zipfile module; ARCs by walking
their member headers (a stored member's bytes are taken as they are).

    bench/read_descriptions.py DIRECTORY

Prints how many archives were opened and how many description files read.
"""
import os
import struct
import sys
import zipfile

MEMBER = "FILE_ID.DIZ"


def arc_member(path, wanted):
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    while pos + 25 <= len(data) and data[pos] == 26 and data[pos + 1] != 0:
        method = data[pos + 1]
        name = data[pos + 2:pos + 15].split(b"\0", 1)[0].decode("latin-1")
        (packed,) = struct.unpack_from("<I", data, pos + 15)
        header = 25 if method == 1 else 29
        if name == wanted:
            return data[pos + header:pos + header + packed] if method in (1, 2) else None
        pos += header + packed
    return None


def main():
    opened = found = 0
    for directory, _, names in os.walk(sys.argv[1]):
        for name in names:
            extension = name.rsplit(".", 1)[-1].upper()
            path = os.path.join(directory, name)
            if extension == "ZIP":
                opened += 1
                try:
                    with zipfile.ZipFile(path) as archive:
                        archive.read(MEMBER)
                        found += 1
                except (KeyError, zipfile.BadZipFile, OSError):
                    pass
            elif extension == "ARC":
                opened += 1
                if arc_member(path, MEMBER) is not None:
                    found += 1
    print(f"{opened} archives opened, {found} description files read")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints the target and the working folder of a Windows shortcut (.lnk).

Usage: lnk.py FILE [CODEPAGE]   ->  two lines, "target=..." and "workdir=..."
Only the parts of the shell link format that name these are read. CODEPAGE is
the ANSI code page of the system that wrote the link (Python's name, latin-1
unless given): Wine writes the target only in it.
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 1, 2, 4, 8, 16
IS_UNICODE = 0x80


def main(path, codepage):
    data = open(path, "rb").read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        sys.exit(f"{path}: not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & HAS_ID_LIST:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header, _, _, base = struct.unpack_from("<IIIII", data, pos)
        if header >= 0x24:
            base_w = struct.unpack_from("<I", data, pos + 0x1C)[0]
            end = data.index(b"\0\0", pos + base_w)
            end += (end - pos - base_w) % 2
            target = data[pos + base_w:end].decode("utf-16-le")
        else:
            end = data.index(b"\0", pos + base)
            target = data[pos + base:end].decode(codepage)
        pos += size
    unicode = bool(flags & IS_UNICODE)
    strings = {}
    for name, bit in (("name", HAS_NAME), ("relative", HAS_RELATIVE_PATH),
                      ("workdir", HAS_WORKING_DIR)):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            width = 2 if unicode else 1
            raw = data[pos:pos + count * width]
            # The count may include the terminating NUL, as in the links Wine writes.
            strings[name] = raw.decode("utf-16-le" if unicode else codepage).rstrip("\0")
            pos += count * width
    print(f"target={target}")
    print(f"workdir={strings.get('workdir', '')}")


if __name__ == "__main__":
    default = "mbcs" if sys.platform == "win32" else "latin-1"
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else default)

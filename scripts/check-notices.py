#!/usr/bin/env python3
"""Fails when the About dialog's notices and the program disagree.

Every shared library the program loads by name has a row in the notices,
unless it is part of the C and C++ runtime or of the desktop's graphics and
window system; every library a row names is loaded; and every row's full
licence text lies in the "licences" folder beside the program.

Usage: check-notices.py PROGRAM NOTICES
"""
import os
import re
import subprocess
import sys

# Libraries the system itself provides to every program.
SYSTEM = {
    "ld-linux-x86-64", "libc", "libm", "libstdc++", "libgcc_s", "libdl", "libpthread",
    "librt", "libasan", "libubsan", "libGL", "libOpenGL", "libGLX", "libEGL", "libX11",
    "libX11-xcb", "libXext", "libxcb",
}


def needed(program):
    out = subprocess.run(["readelf", "-d", program], check=True, capture_output=True, text=True)
    names = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out.stdout)
    return {name.split(".so")[0] for name in names}


def rows(notices):
    with open(notices, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 5:
                yield None, line
                continue
            yield fields, line


def main():
    program, notices = sys.argv[1], sys.argv[2]
    loaded = needed(program)
    licences = os.path.join(os.path.dirname(os.path.abspath(program)), "licences")
    problems = []
    named = set()
    for fields, line in rows(notices):
        if fields is None:
            problems.append(f"row without five fields: {line!r}")
            continue
        name, _, _, package, libraries = fields
        if not os.path.isfile(os.path.join(licences, package + ".txt")):
            problems.append(f"{name}: no licence text {package}.txt beside the program")
        if libraries == "-":
            continue
        for library in libraries.split(","):
            named.add(library)
            if library not in loaded:
                problems.append(f"{name}: the program does not load {library}")
    for library in sorted(loaded - named - SYSTEM):
        problems.append(f"{library} is loaded but has no row in the notices")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

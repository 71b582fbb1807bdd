#!/usr/bin/env python3
"""Fails when a link in README.md or docs/*.md leads nowhere.

Checks every inline link and image, [text](target) and ![alt](target), that is
not a web address: the file must exist beside the page, and a #fragment must
name a heading of the page it points to, made into an anchor as the code
hosting's renderer makes it (lower case, punctuation dropped, blanks turned
into hyphens, a repeated heading numbered -1, -2, ...). Links inside code
spans and fenced blocks are text, not links.

usage: check-doc-links.py ROOT
"""
import functools
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"`[^`]*`")


def pages(root):
    found = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    if os.path.isdir(docs):
        found += sorted(
            os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md")
        )
    return [page for page in found if os.path.isfile(page)]


def prose_lines(path):
    """(line number, text) of the lines outside fenced blocks."""
    fenced = False
    with open(path, encoding="utf-8") as page:
        for number, line in enumerate(page, 1):
            if FENCE.match(line):
                fenced = not fenced
                continue
            if not fenced:
                yield number, line


def slug(title):
    title = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", title)  # a link keeps its text
    title = title.replace("`", "").strip().lower()
    title = "".join(c for c in title if c.isalnum() or c in " -_")
    return title.replace(" ", "-")


@functools.lru_cache(maxsize=None)
def anchors(path):
    seen = {}
    out = set()
    for _, line in prose_lines(path):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        count = seen.get(base, 0)
        seen[base] = count + 1
        out.add(base if count == 0 else f"{base}-{count}")
    return frozenset(out)


def problems(root):
    out = []
    for page in pages(root):
        shown = os.path.relpath(page, root)
        for number, line in prose_lines(page):
            for match in LINK.finditer(CODE_SPAN.sub("", line)):
                target = match.group(1)
                if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.IGNORECASE):
                    continue  # a web address or mail link
                path, _, fragment = target.partition("#")
                full = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not os.path.exists(full):
                    out.append(f"{shown}:{number}: {target}: no such file")
                    continue
                if fragment and full.endswith(".md") and fragment not in anchors(full):
                    out.append(f"{shown}:{number}: {target}: no heading makes #{fragment}")
    return out


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    found = problems(sys.argv[1])
    for line in found:
        print(line)
    checked = len(pages(sys.argv[1]))
    print(f"{checked} pages, {len(found)} broken links")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Feeds the doc-link check small trees and expects its verdicts."""
import os
import sys

from check_cases import run_cases

CHECK = sys.argv[1]

# Every tree has README.md and docs/page.md (headings "# The page", "## A/B Compare",
# "## Keys", "## Keys") and docs/picture.png. (file, text, whether the check must refuse it)
CASES = [
    ("README.md", "[Page](docs/page.md)", False),
    ("README.md", "[Page](docs/page.md#ab-compare)", False),
    ("README.md", "![Shot](docs/picture.png)", False),
    ("docs/page.md", "[Back](../README.md) and [here](#the-page)", False),
    ("docs/page.md", "[second](#keys-1)", False),
    ("docs/page.md", "[web](https://example.org/x#y) [mail](mailto:a@example.org)", False),
    ("docs/page.md", "`[not a link](nowhere.md)`", False),
    ("docs/page.md", "```\n[not a link](nowhere.md)\n```", False),
    ("README.md", "[Gone](docs/gone.md)", True),
    ("README.md", "![Shot](docs/missing.png)", True),
    ("README.md", "[Page](docs/page.md#a-b-compare)", True),
    ("docs/page.md", "[Back](README.md)", True),
    ("docs/page.md", "[here](#keys-2)", True),
    ("docs/other.md", "[Page](page.md#the-window)", True),
]

PAGE = "# The page\n\n## A/B Compare\n\n## Keys\n\n## Keys\n"


def build(root, case):
    path, text, refused = case
    os.makedirs(os.path.join(root, "docs"))
    files = {"README.md": "# Title\n", "docs/page.md": PAGE, "docs/picture.png": ""}
    files[path] = files.get(path, "") + "\n" + text + "\n"
    for name, content in files.items():
        with open(os.path.join(root, name), "w") as out:
            out.write(content)
    return f"{path} with {text!r}", refused


sys.exit(run_cases(CHECK, CASES, build))

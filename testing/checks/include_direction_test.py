#!/usr/bin/env python3
"""Feeds the include-direction check small trees and expects its verdicts."""
import os
import sys

from check_cases import run_cases

CHECK = sys.argv[1]

LIBRARIES = {
    "cores/text-core": "text",
    "cores/gui-toolkit": "gui",
    "engine/session": "model",
    "platform/worker": "worker",
    "app/shell": "app",
    "ui/wire": "wire",
}

# (file, included header, whether the check must refuse it)
CASES = [
    ("cores/text-core/src/a.cpp", "ondrel/text/ascii.hpp", False),
    ("cores/text-core/src/a.cpp", "ondrel/model/session.hpp", True),
    ("cores/text-core/tests/a_test.cpp", "ondrel/worker/worker.hpp", True),
    ("engine/session/src/a.cpp", "ondrel/text/ascii.hpp", False),
    ("engine/session/src/a.cpp", "ondrel/app/app.hpp", True),
    ("engine/session/src/a.cpp", "imgui.h", True),
    ("engine/session/include/ondrel/model/a.hpp", "SDL2/SDL.h", True),
    ("engine/session/src/a.cpp", "ondrel/gui/button.hpp", True),
    ("platform/worker/src/a.cpp", "ondrel/model/session.hpp", False),
    ("platform/worker/src/a.cpp", "ondrel/wire/view.hpp", True),
    ("app/shell/src/a.cpp", "ondrel/worker/worker.hpp", False),
    ("app/shell/src/a.cpp", "imgui.h", False),
    ("ui/wire/src/a.cpp", "ondrel/app/app.hpp", False),
    ("ui/wire/src/a.cpp", "ondrel/model/session.hpp", False),
    ("ui/wire/include/ondrel/wire/a.hpp", "ondrel/model/session.hpp", False),
    ("ui/wire/src/a.cpp", "ondrel/worker/worker.hpp", True),
    ("ui/wire/include/ondrel/wire/a.hpp", "ondrel/worker/worker.hpp", True),
    ("ui/wire/tests/shot_test.cpp", "ondrel/worker/worker.hpp", False),
    ("engine/session/tests/a_test.cpp", "ondrel/wire/view.hpp", True),
    ("ui/wire/src/a.cpp", "ondrel/gui/button.hpp", False),
    ("cores/text-core/src/a.cpp", "vector", False),
]


def build(root, case):
    path, included, refused = case
    for folder, name in LIBRARIES.items():
        os.makedirs(os.path.join(root, folder, "include", "ondrel", name))
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as source:
        source.write(f"#include <{included}>\n")
    return f"{path} including {included}", refused


sys.exit(run_cases(CHECK, CASES, build))

#!/usr/bin/env python3
"""Fails when an #include points against the direction of the layers.

Layers, lowest first: cores, engine, platform, app, ui. A file may include
headers of its own layer and of the layers below it, except that the views in
ui never include platform: they read the engine's public records and draw
through cores, and reach the program's state only through app. Their tests
may open a real window (platform's) to take screenshots. Nothing in cores
knows the product; nothing in engine includes the GUI toolkit, SDL or the UI
kit.
"""
import os
import re
import sys

LAYERS = ["cores", "engine", "platform", "app", "ui"]
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
# Headers of the GUI toolkit and the window system, by their include paths.
GUI_INCLUDE = re.compile(r"^(imgui|SDL2?/|SDL|GL/|backends/imgui)", re.IGNORECASE)
# Libraries in cores that draw: the engine stays clear of them.
GUI_LIBRARY = re.compile(r"(gui|ecomp|ui-kit|imgui)", re.IGNORECASE)
SOURCE = (".cpp", ".hpp", ".h", ".cc")


def header_owners(root):
    """Maps "ondrel/<name>" include directories to (layer, library folder)."""
    owners = {}
    for layer in LAYERS:
        base = os.path.join(root, layer)
        if not os.path.isdir(base):
            continue
        for dirpath, dirnames, _ in os.walk(base):
            dirnames[:] = [d for d in dirnames if d not in ("build", "tests", "src")]
            if os.path.basename(dirpath) == "include" and os.path.isdir(
                os.path.join(dirpath, "ondrel")
            ):
                library = os.path.relpath(os.path.dirname(dirpath), root)
                for name in os.listdir(os.path.join(dirpath, "ondrel")):
                    owners["ondrel/" + name] = (layer, library)
    return owners


def violations(root):
    owners = header_owners(root)
    found = []
    for layer in LAYERS:
        base = os.path.join(root, layer)
        if not os.path.isdir(base):
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = [d for d in dirnames if d != "build"]
            for filename in filenames:
                if not filename.endswith(SOURCE):
                    continue
                path = os.path.join(dirpath, filename)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        problem = judge(
                            layer, match.group(1), owners, is_test(os.path.relpath(path, root))
                        )
                        if problem:
                            where = os.path.relpath(path, root)
                            found.append(f"{where}:{number}: {match.group(1)}: {problem}")
    return found


def is_test(path):
    return "tests" in path.split(os.sep)


def judge(layer, included, owners, test=False):
    if layer == "engine" and GUI_INCLUDE.match(included):
        return "the engine does not include GUI or window-system headers"
    parts = included.split("/")
    if len(parts) < 2 or parts[0] != "ondrel":
        return None
    owner = owners.get("ondrel/" + parts[1])
    if owner is None:
        return None
    owner_layer, library = owner
    if layer == "engine" and owner_layer == "cores" and GUI_LIBRARY.search(library):
        return f"the engine does not include the UI kit ({library})"
    if LAYERS.index(owner_layer) > LAYERS.index(layer):
        return f"{layer} may not include {owner_layer} headers ({library})"
    if layer == "ui" and owner_layer == "platform" and not test:
        return f"ui does not include platform headers ({library})"
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = violations(os.path.abspath(root))
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} include(s) against the layer direction")
        return 1
    print("include direction: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks the include graph of the product code against the house's layers.

Each top folder is a layer; the code of a layer (its C and C++ files, not
its tests) includes only headers of its own layer or of layers below it,
and the operating system's layer takes nothing of the table engine but its
byte sources and sinks, while the engine itself touches no file or
standard stream (it reads and writes through byte_io.h). Headers that include each other in a circle are
reported too. Prints each breach and exits 1, or prints the share of the
code that each layer holds and exits 0.

    check_layers.py ROOT
"""
import os
import re
import sys

# Lower numbers are lower layers; one number may hold several folders that
# do not include each other.
LAYERS = {
    "runtime": 0,
    "text": 0,
    "solver": 1,
    "lib": 2,
    "table": 3,
    "plot": 3,
    "platform": 4,
    "console": 5,
    "cli": 5,
    "sql": 5,
    "web": 5,
}
# What a layer may take of a lower one, where it is less than all of it.
NARROW = {("platform", "table"): {"byte_io.h"}}
# What a layer's code never names: the table engine leaves files, standard
# streams and exit statuses to its users.
FORBIDDEN = {"table": re.compile(r"\b(FILE|stdin|stdout|stderr|fopen|kExit\w*)\b")}
TEST_FOLDERS = {"tests", "frame_tests", "bench"}
SUFFIXES = (".h", ".hpp", ".c", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def product_files(root):
    """(layer, path) of every C and C++ source and header of the layers'
    code (their tests left out)."""
    for layer in LAYERS:
        for dirpath, folders, names in os.walk(os.path.join(root, layer)):
            folders[:] = sorted(f for f in folders if f not in TEST_FOLDERS)
            for name in sorted(names):
                if name.endswith(SUFFIXES):
                    yield layer, os.path.join(dirpath, name)


def header_index(files):
    """Each header by the names an include may give it: its file name, and
    its path under an include/ folder (dorvel/dorvel.h)."""
    index = {}
    for layer, path in files:
        if not path.endswith((".h", ".hpp")):
            continue
        index.setdefault(os.path.basename(path), []).append((layer, path))
        parts = path.split(os.sep)
        if "include" in parts:
            under = "/".join(parts[parts.index("include") + 1 :])
            index.setdefault(under, []).append((layer, path))
    return index


def resolve(include, path, index):
    """The header an include names: beside the file first, then anywhere."""
    beside = os.path.normpath(os.path.join(os.path.dirname(path), include))
    for candidates in index.values():
        for layer, header in candidates:
            if header == beside:
                return layer, header
    found = index.get(include) or index.get(os.path.basename(include))
    return found[0] if found and len(found) == 1 else None


def breaches(files, index, root):
    graph = {}
    faults = []
    for layer, path in files:
        with open(path, encoding="utf-8") as source:
            text = source.read()
        includes = INCLUDE.findall(text)
        forbidden = FORBIDDEN.get(layer)
        if forbidden is not None:
            for number, line in enumerate(text.splitlines(), 1):
                if forbidden.search(line):
                    faults.append(f"{os.path.relpath(path, root)}:{number}: {layer}/ names "
                                  f"{forbidden.search(line).group(0)}")
        graph[path] = []
        for include in includes:
            target = resolve(include, path, index)
            if target is None:
                continue  # a system header, or one of a build's own
            target_layer, header = target
            graph[path].append(header)
            shown = os.path.relpath(path, root)
            if LAYERS[target_layer] > LAYERS[layer] or (
                target_layer != layer and LAYERS[target_layer] == LAYERS[layer]
            ):
                faults.append(f"{shown}: includes {include} of {target_layer}/, "
                              f"which is not below {layer}/")
            allowed = NARROW.get((layer, target_layer))
            if allowed is not None and os.path.basename(header) not in allowed:
                faults.append(f"{shown}: includes {include}; {layer}/ takes only "
                              f"{', '.join(sorted(allowed))} of {target_layer}/")
    faults += cycles(graph, root)
    return faults


def cycles(graph, root):
    """Circles of headers including each other."""
    found, state = [], {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in graph.get(node, []):
            if state.get(nxt) == "open":
                circle = trail[trail.index(nxt):] + [nxt]
                found.append("headers in a circle: " +
                             " -> ".join(os.path.relpath(p, root) for p in circle))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return found


def shares(files):
    lines = {}
    for layer, path in files:
        with open(path, encoding="utf-8") as source:
            lines[layer] = lines.get(layer, 0) + sum(1 for line in source if line.strip())
    total = sum(lines.values())
    return total, {layer: count / total for layer, count in lines.items()}


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    files = list(product_files(root))
    faults = breaches(files, header_index(files), root)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    total, share = shares(files)
    print(f"include layers hold; {total} non-blank lines of product code:")
    for layer in sorted(share, key=lambda l: (LAYERS[l], l)):
        print(f"  {layer + '/':10} {share[layer]:6.1%}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

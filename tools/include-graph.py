#!/usr/bin/env python3
"""Prints the include graph between the source folders and fails on a cycle or a forbidden edge.

    tools/include-graph.py                  the graph, its cycles and the edges no layer allows
    tools/include-graph.py --layers FILE    also checks every edge against the libraries' declared
                                            dependencies (the file the CMake build writes)
    tools/include-graph.py --dot            the graph in Graphviz form

A folder is a unit: engine/<name>, game/<name>, or one of the top-level folders (app, tools,
server, tests, bench, fuzz). Exit status 0 when the graph is clean, 1 otherwise.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCANNED = ["engine", "game", "app", "tools", "server", "tests", "bench", "fuzz"]
NESTED = {"engine", "game"}  # folders whose subfolders are units of their own
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)

# What no declaration may allow: the engine knows nothing of the game, and nothing shipped reaches
# into the programs, tests or benchmarks.
PROGRAMS = {"app", "tests", "bench", "fuzz"}


def unit_of(path):
    """The folder unit of a repository-relative path, or None when it is outside the scan."""
    parts = path.split("/")
    if parts[0] not in SCANNED:
        return None
    if parts[0] in NESTED:
        # engine/platform/sdl/X.cpp belongs to engine/platform: a platform backend is part of it.
        return "/".join(parts[:2]) if len(parts) > 2 else None
    return parts[0]


def scan(root):
    """Edges between units: {(from, to): [files that include across]}."""
    edges = defaultdict(list)
    units = set()
    for top in SCANNED:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if d not in ("fixtures", "build"))
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                source = unit_of(rel)
                if source is None:
                    continue
                units.add(source)
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    target = unit_of(included)
                    if target is None or target == source:
                        continue
                    if not os.path.exists(os.path.join(root, included)):
                        continue  # a generated or system header that happens to share a name
                    edges[(source, target)].append(rel)
    return units, edges


def cycles(units, edges):
    """Strongly connected components of more than one unit (Tarjan)."""
    graph = defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(units | {b for _, b in edges}):
        if v not in index:
            visit(v)
    return found


def always_forbidden(a, b):
    if a.startswith("engine/") and b.startswith("game/"):
        return "the engine knows nothing of the game"
    if b in PROGRAMS and a != b and not (a in ("bench", "fuzz") and b == "tests"):
        return "only programs may reach into " + b
    return None


def read_layers(path):
    """Declared dependencies: one line per unit, 'unit: public deps | private deps'."""
    declared = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            unit, _, deps = line.partition(":")
            public, _, private = deps.partition("|")
            declared[unit.strip()] = (set(public.split()), set(private.split()))
    return declared


def allowed(declared, start):
    """What a unit may include: what it names, and what those publish, transitively."""
    public, private = declared.get(start, (set(), set()))
    seen, todo = set(public | private), list(public | private)
    while todo:
        for dep in declared.get(todo.pop(), (set(), set()))[0]:
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=ROOT)
    parser.add_argument("--layers", help="declared dependencies written by the build")
    parser.add_argument("--dot", action="store_true")
    parser.add_argument("--quiet", action="store_true", help="print only the faults")
    parser.add_argument("--only", help="comma-separated top folders whose includes are checked")
    args = parser.parse_args()

    units, edges = scan(args.root)
    if args.only:
        tops = tuple(t.strip() + "/" for t in args.only.split(","))
        units = {u for u in units if (u + "/").startswith(tops)}
        edges = {k: v for k, v in edges.items() if (k[0] + "/").startswith(tops)}
    if args.quiet:
        pass
    elif args.dot:
        print("digraph includes {")
        for (a, b), files in sorted(edges.items()):
            print(f'  "{a}" -> "{b}" [label="{len(files)}"];')
        print("}")
    else:
        for (a, b), files in sorted(edges.items()):
            print(f"{a} -> {b} ({len(files)})")

    faults = []
    for component in cycles(units, edges):
        faults.append("cycle: " + " <-> ".join(component))
        for (a, b), files in sorted(edges.items()):
            if a in component and b in component:
                faults.append(f"  {a} -> {b}: {', '.join(sorted(set(files))[:4])}")

    for (a, b), files in sorted(edges.items()):
        why = always_forbidden(a, b)
        if why:
            faults.append(f"forbidden: {a} -> {b} ({why}): {', '.join(sorted(set(files))[:4])}")

    if args.layers:
        declared = read_layers(args.layers)
        for (a, b), files in sorted(edges.items()):
            if a not in declared:
                continue  # a program of its own, not a layer library
            if b not in allowed(declared, a):
                faults.append(f"undeclared: {a} -> {b} (add it to {a}'s dependencies or move the "
                              f"code): {', '.join(sorted(set(files))[:4])}")
        for unit in sorted(units):
            if (unit.startswith("engine/") or unit.startswith("game/")) and unit not in declared:
                faults.append(f"no library: {unit} is not declared as a layer")

    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} fault line(s) in the include graph", file=sys.stderr)
        return 1
    if not args.quiet:
        print(f"{len(units)} folders, {len(edges)} edges, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Finds circles in the include graph of the home screen's sources.

Every header of the folder is a unit; a .cpp file belongs to the unit of the
header with its name (file_ops.cpp to file_ops), so that a source including a
header whose own source includes the first one's header is a circle too. Only
includes of the folder's own files ("name.h" beside them) are edges: the device
layer and the resources lie below the home screen.

Usage: include_circles.py FOLDER   exit 0 when there is no circle, 1 (and every
                                   circle named) when there is one.
       include_circles.py --check  makes small trees of its own and checks that
                                   circles are found and a clean tree passes.
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def include_graph(folder):
    """The units of folder and, for each, the set of units it includes."""
    files = [f for f in os.listdir(folder) if f.endswith((".h", ".cpp"))]
    units = {os.path.splitext(f)[0] for f in files}
    graph = {unit: set() for unit in units}
    for name in files:
        unit = os.path.splitext(name)[0]
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for included in INCLUDE.findall(text):
            if "/" in included or not included.endswith(".h"):
                continue
            target = os.path.splitext(included)[0]
            if target in units and target != unit:
                graph[unit].add(target)
    return graph


def circles(graph):
    """The strongly connected parts of graph with more than one unit (Tarjan),
    each as a sorted list of units, and one circle through each as a path."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    parts = []
    counter = [0]

    def visit(unit):
        # Iterative, so that no include depth reaches Python's recursion limit.
        work = [(unit, iter(sorted(graph[unit])))]
        index[unit] = low[unit] = counter[0]
        counter[0] += 1
        stack.append(unit)
        on_stack.add(unit)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == node:
                        break
                if len(part) > 1:
                    parts.append(sorted(part))

    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return [(part, one_circle(graph, part)) for part in sorted(parts)]


def one_circle(graph, part):
    """A shortest way from the part's first unit back to itself within part."""
    members = set(part)
    start = part[0]
    came_from = {start: None}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for nxt in sorted(graph[node]):
                if nxt not in members:
                    continue
                if nxt == start:
                    way = [node]
                    while came_from[way[-1]] is not None:
                        way.append(came_from[way[-1]])
                    return list(reversed(way)) + [start]
                if nxt not in came_from:
                    came_from[nxt] = node
                    following.append(nxt)
        frontier = following
    return part


def report(folder):
    found = circles(include_graph(folder))
    for part, way in found:
        print("include circle among %s: %s" % (", ".join(part), " -> ".join(way)))
    return found


def write_tree(folder, files):
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(text)


def self_check():
    cases = [
        # (name, files, the parts expected)
        ("clean", {"a.h": '#include "b.h"\n', "a.cpp": '#include "a.h"\n#include "b.h"\n',
                   "b.h": '#include <windows.h>\n', "b.cpp": '#include "b.h"\n#include "device.h"\n'}, []),
        ("headers", {"a.h": '#include "b.h"\n', "b.h": '#include "a.h"\n'}, [["a", "b"]]),
        # a.cpp -> b.h and b.cpp -> a.h: a circle of units though no header
        # includes another.
        ("sources", {"a.h": "", "a.cpp": '#include "a.h"\n#include "b.h"\n',
                     "b.h": "", "b.cpp": '#include "b.h"\n#include "a.h"\n'}, [["a", "b"]]),
        ("three", {"a.h": "", "a.cpp": '#include "b.h"\n', "b.h": '#include "c.h"\n',
                   "c.cpp": '  #  include "a.h"\n', "c.h": "", "d.h": '#include "a.h"\n'}, [["a", "b", "c"]]),
        # Includes outside the folder are no edges.
        ("outside", {"a.h": '#include "../x/b.h"\n', "a.cpp": '#include "resource.h"\n',
                     "b.h": '#include "a.h"\n'}, []),
    ]
    failed = 0
    for name, files, expected in cases:
        with tempfile.TemporaryDirectory() as folder:
            write_tree(folder, files)
            got = [part for part, _ in circles(include_graph(folder))]
        if got != expected:
            print("check %s: expected %s, found %s" % (name, expected, got))
            failed += 1
    return failed == 0


def main(arguments):
    if arguments == ["--check"]:
        return 0 if self_check() else 1
    if len(arguments) != 1 or not os.path.isdir(arguments[0]):
        print("usage: include_circles.py FOLDER | --check", file=sys.stderr)
        return 2
    # The finder is checked on trees of its own first: a finder that found
    # nothing anywhere would pass any folder.
    if not self_check():
        return 1
    return 1 if report(arguments[0]) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""No two files of src/ depend on each other, however far round: the files a file
includes never include it back (a header and its source counted as one file), and the
objects that call a function never define one the other calls back (the symbols each
object of the libraries leaves undefined, nm -u, against those another defines). A call
through a virtual function of an interface a lower file owns (the host seam,
platform/host.h) is no dependency and shows in neither.

Usage: file_circles_test.py SRC_FOLDER LIBRARY ...
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def include_graph(src):
    """Each file (path under src without its extension) and the files it includes."""
    edges = {}
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            unit = os.path.splitext(os.path.relpath(path, src))[0]
            targets = edges.setdefault(unit, {})
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    if "/" not in included:
                        included = os.path.join(os.path.dirname(unit), included)
                    target = os.path.splitext(os.path.normpath(included))[0]
                    if target != unit:
                        targets.setdefault(target, f"{os.path.relpath(path, src)}:{number}")
    return edges


def object_graph(libraries):
    """Each object (library(member)) and the objects defining what it leaves undefined."""
    defined = {}
    undefined = {}
    for library in libraries:
        listing = subprocess.run(["nm", "-A", library], capture_output=True, text=True,
                                 check=True).stdout
        base = os.path.basename(library)
        for line in listing.splitlines():
            where, _, rest = line.rpartition(":")
            member = where.rpartition(":")[2]
            fields = rest.split()
            unit = f"{base}({member})"
            if len(fields) == 2 and fields[0] == "U":
                undefined.setdefault(unit, set()).add(fields[1])
            elif len(fields) == 3 and fields[1] in "TDBR":
                defined.setdefault(fields[2], unit)
    edges = {}
    for unit, symbols in undefined.items():
        targets = edges.setdefault(unit, {})
        for symbol in sorted(symbols):
            owner = defined.get(symbol)
            if owner is not None and owner != unit:
                targets.setdefault(owner, symbol)
    return edges


def circles(edges):
    """The strongly connected sets of more than one node (Tarjan's algorithm, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges.get(successor, {})))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                if len(members) > 1:
                    found.append(sorted(members))
    return found


def demangled(symbol):
    return subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip()


def report(kind, edges, describe):
    failures = 0
    for members in circles(edges):
        failures += 1
        print(f"FAIL: {kind} circle: {', '.join(members)}")
        for a in members:
            for b, why in sorted(edges.get(a, {}).items()):
                if b in members:
                    print(f"  {a} -> {b}: {describe(why)}")
    return failures


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[-1])
        return 2
    src, libraries = sys.argv[1], sys.argv[2:]
    includes = include_graph(src)
    objects = object_graph(libraries)
    if not includes or not any(objects.values()):
        print(f"FAIL: no include under {src} or no call between the objects of {libraries}")
        return 1
    failures = report("include", includes, lambda where: f"included at {where}")
    failures += report("call", objects, lambda symbol: f"calls {demangled(symbol)}")
    if failures:
        print(f"{failures} circle(s) of files that depend on each other")
        return 1
    calls = sum(len(targets) for targets in objects.values())
    print(f"file circles: none among {len(includes)} files ({calls} calls between "
          f"{len(objects)} objects)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that the product's includes point one way, from the programs down to the OS.

Folders, from the bottom up: term/ (the pure terminal code), platform/ (the OS), common/
(the round's files, read and written through platform/), league/ (the rounds shared by
several boards), dropfiles/ (the drop-file formats), lintel/ (the door toolkit), raffle/
(the door). A file may include its own
folder and the folders below it, never one above. drawdesk/ and tools/ stand beside the
door: they may include term/, platform/, common/, league/ and dropfiles/, never lintel/ or raffle/,
and nothing includes them.

  scripts/check-includes.py              checks the checkout it sits in
  scripts/check-includes.py DIR          checks the tree at DIR
  scripts/check-includes.py --loops      also lists the loops of modules inside the product
                                         (a module is a header and the sources that
                                         implement it); they do not fail

Prints each include that breaks the order and exits 1; prints one line and exits 0 when
there is none.
"""
import pathlib
import re
import sys

LEVELS = {"term": 0, "platform": 1, "common": 2, "league": 3, "dropfiles": 4, "lintel": 5, "raffle": 6}
# Programs beside the door: they may use every folder but these.
BESIDE = {"drawdesk": {"lintel", "raffle"}, "tools": {"lintel", "raffle"}}
FOLDERS = list(LEVELS) + list(BESIDE)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def includes(path):
    """(line number, included path) for each quoted include of `path`."""
    found = []
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            found.append((number, m.group(1)))
    return found


def folder_rule(folder, target):
    """Why `folder` may not include from folder `target`, or None when it may."""
    if target == folder or target not in FOLDERS:
        return None
    if folder in BESIDE:
        return f"{folder}/ never includes {target}/" if target in BESIDE[folder] or target in BESIDE else None
    if target in BESIDE:
        return f"{folder}/ never includes {target}/"
    if LEVELS[target] > LEVELS[folder]:
        return f"{folder}/ sits below {target}/"
    return None


def module_of(root, path, own_headers):
    """The module a file belongs to: a header is its own; a source file that of the header
    it implements: the one of its name (x.cc, x_posix.cc for x.h), else the header it
    includes first, as a source file includes its own; a program's entry is its own."""
    rel = path.relative_to(root)
    if path.suffix == ".h" or path.name == "main.cc":
        return str(rel.with_suffix(""))
    stem = path.stem
    for header in own_headers:
        name = pathlib.PurePosixPath(header).stem
        if stem == name or stem.startswith(name + "_"):
            return header[: -len(".h")]
    if own_headers:
        return own_headers[0][: -len(".h")]
    return str(rel.with_suffix(""))


def cycles(graph):
    """The strongly connected parts of `graph` that hold more than one module."""
    index, low, stack, on_stack, parts = {}, {}, [], set(), []
    counter = [0]

    def visit(start):
        # Tarjan's algorithm, iterative so that a long chain cannot overflow the stack.
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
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
                part = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.add(member)
                    if member == node:
                        break
                if len(part) > 1:
                    parts.append(part)

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return parts


def check(root):
    problems = []
    graph = {}
    where = {}  # (module, module) -> the first include that makes the edge
    for folder in FOLDERS:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(list(base.rglob("*.h")) + list(base.rglob("*.cc"))):
            found = includes(path)
            own = [inc for _, inc in found if inc.startswith(folder + "/") and inc.endswith(".h")]
            module = module_of(root, path, own)
            graph.setdefault(module, set())
            for number, inc in found:
                target_folder = inc.split("/", 1)[0] if "/" in inc else None
                why = folder_rule(folder, target_folder)
                if why:
                    problems.append(f"{path.relative_to(root)}:{number}: includes {inc}: {why}")
                if target_folder in FOLDERS and inc.endswith(".h"):
                    target = inc[: -len(".h")]
                    if target != module:
                        graph[module].add(target)
                        where.setdefault((module, target), f"{path.relative_to(root)}:{number}: includes {inc}")
    loops = []
    for part in cycles(graph):
        names = ", ".join(sorted(part))
        edges = [text for (a, b), text in sorted(where.items()) if a in part and b in part]
        loops.append(f"a loop of {len(part)} modules ({names}) through {len(edges)} includes:\n  " + "\n  ".join(edges))
    return problems, loops


def main(argv):
    args = [a for a in argv[1:] if a != "--loops"]
    root = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parent.parent).resolve()
    problems, loops = check(root)
    if "--loops" in argv[1:]:
        for loop in loops:
            print(loop)
    for p in problems:
        print(p)
    if problems:
        print(f"check-includes: {len(problems)} include(s) against the layering")
        return 1
    print("check-includes: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

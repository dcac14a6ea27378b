#!/usr/bin/env python3
"""Checks that the product's includes point one way, from the programs down to the OS.

Folders, from the bottom up: term/ (the pure terminal code), platform/ (the OS), common/
(the round's files, read and written through platform/), league/ (the rounds shared by
several boards), dropfiles/ (the drop-file formats), lintel/ (the door toolkit), raffle/
(the door). A file may include its own
folder and the folders below it, never one above. drawdesk/ and tools/ stand beside the
door: they may include term/, platform/, common/, league/ and dropfiles/, never lintel/ or raffle/,
and nothing includes them.

lintel/ is in rooms, one subfolder each, from the bottom up: state/ (the door's one state
object), errors/ (the toolkit's errors, the trap and the error screens), output/ (what the
caller and the sysop see), lifecycle/ (start-up, the line watch, the exit), input/ (the
answer and the prompts), sysop/ (the sysop's keys, chat and shell). A room includes its own
and the rooms below it; every file of lintel/ sits in one of them, and no loop of modules is
left inside lintel/.

  scripts/check-includes.py              checks the checkout it sits in
  scripts/check-includes.py DIR          checks the tree at DIR
  scripts/check-includes.py --loops      also lists the loops of modules inside the product
                                         (a module is a header and the sources that
                                         implement it); outside lintel/ they do not fail

Prints each include that breaks the order (and each loop inside lintel/) and exits 1;
prints one line and exits 0 when there is none.
"""
import pathlib
import re
import sys

LEVELS = {"term": 0, "platform": 1, "common": 2, "league": 3, "dropfiles": 4, "lintel": 5, "raffle": 6}
# Programs beside the door: they may use every folder but these.
BESIDE = {"drawdesk": {"lintel", "raffle"}, "tools": {"lintel", "raffle"}}
FOLDERS = list(LEVELS) + list(BESIDE)
# The folders in rooms, each room's list from the bottom up.
ROOMS = {"lintel": ["state", "errors", "output", "lifecycle", "input", "sysop"]}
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


def room_of(folder, rel_parts):
    """The room of a file of `folder` (its path's parts below the folder), or None when it
    sits in no room."""
    return rel_parts[0] if len(rel_parts) > 1 else None


def room_problem(folder, rel):
    """Why the file `rel` of a folder in rooms sits in none of them, or None."""
    parts = pathlib.PurePosixPath(rel).parts[1:]
    room = room_of(folder, parts)
    rooms = ROOMS[folder]
    if room is None:
        return f"{rel}: sits in no room of {folder}/ ({', '.join(rooms)})"
    if room not in rooms:
        return f"{rel}: {room}/ is no room of {folder}/ ({', '.join(rooms)})"
    return None


def room_rule(folder, rel, inc):
    """Why `rel` (a file of `folder`) may not include `inc` of the same folder, or None."""
    rooms = ROOMS[folder]
    here = room_of(folder, pathlib.PurePosixPath(rel).parts[1:])
    there = room_of(folder, pathlib.PurePosixPath(inc).parts[1:])
    if here not in rooms or there not in rooms:
        return None  # told once, at the file that sits in no room
    if rooms.index(there) > rooms.index(here):
        return f"{folder}/{here}/ sits below {folder}/{there}/"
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
            rel = str(path.relative_to(root))
            if folder in ROOMS:
                why = room_problem(folder, rel)
                if why:
                    problems.append(why)
            own = [inc for _, inc in found if inc.startswith(folder + "/") and inc.endswith(".h")]
            module = module_of(root, path, own)
            graph.setdefault(module, set())
            for number, inc in found:
                target_folder = inc.split("/", 1)[0] if "/" in inc else None
                why = folder_rule(folder, target_folder)
                if not why and folder in ROOMS and target_folder == folder:
                    why = room_rule(folder, rel, inc)
                if why:
                    problems.append(f"{path.relative_to(root)}:{number}: includes {inc}: {why}")
                if target_folder in FOLDERS and inc.endswith(".h"):
                    target = inc[: -len(".h")]
                    if target != module:
                        graph[module].add(target)
                        where.setdefault((module, target), f"{path.relative_to(root)}:{number}: includes {inc}")
    loops, roomed_loops = [], []
    for part in cycles(graph):
        names = ", ".join(sorted(part))
        edges = [text for (a, b), text in sorted(where.items()) if a in part and b in part]
        text = f"a loop of {len(part)} modules ({names}) through {len(edges)} includes:\n  " + "\n  ".join(edges)
        loops.append(text)
        if any(module.split("/", 1)[0] in ROOMS for module in part):
            roomed_loops.append(text)
    return problems, loops, roomed_loops


def main(argv):
    args = [a for a in argv[1:] if a != "--loops"]
    root = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parent.parent).resolve()
    problems, loops, roomed_loops = check(root)
    if "--loops" in argv[1:]:
        for loop in loops:
            print(loop)
    else:
        for loop in roomed_loops:
            print(loop)
    for p in problems:
        print(p)
    if problems or roomed_loops:
        if problems:
            print(f"check-includes: {len(problems)} include(s) against the layering")
        if roomed_loops:
            print(f"check-includes: {len(roomed_loops)} loop(s) of modules inside " +
                  ", ".join(f"{folder}/" for folder in ROOMS))
        return 1
    print("check-includes: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

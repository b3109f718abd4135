#!/usr/bin/env python3
"""Checks that every #include "..." under src/ points down the floors of docs/ARCHITECTURE.md.

  1  core                        data model and services without widgets
  2  widgetkit                   the widgets every window shares, and the interfaces between windows
  3  packages query sqleditor output dialogs
       <subsystem>/              its GUI-free code: core and its own folder only
       <subsystem>/widgets/      core, widgetkit, any subsystem's GUI-free code, its own widgets
  4  app                         everything below (app/ itself GUI-free, app/widgets/)
  5  main (everything below), cli (core and the subsystems' GUI-free code)

GUI-free code never includes widgets. A subsystem never includes another subsystem's widgets;
they reach each other through interfaces on a lower floor. Prints every include that breaks the
rule and exits 1.
  --graph   prints include counts between the folders instead (nothing fails).
"""
import collections
import pathlib
import re
import sys

SUBSYSTEMS = {"packages", "query", "sqleditor", "output", "dialogs"}
FOLDERS = {"core": 1, "widgetkit": 2, "app": 4, "main": 5, "cli": 5} | {s: 3 for s in SUBSYSTEMS}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit(path):
    """(folder, has_widgets) of a path below src/, or None outside the plan."""
    parts = pathlib.PurePosixPath(path).parts
    if len(parts) < 2 or parts[0] not in FOLDERS:
        return None
    folder = parts[0]
    in_widgets = len(parts) > 2 and parts[1] == "widgets"
    if in_widgets and folder not in SUBSYSTEMS | {"app"}:
        return None  # core holds no widgets; the kit and main are nothing else
    return folder, in_widgets or folder in ("widgetkit", "main")


def allowed(source, target):
    (sf, sw), (tf, tw) = source, target
    if tw and not sw:
        return False  # GUI-free code never reaches a widget
    if sf == tf or tf == "core":
        return True
    if sf in ("main", "app"):
        return FOLDERS[tf] < FOLDERS[sf]
    if sf == "cli":
        return tf in SUBSYSTEMS
    if sf in SUBSYSTEMS and sw:
        return tf == "widgetkit" or (tf in SUBSYSTEMS and not tw)
    return False


def includes(src):
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                yield file.relative_to(src).as_posix(), number, match.group(1)


def name(u):
    return u[0] + ("/widgets" if u[1] and u[0] in SUBSYSTEMS else "")


def main():
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    graph = "--graph" in sys.argv[1:]
    counts = collections.Counter()
    directions = collections.Counter()
    problems = []
    for file, number, target in includes(src):
        if not (src / target).is_file():
            continue  # generated or third-party
        source_unit, target_unit = unit(file), unit(target)
        where = f"src/{file}:{number}"
        if source_unit is None or target_unit is None:
            problems.append(f"{where}: {file if source_unit is None else target} "
                            "lies in a folder that has no floor")
            continue
        ok = allowed(source_unit, target_unit)
        counts[(name(source_unit), name(target_unit), ok)] += 1
        if not ok:
            direction = "up" if FOLDERS[target_unit[0]] > FOLDERS[source_unit[0]] or (
                not source_unit[1] and target_unit[1]) else "sideways"
            directions[direction] += 1
            problems.append(f'{where}: includes "{target}" ({direction}: '
                            f"{name(source_unit)} may not use {name(target_unit)})")
    if graph:
        total = sum(counts.values())
        across = sum(n for (s, t, _), n in counts.items() if s != t)
        bad = sum(n for (_, _, ok), n in counts.items() if not ok)
        for (s, t, ok), n in sorted(counts.items()):
            if s != t:
                print(f"{n:5}  {s:18} -> {t:18} {'' if ok else 'NOT ALLOWED'}")
        print(f"{total} include lines, {across} between folders, {bad} not allowed "
              f"({directions['up']} up, {directions['sideways']} sideways)")
        return 0
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-floors: {len(problems)} include(s) break the floor plan "
              "(docs/ARCHITECTURE.md)", file=sys.stderr)
        return 1
    print("check-floors: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())

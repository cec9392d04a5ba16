#!/usr/bin/env python3
"""Fails on an include that runs upward between the source folders.

The order, lowest first: platform (the engine layer) -> the game folders -> files -> content ->
render -> host -> apps. A file may include from its own folder, from folders of its own rank (the
game folders among themselves) and from lower ones, never from higher ones."""
import pathlib
import re
import sys

GAME = ["kinematics", "player", "solids", "level", "combat", "enemies", "presentation"]
RANK = {"platform": 0, **{g: 1 for g in GAME}, "files": 2, "content": 3, "render": 4, "host": 5, "apps": 6}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z]+)/')


def folder_of(path: pathlib.Path, root: pathlib.Path) -> str | None:
    parts = path.relative_to(root).parts
    if parts[0] == "apps":
        return "apps"
    if parts[0] == "src" and len(parts) > 2:
        return parts[1]
    return None


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = []
    for path in sorted(list((root / "src").rglob("*")) + list((root / "apps").rglob("*"))):
        if path.suffix not in (".h", ".hpp", ".cpp", ".cc") or not path.is_file():
            continue
        own = folder_of(path, root)
        if own not in RANK:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) not in RANK:
                continue
            if RANK[m.group(1)] > RANK[own]:
                problems.append(f"{path.relative_to(root)}:{number}: {own} includes {m.group(1)}/ (above it)")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} upward includes (order: platform, game, files, content, render, host, apps)")
        return 1
    print("layers: no upward include")
    return 0


if __name__ == "__main__":
    sys.exit(main())

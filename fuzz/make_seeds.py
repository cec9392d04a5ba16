#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets into OUT/<target>/ from the repository's maps.

Each Tiled map under tests/content/data, tests/levels/data and levels/ becomes a file bundle (see
FileBundle.h) for the map and level targets: the map first, then every tileset, template, object
types and animation file it reaches through its references; for the map target a second seed adds
the folder's project file when there is one. Animation files (JSON with "animators") seed the
animation target, input scripts (*.txt) the input-script target, and fuzz/seeds/<target>/ holds
hand-written seeds for each.

    fuzz/make_seeds.py OUT
"""
import pathlib
import re
import shutil
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
MAP_FOLDERS = [ROOT / "tests/content/data", ROOT / "tests/levels/data", ROOT / "levels"]
REFERENCE = re.compile(r'(?:source|template|objectTypesFile)"?\s*[=:]\s*"([^"]+)"')
# The animation file a map names in its property "animations" (TMX attributes or TMJ members).
ANIMATIONS = re.compile(r'"?name"?\s*[=:]\s*"animations"[^>}]*?"?value"?\s*[=:]\s*"([^"]+)"')
TARGETS = ("map", "level", "input_script", "animation")
TEXT_SUFFIXES = {".tmx", ".tmj", ".tsx", ".tsj", ".tx", ".tj", ".xml", ".json", ".tiled-project"}


def reachable(root, first):
    """Root-relative paths of the text files `first` reaches, `first` first."""
    order, todo = [], [first]
    while todo:
        path = todo.pop(0)
        if path in order:
            continue
        file = root / path
        if not file.is_file() or file.suffix not in TEXT_SUFFIXES:
            continue
        order.append(path)
        text = file.read_text(errors="replace")
        for ref in REFERENCE.findall(text) + ANIMATIONS.findall(text):
            ref = ref.replace("\\/", "/")  # JSON may escape slashes
            target = (file.parent / ref).resolve()
            try:
                todo.append(target.relative_to(root.resolve()).as_posix())
            except ValueError:
                pass
    return order


def bundle(root, paths):
    parts = []
    for p in paths:
        parts.append("--- " + p + "\n" + (root / p).read_text(errors="replace"))
    return "\n".join(parts)


def write(out, name, text):
    out.mkdir(parents=True, exist_ok=True)
    (out / name).write_text(text)


def main():
    out = pathlib.Path(sys.argv[1])
    for target in TARGETS:
        shutil.rmtree(out / target, ignore_errors=True)
        (out / target).mkdir(parents=True)
    for root in MAP_FOLDERS:
        if not root.is_dir():
            continue
        tag = root.relative_to(ROOT).as_posix().replace("/", "_")
        projects = sorted(p.relative_to(root).as_posix() for p in root.rglob("*.tiled-project"))
        for map_file in sorted(list(root.rglob("*.tmx")) + list(root.rglob("*.tmj"))):
            rel = map_file.relative_to(root).as_posix()
            paths = reachable(root, rel)
            seed = tag + "_" + rel.replace("/", "_")
            write(out / "map", seed, bundle(root, paths))
            write(out / "level", seed, bundle(root, paths))
            for project in projects:
                # The fuzzer loads a project named exactly "project.tiled-project".
                extra = [p for p in reachable(root, project) if p != project]
                text = bundle(root, paths + extra) + "\n--- project.tiled-project\n" + (root / project).read_text()
                write(out / "map", seed + "+project", text)
        for anim in sorted(root.rglob("*.json")):
            if "anim" in anim.name or '"animators"' in anim.read_text(errors="replace"):
                shutil.copy(anim, out / "animation" / (tag + "_" + anim.relative_to(root).as_posix().replace("/", "_")))
        for script in sorted(root.rglob("*.txt")):
            shutil.copy(script, out / "input_script" / (tag + "_" + script.name))
    for committed in sorted((ROOT / "fuzz/seeds").glob("*/*")):
        (out / committed.parent.name).mkdir(parents=True, exist_ok=True)
        shutil.copy(committed, out / committed.parent.name / committed.name)
    for target in TARGETS:
        print(f"{target}: {len(list((out / target).iterdir()))} seeds")


if __name__ == "__main__":
    main()

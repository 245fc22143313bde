#!/usr/bin/env python3
"""Lists the component names that content uses whose class a search of src cannot find.

A component is named in content by the key of a "components" object, less its "#label"; a dotted name by its last part,
the class's own name. Each must stand in some file under src as a whole word. Prints how many names content uses, and
each one that no source file holds; fails when there is any.
"""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def content_names():
    names = set()

    def walk(value):
        if isinstance(value, dict):
            for key, inner in value.items():
                if key == "components" and isinstance(inner, dict):
                    names.update(name.split("#")[0] for name in inner)
                walk(inner)
        elif isinstance(value, list):
            for inner in value:
                walk(inner)

    for path in sorted((ROOT / "content").rglob("*")):
        if not path.is_file():
            continue
        try:
            text = path.read_text(encoding="utf-8")
        except UnicodeDecodeError:
            continue
        try:
            walk(json.loads(re.sub(r"^\s*//.*$", "", text, flags=re.M)))  # content allows whole-line comments
        except json.JSONDecodeError:
            continue
    return names


def main():
    words = set()
    for path in (ROOT / "src").rglob("*"):
        if path.is_file():
            words.update(re.findall(r"\w+", path.read_text(encoding="utf-8", errors="replace")))
    names = content_names()
    missing = sorted(name for name in names if name.rsplit(".", 1)[-1] not in words)
    print(f"{len(names)} component names in content, {len(missing)} whose class no file of src names")
    for name in missing:
        print(f"  {name}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())

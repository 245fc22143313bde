#!/usr/bin/env python3
"""Checks that a library includes only those before it, and that no header of ours includes a third party's."""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ORDER = re.search(r"set\(ISLAND_LIBRARIES ([^)]+)\)", (ROOT / "CMakeLists.txt").read_text()).group(1).split()
STRANGERS = {("fight", "tarnwick")}
THIRD_PARTY = re.compile(
    r"(asio|box2d|CLI|curl|fmt|freetype|GLES3|google|nlohmann|openssl|polyclipping|recastnavigation|SDL2|spdlog|unicode)/"
    r"|(asio\.hpp|ft2build\.h|SDL\w*\.h|simdjson\.h|sqlite3\.h|zip\.h)$"
)
INCLUDE = re.compile(r'\s*#\s*include\s*(["<])([^">]+)')


def is_private(header):
    """A header that only its own module's sources may include says so in its first comment."""
    return "Private to" in "".join(header.read_text().splitlines()[:6])


def fault(path, library, quote, included):
    if quote == "<":
        if path.suffix == ".h" and THIRD_PARTY.match(included) and not is_private(path):
            return "a third party's header belongs in a .cpp, or in a header marked 'Private to ...'"
        return None
    used = included.split("/")[0]
    if used not in ORDER:
        return None if used == "support" or included.endswith(".pb.h") else "spell includes from src/"
    if ORDER.index(used) > ORDER.index(library) or (library, used) in STRANGERS:
        return f"{library} may not use {used}"
    return None


def main():
    faults = 0
    for library in ORDER:
        for path in sorted((ROOT / "src" / library).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text().splitlines(), 1):
                if (match := INCLUDE.match(line)) and (message := fault(path, library, *match.groups())):
                    print(f"{path.relative_to(ROOT)}:{number}: {match.group(2)}: {message}")
                    faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

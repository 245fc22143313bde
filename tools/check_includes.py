#!/usr/bin/env python3
"""Checks that a library includes only those that it uses (the USES of its island_library, and theirs), that each of
its USES is one that it includes, that a folder of a library that keeps tools/LIBRARY_folders.txt includes only those
before it there, that no header of ours includes a third party's, and that the code of each library stands in the
namespace of its name."""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ORDER = re.search(r"set\(ISLAND_LIBRARIES ([^)]+)\)", (ROOT / "CMakeLists.txt").read_text()).group(1).split()
THIRD_PARTY = re.compile(
    r"(asio|box2d|CLI|curl|fmt|freetype|GLES3|google|nlohmann|openssl|polyclipping|recastnavigation|SDL2|spdlog|unicode)/"
    r"|(asio\.hpp|ft2build\.h|SDL\w*\.h|simdjson\.h|sqlite3\.h|zip\.h)$"
)
INCLUDE = re.compile(r'\s*#\s*include\s*(["<])([^">]+)')


def listed(name):
    """The lines of a list beside this tool, without comments."""
    lines = (line.split("#")[0].strip() for line in (ROOT / "tools" / name).read_text().splitlines())
    return [line for line in lines if line]


FOLDERS = {library: listed(f"{library}_folders.txt") for library in ORDER
           if (ROOT / "tools" / f"{library}_folders.txt").is_file()}
# A big folder of such a library orders its own folders the same way, in tools/LIBRARY_FOLDER_folders.txt, where "."
# stands for the files that lie in the folder itself.
NESTED = {(library, folder): listed(f"{library}_{folder}_folders.txt") for library, folders in FOLDERS.items()
          for folder in folders if (ROOT / "tools" / f"{library}_{folder}_folders.txt").is_file()}
# The libraries whose folders still include each other in a circle, so that they can keep no order yet.
UNORDERED = set()


def order_faults():
    """Every library that has folders keeps their order in tools/LIBRARY_folders.txt, but for those still UNORDERED."""
    for library in ORDER:
        listing = f"tools/{library}_folders.txt"
        if library in UNORDERED:
            if library in FOLDERS:
                yield f"{listing}: {library} has its order now; take it out of UNORDERED in tools/check_includes.py"
        elif library not in FOLDERS and any(path.is_dir() for path in (ROOT / "src" / library).iterdir()):
            yield f"src/{library} has folders but no {listing}: list them there, each below all that it uses"
    for (library, top), folders in NESTED.items():
        for path in sorted((ROOT / "src" / library / top).iterdir()):
            if path.is_dir() and path.name not in folders:
                yield (f"src/{library}/{top}/{path.name} is not in tools/{library}_{top}_folders.txt: "
                       "add it below all that it uses")


def declared_uses(library):
    """The libraries of ours that a library's island_library names after USES."""
    text = re.sub(r"#.*", "", (ROOT / "src" / library / "CMakeLists.txt").read_text())
    call = re.search(r"island_library\(\s*" + re.escape(library) + r"\b([^)]*)\)", text)
    if not call:
        raise SystemExit(f"src/{library}/CMakeLists.txt: no island_library({library} ...)")
    words, uses, reading = call.group(1).split(), [], False
    for word in words:
        if word.isupper():
            reading = word == "USES"
        elif reading and word in ORDER:
            uses.append(word)
    return uses


DIRECT = {library: declared_uses(library) for library in ORDER}


def transitive_uses():
    """Each library's uses, with the uses of those, and so on down."""
    direct, closure = DIRECT, {}

    def reach(library, seen=()):
        if library in seen:
            raise SystemExit(f"the libraries use each other in a cycle: {' -> '.join(seen + (library,))}")
        if library not in closure:
            closure[library] = set(direct[library])
            for used in direct[library]:
                closure[library] |= reach(used, seen + (library,))
        return closure[library]

    for library in ORDER:
        reach(library)
    return closure


USES = transitive_uses()


def is_private(header):
    """A header that only its own module's sources may include says so in its first comment."""
    return "Private to" in "".join(header.read_text().splitlines()[:6])


def folder_fault(path, library, included):
    """Within a library that keeps tools/LIBRARY_folders.txt, a folder uses only those before it there."""
    folders, listing = FOLDERS[library], f"tools/{library}_folders.txt"
    parts = path.relative_to(ROOT / "src" / library).parts
    used = included.split("/")
    if len(parts) < 2 or len(used) < 3 or used[0] != library:
        return None
    if used[1] == parts[0]:
        return nested_fault(library, parts[0], parts[1:], used[2:])
    if included.endswith(".schema.h"):  # the generated tables and codes stand above every folder
        return None
    folder, used = parts[0], used[1]
    for name in (folder, used):
        if name not in folders and (ROOT / "src" / library / name).is_dir():
            return f"the folder {library}/{name} is not in {listing}: add it below all that it uses"
    if folder not in folders or used not in folders or folders.index(used) < folders.index(folder):
        return None
    return (
        f"{library}/{folder} may not use {library}/{used}, which {listing} puts after it; move the code "
        "to the folder that it belongs to, or turn the dependency round with an event or a registration"
    )


def nested_fault(library, top, parts, used):
    """Within a folder that keeps tools/LIBRARY_FOLDER_folders.txt, a folder (or its own files, ".") uses only those
    before it there."""
    if (library, top) not in NESTED:
        return None
    folders, listing = NESTED[(library, top)], f"tools/{library}_{top}_folders.txt"
    folder, used = (parts[0] if len(parts) > 1 else "."), (used[0] if len(used) > 1 else ".")
    if folder == used:
        return None
    for name in (folder, used):
        if name not in folders:
            return f"{library}/{top}/{name} is not in {listing}: add it below all that it uses"
    if folders.index(used) < folders.index(folder):
        return None
    return (
        f"{library}/{top}/{folder} may not use {library}/{top}/{used}, which {listing} puts after it; move the code "
        "to the folder that it belongs to, or turn the dependency round with an event or a registration"
    )


def fault(path, library, quote, included):
    if quote == "<":
        if path.suffix == ".h" and THIRD_PARTY.match(included) and not is_private(path):
            return "a third party's header belongs in a .cpp, or in a header marked 'Private to ...'"
        return None
    used = included.split("/")[0]
    if used not in ORDER:
        return None if used == "support" or included.endswith(".pb.h") else "spell includes from src/"
    if used != library and used not in USES[library]:
        return f"{library} may not use {used}: it is not among the USES of src/{library}/CMakeLists.txt, or theirs"
    return folder_fault(path, library, included) if library in FOLDERS else None


# A library may reopen these to specialise what they declare (a hash, a formatter, a serialiser).
SPECIALISED = {"std", "fmt", "nlohmann", "google"}
FORWARD = re.compile(r"((template\s*<[^;{}]*>\s*)?(class|struct|union|enum(\s+class|\s+struct)?)\s+\w+(\s*:\s*[\w:]+)?\s*;"
                     r"|namespace\s+[\w:]+\s*\{|\})")
NAMESPACE = re.compile(r"\s*namespace\s+([\w:]+)\s*\{(.*)")


def code_lines(text):
    """The lines without comments and with string literals emptied, enough to follow the braces."""
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    for line in text.splitlines():
        line = re.sub(r'R"(\w*)\(.*?\)\1"|"(\\.|[^"\\])*"|\'(\\.|[^\'\\])+\'', '""', line)
        yield re.sub(r"//.*", "", line).rstrip("\\")


def namespace_faults(path, library):
    """Each namespace that a file opens at its top is its library's, or holds forward declarations only (of a class
    that another library defines), or specialises a third party's template."""
    depth, block = 0, None  # block: (line number, name, code inside)
    for number, line in enumerate(code_lines(path.read_text()), 1):
        if depth == 0 and (match := NAMESPACE.match(line)):
            block = (number, match.group(1), [match.group(2)])
        elif block:
            block[2].append(line)
        depth += line.count("{") - line.count("}")
        if block and depth == 0:
            number, name, inner = block
            block = None
            top = name.split("::")[0]
            if top == library or top in SPECIALISED:
                continue
            if FORWARD.sub("", " ".join(inner)).strip() == "":
                continue
            yield (f"{path.relative_to(ROOT)}:{number}: namespace {name}: the code of src/{library} stands in "
                   f"namespace {library}; another's namespace may hold only forward declarations of its classes")


def unbacked_uses(library, included):
    """A USES says what a library includes; one that it reaches only through another hides what it stands on."""
    return [
        f"src/{library}/CMakeLists.txt: {library} USES {used} but includes nothing of it: drop it, "
        "and name instead those that it does include"
        for used in DIRECT[library]
        if used not in included
    ]


def main():
    faults = 0
    for message in order_faults():
        print(message)
        faults += 1
    for library in ORDER:
        included = set()
        for path in sorted((ROOT / "src" / library).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for message in namespace_faults(path, library):
                print(message)
                faults += 1
            for number, line in enumerate(path.read_text().splitlines(), 1):
                if not (match := INCLUDE.match(line)):
                    continue
                if match.group(1) == '"':
                    included.add(match.group(2).split("/")[0])
                if message := fault(path, library, *match.groups()):
                    print(f"{path.relative_to(ROOT)}:{number}: {match.group(2)}: {message}")
                    faults += 1
        for message in unbacked_uses(library, included):
            print(message)
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

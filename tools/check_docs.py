#!/usr/bin/env python3
"""check_docs.py BUILD_DIR: each C++ block of the pages below docs/ must compile against the headers of the tree that
BUILD_DIR holds, as a test of it would, and be formatted as the sources are. A block that opens a namespace is a whole
file. Any other is a few lines out of one, and the page gives the rest of that file in an HTML comment just above the
block, which a reader of the page as shown does not see:

    <!-- compiled in:
    #include "project/common.h"
    namespace project {
    void Example() {
    BLOCK
    }
    }  // namespace project
    -->

The block takes the place of the line BLOCK. What the block leaves out is written in it as a comment: `// ...`.

Every path that a page names outside its blocks must exist: in backticks, from a folder of the tree (`tests/support/rules/`,
`src/pack/packer.cpp:12`; `support/...` is under tests/), and as the target of a link, from the page. A path that holds
a placeholder (`<library>`, `*`, `{0}`) is a pattern, not a path. A table whose head has the columns "file" and
"function" lists steps, as the pages of routes do: the function of each row, in backticks (`LoginFlow::LogIn`,
`s_TakesLoginResources`), stands in its file, its last name as a word before a "(" or a "=" and the class that
qualifies it spelt in the file too, so that a rename or a move breaks the page. `check_docs.py --paths [FOLDER]` checks
that, in the pages below FOLDER (default docs/), without a build."""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
BLOCK = re.compile(r"^```(?:cpp|c\+\+)\n(.*?)^```", re.M | re.S)
TOP_FOLDERS = ("src/", "tests/", "docs/", "tools/", "apps/", "content/", "bench/", "fuzz/", "cmake/", ".ci/")
TICKED = re.compile(r"`([^`\n]+)`")
LINKED = re.compile(r"\]\(([^)\s#]+)(?:#[^)]*)?\)")
FRAME = re.compile(r"<!-- compiled in:\n((?:(?!-->).)*)^-->\n\n?\Z", re.M | re.S)


def blocks():
    for page in sorted((SOURCE / "docs").rglob("*.md")):
        text = page.read_text(encoding="utf-8")
        for match in BLOCK.finditer(text):
            frame = FRAME.search(text, max(0, match.start() - 4000), match.start())
            yield (f"{page.relative_to(SOURCE)}:{text.count(chr(10), 0, match.start()) + 2}", match.group(1),
                   frame.group(1) if frame else None)


def cell_names(cell):
    return [name.strip() for name in TICKED.findall(cell)]


def missing_function(path, function):
    """Why `function` is not to be found in the file at `path`, or None. A member written in its class's body is found
    by its own name, beside the name of its class."""
    text = (SOURCE / path).read_text(encoding="utf-8")
    *classes, name = re.sub(r"\(.*", "", function).split("::")
    if not re.search(r"(?<![\w~])" + re.escape(name) + r"\s*(?:<[^;(){}]*>\s*)?(?:\(|=|\{)", text):
        return f"{path} has no {name}"
    for qualifier in classes:
        if not re.search(r"\b" + re.escape(qualifier) + r"\b", text):
            return f"{path} names no {qualifier}"
    return None


def missing_steps(page, text):
    """Each row of a table of steps whose function is not in its file."""
    problems, columns = [], None
    for number, line in enumerate(text.split("\n"), 1):
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")] if line.startswith("|") else None
        if cells is None:
            columns = None
        elif columns is None:
            heads = [cell.lower() for cell in cells]
            columns = (heads.index("file"), heads.index("function")) if {"file", "function"} <= set(heads) else ()
        elif columns and not set(line) <= set("|-: "):
            paths = cell_names(cells[columns[0]]) if columns[0] < len(cells) else []
            functions = cell_names(cells[columns[1]]) if columns[1] < len(cells) else []
            place = f"{page.relative_to(SOURCE)}:{number}"
            if len(paths) != 1 or not functions:
                problems.append(f"{place}: a step names one file and its function, each in backticks")
                continue
            if not (SOURCE / paths[0]).is_file():
                continue  # the paths' check says so
            problems += [f"{place}: {why}" for why in map(lambda f: missing_function(paths[0], f), functions) if why]
    return problems


def missing_paths(folder):
    """Each path that a page below `folder` names and that is not there, with its page and line."""
    problems = []
    for page in sorted(folder.rglob("*.md")):
        text = page.read_text(encoding="utf-8")
        # Blocks keep their lines, so that the numbers stay those of the page.
        prose = BLOCK.sub(lambda block: "\n" * block.group(0).count("\n"), text)
        for number, line in enumerate(prose.split("\n"), 1):
            place = f"{page.relative_to(SOURCE)}:{number}"
            for match in TICKED.finditer(line):
                path = re.sub(r":\d+$", "", match.group(1).strip())
                path = "tests/" + path if path.startswith("support/") else path
                if path.startswith(TOP_FOLDERS) and not re.search(r"[<>*{}…\s]", path) and not (SOURCE / path).exists():
                    problems.append(f"{place}: there is no {path}")
            for match in LINKED.finditer(line):
                target = match.group(1)
                if not re.match(r"\w+:", target) and not (page.parent / target).exists():
                    problems.append(f"{place}: the link leads to no {target}")
        problems += missing_steps(page, prose)
    return problems


def compiler_flags(build):
    """Those of a test of the tree, without its precompiled header, its output and its input."""
    for entry in json.loads((build / "compile_commands.json").read_text()):
        if "/tests/" in entry["file"]:
            words, flags, skip = shlex.split(entry["command"]), [], 0
            for word in words[1:]:
                if skip:
                    skip -= 1
                elif word in ("-o", "-c"):
                    skip = 1
                elif word == "-Xclang":
                    skip = 1  # with what follows: the precompiled header and its inclusion
                elif not word.startswith("-Winvalid-pch"):
                    flags.append(word)
            return words[0], flags
    sys.exit(f"{build}/compile_commands.json has no test")


def is_file(code):
    return re.search(r"^namespace \w+ \{$", code, re.M) is not None


def unit(code, frame):
    """The block in its frame. A test's block gets what a test's precompiled header gives."""
    if frame is not None:
        code = re.sub(r"^BLOCK$", lambda _: code.rstrip("\n"), frame, count=1, flags=re.M)
    return ('#include "support/common.h"\n' if re.search(r"\bTEST(_F|_P)?\(", code) else "") + code


def check(block, compiler, flags):
    place, code, frame = block
    if frame is None and not is_file(code):
        return [f"{place}: the block is no whole file, which opens a namespace, and has no frame above it "
                "(<!-- compiled in: ... -->, see tools/check_docs.py)"]
    if frame is not None and not re.search(r"^BLOCK$", frame, re.M):
        return [f"{place}: the frame above the block has no line BLOCK, which the block takes the place of"]
    problems = []
    formatted = subprocess.run(["clang-format-19", f"--assume-filename={SOURCE}/docs/block.cpp"], input=code,
                               capture_output=True, text=True).stdout
    if formatted != code:
        problems.append(f"{place}: the block is not formatted as ./dev format would")
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", dir=tempfile.gettempdir()) as file:
        file.write(unit(code, frame))
        file.flush()
        compiled = subprocess.run([compiler, *flags, "-fsyntax-only", file.name], capture_output=True, text=True)
    if compiled.returncode != 0:
        problems.append(f"{place}: the block does not compile:\n{compiled.stderr.replace(file.name, place)}")
    return problems


def main():
    if sys.argv[1] == "--paths":
        folder = Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else SOURCE / "docs"
        paths = missing_paths(folder)
        print("\n".join(paths) if paths else f"Every path that the pages of {folder.relative_to(SOURCE)}/ name is there")
        return 1 if paths else 0
    build = Path(sys.argv[1])
    compiler, flags = compiler_flags(build)
    jobs = int(os.environ.get("ISLAND_JOBS", os.cpu_count()))
    found = list(blocks())
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        problems = [line for lines in pool.map(lambda block: check(block, compiler, flags), found) for line in lines]
    whole = sum(1 for block in found if block[2] is None)
    print("\n".join(problems) if problems else
          f"The {len(found)} blocks of docs/ compile and are formatted: {whole} whole files, {len(found) - whole} in frames")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""check_docs.py BUILD_DIR: each C++ block of docs/*.md that is a whole file, which opens a namespace, must compile
against the headers of the tree that BUILD_DIR holds, as a test of it would, and be formatted as the sources are. Any
other block is a few lines out of a file, which may leave out what lies between them with `...`, and is left alone."""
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


def blocks():
    for page in sorted((SOURCE / "docs").glob("*.md")):
        text = page.read_text(encoding="utf-8")
        for match in BLOCK.finditer(text):
            yield f"docs/{page.name}:{text.count(chr(10), 0, match.start()) + 2}", match.group(1)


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


def unit(code):
    """A test's block gets what a test's precompiled header gives."""
    return ('#include "support/common.h"\n' if re.search(r"\bTEST(_F|_P)?\(", code) else "") + code


def check(block, compiler, flags):
    place, code = block
    problems = []
    formatted = subprocess.run(["clang-format-19", f"--assume-filename={SOURCE}/docs/block.cpp"], input=code,
                               capture_output=True, text=True).stdout
    if formatted != code:
        problems.append(f"{place}: the block is not formatted as ./dev format would")
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", dir=tempfile.gettempdir()) as file:
        file.write(unit(code))
        file.flush()
        compiled = subprocess.run([compiler, *flags, "-fsyntax-only", file.name], capture_output=True, text=True)
    if compiled.returncode != 0:
        problems.append(f"{place}: the block does not compile:\n{compiled.stderr.replace(file.name, place)}")
    return problems


def main():
    build = Path(sys.argv[1])
    compiler, flags = compiler_flags(build)
    jobs = int(os.environ.get("ISLAND_JOBS", os.cpu_count()))
    found = [block for block in blocks() if is_file(block[1])]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        problems = [line for lines in pool.map(lambda block: check(block, compiler, flags), found) for line in lines]
    print("\n".join(problems) if problems else f"{len(found)} files of docs/ compile and are formatted")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

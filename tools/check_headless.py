#!/usr/bin/env python3
"""Checks that what runs with no screen links none of the screen's libraries: the local server, and the test, benchmark
and fuzz programs of every library that does not use display (by the USES of src/*/CMakeLists.txt), less those that play
the whole game.

    check_headless.py --targets     prints the programs to build first
    check_headless.py BUILD_DIR     checks them, as `ldd` lists what each loads
"""

import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_includes import ORDER, ROOT, USES  # noqa: E402

SCREEN = "display"
# What draws: a headless program loads none of these.
DRAWING = re.compile(r"lib(SDL2|GLESv2|GL|EGL|freetype)[-.]")
SERVER = "island-server"
# The programs that play the whole game, the client with its screen beside a server of its own (tests/CMakeLists.txt
# and bench/CMakeLists.txt link them to support/whole): they load the screen by design.
WHOLE_GAMES = {"test_server_play", "test_server_sample", "bench_server"}


def identifier(text):
    return re.sub(r"[^A-Za-z0-9_]", "_", text)


def headless_libraries():
    return [library for library in ORDER if library != SCREEN and SCREEN not in USES[library]]


def programs():
    """The checking programs of the headless libraries, as tests/, bench/ and fuzz/ name their targets."""
    headless = headless_libraries()
    names = set()
    for test in (ROOT / "tests").rglob("*_test.cpp"):
        folder = test.parent.relative_to(ROOT / "tests").as_posix()
        if folder.split("/")[0] in headless:
            names.add(identifier(f"test_{folder}"))
    for library in headless:
        if any((ROOT / "bench" / library).rglob("*.cpp")):
            names.add(f"bench_{library}")
        for fuzz in (ROOT / "fuzz" / library).glob("*_fuzz.cpp"):
            names.add(identifier(f"fuzz_{library}/{fuzz.name[: -len('_fuzz.cpp')]}"))
    return sorted(names - WHOLE_GAMES)


def main(args):
    if args == ["--targets"]:
        print("\n".join([SERVER] + programs()))
        return 0
    if len(args) != 1:
        sys.exit(__doc__)
    bin_folder = pathlib.Path(args[0]) / "bin"
    screen = [f"libisland-{library}.so" for library in ORDER if library == SCREEN or SCREEN in USES[library]]
    faults = 0
    for name in [SERVER] + programs():
        program = bin_folder / name
        if not program.exists():
            continue  # a sanitizer build, say, leaves the benchmarks out
        loaded = subprocess.run(["ldd", str(program)], check=True, capture_output=True, text=True).stdout.split()
        wrong = sorted({word for word in loaded if DRAWING.match(word) or word in screen})
        if wrong:
            print(f"{name} runs with no screen, but loads {', '.join(wrong)}")
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

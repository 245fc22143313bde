#!/usr/bin/env python3
"""Checks the subjects of the commits made after the history's fixed part: each says what changed in at most 72
characters, and a merge says what it brings rather than only which branch it came from.

The commits up to FIXED landed before this check did; their subjects are kept as they are, since history that has
landed is never rewritten. A clone that lacks FIXED (a shallow one) cannot tell the new commits from the old, and
says so."""

import re
import subprocess
import sys

FIXED = "27a36676f44df61ef3daf4c89bc18621ac8b6f00"
LONGEST = 72
# What git writes for a merge when nobody says what it brings.
BARE_MERGE = re.compile(r"^Merge (?:remote-tracking )?branch '[^']*'(?: of \S+)?(?: into \S+)?$")


def git(*args):
    return subprocess.run(["git", *args], capture_output=True, text=True, check=False)


def main():
    known = git("cat-file", "-e", FIXED + "^{commit}").returncode == 0
    if not known:
        print(f"The history is too shallow to hold {FIXED[:8]}: its new commits cannot be told from the old.")
        return 0
    listed = git("log", "--format=%h%x09%s", FIXED + "..HEAD")
    if listed.returncode != 0:
        print("The history cannot be read: " + listed.stderr.strip())
        return 1
    faults = []
    for line in listed.stdout.splitlines():
        commit, subject = line.split("\t", 1)
        if len(subject) > LONGEST:
            faults.append(f"{commit}: the subject has {len(subject)} characters, over {LONGEST}: {subject}")
        if BARE_MERGE.match(subject):
            faults.append(f"{commit}: the merge names only its branch; say what it brings: {subject}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that a source file of src/ defines the members of a class, or describes a class or an enumeration of one,
only in the folder where the class is declared: the check of includes cannot see a definition that reaches into
another folder."""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"

# Text that hides braces and names: raw strings, comments, strings and character literals.
HIDDEN = re.compile(
    r'R"([^(\s]*)\(.*?\)\1"|//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])\'',
    re.S,
)
DECLARED = re.compile(
    r"\b(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)(?:\s+final)?\s*(?=\{|:(?!:))"
)
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*(?:typename\s+)?((?:\w+::)*\w+)\s*;")
NAMESPACE = re.compile(r"\bnamespace\s+((?:\w+::)*\w+)\s*\{")
OPENS_NAMESPACE = re.compile(r"(?:\bnamespace(?:\s+(?:\w+::)*\w+)?|\bextern\s*)\s*$")
TEMPLATE_ARGUMENTS = re.compile(r"<[^<>]*>")
# What stands at the start of a line at namespace scope: a member function's definition, or a static member's.
MEMBER = re.compile(
    r"^\s*(?!(?:using|friend|return|typedef|template\s+(?:class|struct)|(?:template\s*<.*>\s*)?(?:class|struct|union|enum))\b)"
    r"(?:[^=(){};,]*?[\s*&>])?((?:\w+(?:<[^;{}]*?>)?\s*::\s*)+)(~?\w+|operator\b[^(]*)\s*[(=;{]"
)
DESCRIBED = re.compile(r"^\s*DESCRIBE(?:_AS|_ENUM)?\(\s*((?:\w+::)*\w+)\s*,")


def hide(text):
    """The text with what HIDDEN matches blanked out, lines kept."""
    return HIDDEN.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)


def scopes(text):
    """For each line, whether its start is at namespace scope: outside every class, function, initialiser and
    parenthesis."""
    stack, at_namespace, line_start = [], [], 0
    for index, char in enumerate(text):
        if index == line_start:
            at_namespace.append(all(stack))
        if char == "\n":
            line_start = index + 1
        elif char == "{":
            stack.append(bool(OPENS_NAMESPACE.search(text[max(0, index - 200) : index])))
        elif char == "(":
            stack.append(False)
        elif char in "})" and stack:
            stack.pop()
    if line_start == len(text):
        at_namespace.append(all(stack))
    return at_namespace


def owner(qualified, namespaces, aliases):
    """The outermost class of a qualified name, past the namespaces before it and through the file's aliases; None if
    it names none."""
    parts = [part.strip() for part in TEMPLATE_ARGUMENTS.sub("", qualified).split("::") if part.strip()]
    for part in parts:
        if part in aliases and aliases[part] != part:
            return owner(aliases[part], namespaces, {})
        if part not in namespaces:
            return part
    return None


def main():
    sources = sorted(path for path in SRC.rglob("*") if path.suffix in (".h", ".cpp"))
    texts = {path: hide(path.read_text()) for path in sources}
    declared_in, namespaces = {}, set()
    for path, text in texts.items():
        for match in DECLARED.finditer(text):
            declared_in.setdefault(match.group(1), set()).add(path.parent)
        for match in NAMESPACE.finditer(text):
            namespaces.update(match.group(1).split("::"))
    namespaces -= declared_in.keys()

    faults = 0
    for path, text in texts.items():
        if path.suffix != ".cpp":
            continue
        aliases = dict(ALIAS.findall(text))
        for number, (line, at_namespace) in enumerate(zip(text.splitlines(), scopes(text)), 1):
            if not at_namespace:
                continue
            match = DESCRIBED.match(line) or MEMBER.match(line)
            if not match:
                continue
            name = owner(match.group(1), namespaces, aliases)
            folders = declared_in.get(name)
            if not folders or path.parent in folders:
                continue
            where = ", ".join(sorted(str(folder.relative_to(ROOT)) for folder in folders))
            print(
                f"{path.relative_to(ROOT)}:{number}: {name} is declared in {where}: define its members and describe "
                "it there"
            )
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

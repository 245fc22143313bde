#!/usr/bin/env python3
"""Checks that no field holds a borrowed pointer: a member, a variable of namespace scope or a static one holds a Ref or
a Weak, never a Ptr, nor a container, pair or map of them. A Ptr reads its object to say whether it is destroyed, and the
object's memory lasts only to the end of the frame in which it was destroyed; a Weak says so safely whenever it is
asked. Whatever holds handlers (an Event, a std::function) names its parameters' types, and those may be Ptr.

Usage: check_fields.py [FOLDER or FILE...] (default src/; a file named is read whatever its suffix)."""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Text that hides braces and names: raw strings, comments, strings and character literals.
HIDDEN = re.compile(
    r'R"([^(\s]*)\(.*?\)\1"|//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])\'',
    re.S,
)
BORROWED = re.compile(r"\bPtr\s*<")
# Plain classes, no RefCounted: a Ptr of one is a pointer that never reads its object to test itself, and no Weak can
# remember one. Those of a flow's run live as long as the run that holds them.
PLAIN = re.compile(r"\bPtr\s*<\s*(?:const\s+)?(?:\w+::)*(?:WorkingSet|FlowMemory|ComputeUnitParam)\s*>")
# The templates whose arguments are the parameters of the handlers that they hold, not what they store.
HANDLERS = re.compile(r"\b(?:Event|function|Func|Action)\s*<")
ACCESS = re.compile(r"^\s*(?:(?:public|private|protected)\s*:(?!:)\s*)+")
NOT_DECLARATIONS = re.compile(r"^\s*(?:using|typedef|friend|static_assert|namespace|return|template\s*<\s*>)\b")
NAMESPACE_HEAD = re.compile(r"(?:\bnamespace\b[^;{}]*|\bextern\s*)$")
CLASS_HEAD = re.compile(r"\b(?:class|struct|union)\b")
ENUM_HEAD = re.compile(r"\benum\b")


def hide(text):
    """The text with what HIDDEN matches blanked out, lines kept."""
    return HIDDEN.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)


def without_templates_prefix(head):
    """The head past any `template <...>` before it."""
    while True:
        match = re.match(r"\s*template\s*<", head)
        if not match:
            return head
        depth, index = 1, match.end()
        while index < len(head) and depth:
            depth += {"<": 1, ">": -1}.get(head[index], 0)
            index += 1
        head = head[index:]


def kind_of_brace(head, enclosing):
    """What a `{` opens, from the text since the last statement ended and the scope it stands in."""
    if enclosing in ("code", "paren", "enum"):
        return "code"
    if NAMESPACE_HEAD.search(head):
        return "namespace"
    bare = without_templates_prefix(head)
    if ENUM_HEAD.search(bare):
        return "enum"
    if CLASS_HEAD.search(bare) and "(" not in bare and "=" not in bare:
        return "class"
    if enclosing == "init":
        return "code" if ")" in head else "init"
    # A function's body follows its parameters; a brace that follows a name or a `=` initialises a variable.
    if ")" in bare or re.search(r"\b(?:const|override|final|noexcept)\s*$", bare):
        return "code"
    return "init"


def remove_balanced(text, opener):
    """The text without each match of `opener` (which ends in `<` or `(`) and what it encloses."""
    while True:
        match = opener.search(text)
        if not match:
            return text
        close = {"<": ">", "(": ")"}[text[match.end() - 1]]
        depth, index = 1, match.end()
        while index < len(text) and depth:
            if text[index] == text[match.end() - 1]:
                depth += 1
            elif text[index] == close:
                depth -= 1
            index += 1
        text = text[: match.start()] + " " + text[index:]


def declared_type(statement):
    """The type and name that a statement declares, past any initialiser; None for what declares no variable."""
    statement = ACCESS.sub("", statement)
    statement = without_templates_prefix(statement)
    if NOT_DECLARATIONS.match(statement) or not statement.strip():
        return None
    depth = 0
    for index, char in enumerate(statement):
        if char in "<(":
            depth += 1
        elif char in ">)":
            depth -= 1
        elif depth == 0 and (char == "{" or (char == "=" and statement[index + 1 : index + 2] != "=")):
            statement = statement[:index]
            break
    statement = remove_balanced(statement, HANDLERS)
    # A function, or a macro such as REFLECTED(...), declares no field; a function's parameters are borrowed safely.
    if "(" in statement:
        return None
    return statement


def faults_in(path, text):
    """(line, statement) of each field of the hidden text that holds a Ptr."""
    found = []
    stack = ["namespace"]
    starts = [0]

    def check(start, end):
        statement = text[start:end]
        if stack[-1] == "code":
            stripped = ACCESS.sub("", statement).lstrip()
            if not re.match(r"(?:static|thread_local)\b", stripped):
                return
            # A constant made empty stays empty.
            if re.match(r"static\s+const\b", stripped) and "=" not in stripped and "{" not in stripped:
                return
        declared = declared_type(statement)
        if declared and BORROWED.search(PLAIN.sub(" ", declared)):
            offset = start + BORROWED.search(statement).start() if BORROWED.search(statement) else start
            found.append((text.count("\n", 0, offset) + 1, " ".join(declared.split())))

    index = 0
    while index < len(text):
        char = text[index]
        if char == "{":
            kind = kind_of_brace(text[starts[-1] : index], stack[-1])
            stack.append(kind)
            starts.append(index + 1)
        elif char == "(":
            stack.append("paren")
            starts.append(index + 1)
        elif char in "})" and len(stack) > 1:
            closed = stack.pop()
            starts.pop()
            # An initialiser is part of its statement; after any other body, the next statement begins.
            if closed != "init" and closed != "paren":
                starts[-1] = index + 1
        elif char == ";" and stack[-1] in ("namespace", "class", "code"):
            check(starts[-1], index)
            starts[-1] = index + 1
        index += 1
    return found


def main(arguments):
    given = [pathlib.Path(argument).resolve() for argument in arguments] or [ROOT / "src"]
    faults = 0
    for each in given:
        paths = [each] if each.is_file() else sorted(path for path in each.rglob("*") if path.suffix in (".h", ".cpp"))
        for path in paths:
            for line, declared in faults_in(path, hide(path.read_text())):
                shown = path.relative_to(ROOT) if path.is_relative_to(ROOT) else path
                print(f"{shown}:{line}: `{declared}` holds a borrowed pointer: a field holds a Ref or a Weak")
                faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

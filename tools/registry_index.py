#!/usr/bin/env python3
"""registry_index.py [--check]: writes docs/registry.md and the pages of docs/registry/, the index of what each registry
of the sources holds, name by name, with the file that registers it. They are read from src/ as written, not from a
build: a name that the code spells whole is listed whole; one that it builds at load from parts (a loop over verbs, a
Format, a parameter of a helper) is listed as the source spells its pattern (`CUBuff{0}ByTid`), or by the expression
that makes it, so that a search for the pattern or the file still finds it.

With --check it writes nothing, and fails, naming the command that writes them, when the pages differ from what it
would write (`./dev check includes` runs it so)."""
import re
import sys
from collections import defaultdict
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
DOCS = SOURCE / "docs"
COMMAND = "tools/registry_index.py"

STRING = r'"(?:[^"\\]|\\.)*"'
LITERAL = re.compile(STRING)
CONSTANT = re.compile(r"\b((?:k|s_)?\w+)(?:\[\])?\s*(?:=|\{)\s*(" + STRING + r")\s*[;}]")
DEFINE = re.compile(r"^#define (\w+)\(([^)]*)\)((?:[^\n]*\\\n)*[^\n]*)", re.M)
CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*:\s*([^{;]+)\{")

# The kind of a binding component is the word of its dotted name that says it.
BINDING_KINDS = {"DataProvider": "providers", "DataRenderer": "renderers", "DataControl": "controls",
                 "DataDecorator": "decorators", "RendererTrigger": "triggers"}

PAGES = {
    "components": ("Components", "The classes derived from `Component` that files and templates name by their dotted "
                   "names, but for the binding components, which have pages of their own."),
    "providers": ("Data providers", "The binding components that hold a value (`Tarnwick.DataProvider.*`)."),
    "renderers": ("Data renderers", "The binding components that show a value (`Tarnwick.DataRenderer.*`)."),
    "controls": ("Data controls", "The binding components that act on a value (`Tarnwick.DataControl.*`)."),
    "decorators": ("Data decorators", "The binding components that change a value on its way "
                   "(`Tarnwick.DataDecorator.*`)."),
    "triggers": ("Renderer triggers", "What makes a renderer run (`Tarnwick.RendererTrigger.*`)."),
    "types": ("Other described types", "Records, enumerations and the other classes that the type registry knows by "
              "their dotted names (`DESCRIBE`, `DESCRIBE_AS`, `DESCRIBE_ENUM`, `DescribeAs`)."),
    "units": ("Compute units", "What flows name as their steps: `COMPUTE_UNIT` and the `Declare...` calls, which "
              "`tarnwick::UnitRegistry` holds by tid."),
    "tables": ("Tables", "The game's tables, by the schema that declares each (`tools/generate_tables.py` turns it "
               "into `Project.Table.<name>`), and the tables of code constants (`codes`)."),
    "section_takers": ("Section takers", "Who takes which section of the login reply "
                       "(`DataSyncManager::TakeSections`); `DataSyncManager::ApplySections` hands each its own."),
    "load_hooks": ("Load hooks", "What runs as its library is loaded, before main (`ON_LOAD`), by its name."),
    "fresh_start_hooks": ("Fresh-start hooks", "What forgets its state when the game starts afresh (`ON_FRESH_START`),"
                          " by its name."),
    "red_dot_nodes": ("Red dot nodes", "The kinds of node of the red dots' tree (`RED_DOT_NODE`)."),
}


def strip_comments(text):
    """The text without its comments, with its lines and its strings kept."""
    def blank(match):
        return match.group(0) if match.group(0).startswith('"') else re.sub(r"[^\n]", " ", match.group(0))
    return re.sub(STRING + r"|//[^\n]*|/\*.*?\*/", blank, text, flags=re.S)


def arguments(text, start):
    """The arguments of the call whose '(' is at `start`, split at its top-level commas, and where the call ends."""
    depth, current, parts, position = 0, [], [], start
    while position < len(text):
        char = text[position]
        if char == '"':
            end = LITERAL.match(text, position).end()
            current.append(text[position:end])
            position = end
            continue
        if char in "([{<" and not (char == "<" and text[position + 1:position + 2] in "<="):
            depth += 1
            if depth == 1:
                position += 1
                continue
        elif char in ")]}>" and not (char == ">" and text[position - 1] in "-="):
            depth -= 1
            if depth == 0:
                parts.append("".join(current).strip())
                return parts, position + 1
        elif char == "," and depth == 1:
            parts.append("".join(current).strip())
            current = []
            position += 1
            continue
        current.append(char)
        position += 1
    return parts, position


def unquote(literal):
    return literal[1:-1].encode().decode("unicode_escape") if literal.isascii() else literal[1:-1]


class Constants:
    """The string constants of the sources, by name: a file's own first, then one that only one file defines."""

    def __init__(self, files):
        self.local = {}
        everywhere = defaultdict(set)
        for path, text in files.items():
            found = {name: unquote(value) for name, value in CONSTANT.findall(text)}
            self.local[path] = found
            for name, value in found.items():
                everywhere[name].add(value)
        self.unique = {name: next(iter(values)) for name, values in everywhere.items() if len(values) == 1}

    def value(self, path, expression):
        """The text of an expression of literals, constants and `+`, DottedName and Format of them; None if it is not
        one of those. A part that is no constant becomes `{its name}`, which marks a pattern."""
        expression = expression.strip()
        dotted = re.fullmatch(r"(?:::)?(?:base::)?(?:detail::)?DottedName\((.*),(.*)\)", expression, re.S)
        if dotted:
            space, name = self.value(path, dotted.group(1)), self.value(path, dotted.group(2))
            return None if space is None or name is None else (f"{space}.{name}" if space else name)
        formatted = re.fullmatch(r"(?:base::)?Format\(\s*(" + STRING + r")(.*)\)", expression, re.S)
        if formatted:
            return unquote(formatted.group(1))
        parts = re.split(r"\s*\+\s*", expression)
        text = []
        for part in parts:
            part = re.sub(r"^std::string\((.*)\)$", r"\1", part.strip())
            if LITERAL.fullmatch(part):
                text.append(unquote(part))
            elif re.fullmatch(r"[\w:.]+(\(\))?", part):
                name = part.split("::")[-1].split(".")[-1].removesuffix("()")
                known = self.local[path].get(name, self.unique.get(name))
                text.append(known if known is not None else "{" + part + "}")
            else:
                return None
        return "".join(text) if len(parts) > 1 or LITERAL.fullmatch(parts[0].strip()) or "{" not in text[0] else text[0]


def sources():
    files = {}
    for path in sorted((SOURCE / "src").rglob("*")):
        if path.suffix in (".h", ".cpp") and not path.name.endswith(".schema.h"):
            files[path.relative_to(SOURCE).as_posix()] = strip_comments(path.read_text(encoding="utf-8"))
    return files


def without_defines(text):
    """The text with the bodies of its macros blanked, so that what a macro's body registers is found where it is used."""
    return DEFINE.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)


def calls(text, name):
    """Each call of `name` (a macro, or a function whose template arguments may follow): its arguments and offset."""
    for match in re.finditer(r"(?<![\w:.>])(?:::\w+::)?" + name + r"\b\s*(<)?", text):
        position = match.end()
        template = None
        if match.group(1):
            template, position = arguments(text, position - 1)
            template = ", ".join(template)
            while position < len(text) and text[position].isspace():
                position += 1
        if position < len(text) and text[position] == "(":
            found, _ = arguments(text, position)
            yield found, template, match.start()


def described(files, constants):
    """(dotted name, C++ class, path) of each type described."""
    wrappers = {}  # a macro whose body describes one of its parameters: its name -> (which parameter, space)
    for text in files.values():
        for define in DEFINE.finditer(text):
            parameters = [word.strip() for word in define.group(2).split(",")]
            body = define.group(3).replace("\\\n", " ")
            for found, _, _ in calls(body, "DESCRIBE"):
                if len(found) == 2 and found[0] in parameters and LITERAL.fullmatch(found[1]):
                    wrappers[define.group(1)] = (parameters.index(found[0]), unquote(found[1]))
    results = []
    for path, raw in files.items():
        text = without_defines(raw)
        for found, _, _ in calls(text, "DESCRIBE"):
            space = constants.value(path, found[1]) if len(found) == 2 else None
            results.append((f"{space}.{found[0].split('::')[-1]}" if space else found[0].split("::")[-1], found[0], path))
        for macro in ("DESCRIBE_AS", "DESCRIBE_ENUM"):
            for found, _, _ in calls(text, macro):
                if macro == "DESCRIBE_AS":
                    results.append((constants.value(path, found[1]) or found[1], found[0], path))
                else:
                    space = constants.value(path, found[1]) or found[1]
                    results.append((f"{space}.{found[0].split('::')[-1]}", found[0], path))
        for found, template, _ in calls(text, "DescribeAs"):
            if template is None or not found or path == "src/base/reflect/describe.h":
                continue
            results.append((constants.value(path, found[0]) or found[0], template, path))
        for macro, (index, space) in wrappers.items():
            for found, _, _ in calls(text, macro):
                if index < len(found) and re.fullmatch(r"\w+", found[index]):
                    results.append((f"{space}.{found[index]}", found[index], path))
    return results


def components(files):
    """The classes that derive from Component, by the bases that the sources declare."""
    bases = defaultdict(set)
    for text in files.values():
        for match in CLASS.finditer(text):
            for base in re.split(r",(?![^<]*>)", match.group(2)):
                base = re.sub(r"\b(public|protected|private|virtual)\b", "", base).strip()
                bases[match.group(1)].add(re.sub(r"<.*", "", base).split("::")[-1].strip())
    known = {"Component": True}

    def is_component(name, seen=()):
        if name not in known:
            known[name] = name not in seen and any(is_component(base, (*seen, name)) for base in bases.get(name, ()))
        return known[name]
    return {name for name in bases if is_component(name)}


def units(files, constants):
    """(name, path) of each compute unit declared, or of the pattern of a family's names."""
    results = set()
    for path, raw in files.items():
        text = without_defines(raw)
        for found, _, _ in calls(text, "COMPUTE_UNIT"):
            results.add((found[0], path))
        for match in re.finditer(r"(?<![\w:])Declare\w+\b", text):
            for found, _, _ in calls(text[match.start():match.start() + 2000], match.group(0)):
                for argument in found:
                    for literal in LITERAL.findall(argument):
                        if re.fullmatch(r'"C[Uu][A-Z{][\w{}]*"', literal):
                            results.add((unquote(literal), path))
                break
    return sorted(results)


def tables():
    results = []
    for schema in sorted((SOURCE / "src/rules/table/schema").rglob("*.schema")):
        for line in schema.read_text(encoding="utf-8").splitlines():
            match = re.match(r"(table|codes)\s+(\w+)", line)
            if match:
                name = f"Project.Table.{match.group(2)}" if match.group(1) == "table" else f"{match.group(2)} (codes)"
                results.append((name, schema.relative_to(SOURCE).as_posix()))
    return results


def named_calls(files, macro, pattern=r"\w+"):
    return sorted((found[0], path) for path, text in files.items() for found, _, _ in calls(without_defines(text), macro)
                  if found and re.fullmatch(pattern, found[0]))


def section_takers(files):
    return sorted((re.sub(r".*::", "", found[0]), path) for path, text in files.items()
                  for found, _, _ in calls(text, "DataSyncManager::TakeSections") if found and "SectionOwner::" in found[0])


def index():
    files = sources()
    constants = Constants(files)
    kinds = components(files)
    registries = defaultdict(set)
    for name, cpp, path in described(files, constants):
        words = name.split(".")
        kind = next((BINDING_KINDS[word] for word in words if word in BINDING_KINDS), None)
        if kind is None:
            kind = "components" if cpp.split("::")[-1] in kinds else "types"
        registries[kind].add((name, path))
    registries["units"] = set(units(files, constants))
    registries["tables"] = set(tables())
    registries["section_takers"] = set(section_takers(files))
    registries["load_hooks"] = set(named_calls(files, "ON_LOAD"))
    registries["fresh_start_hooks"] = set(named_calls(files, "ON_FRESH_START"))
    registries["red_dot_nodes"] = set(named_calls(files, "RED_DOT_NODE"))
    return {key: sorted(registries[key], key=lambda row: (row[0].lower(), row)) for key in PAGES}


def pages():
    registries = index()
    written = {}
    overview = ["# What the registries hold", "",
                f"Generated from the sources by `{COMMAND}`; `./dev check includes` fails when it is not current. A "
                "name that the code builds at load from parts is listed as the source spells its pattern (`{0}`, "
                "`{verb}`). [The routes](routes/README.md) follow what these names do at run time, step by step.", "",
                "| registry | names | what it holds |", "|---|---|---|"]
    for key, (title, about) in PAGES.items():
        rows = registries[key]
        overview.append(f"| [{title.lower()}](registry/{key}.md) | {len(rows)} | {about} |")
        lines = [f"# {title}", "", f"{about} Generated by `{COMMAND}`: {len(rows)} names.", "",
                 "| name | file |", "|---|---|"]
        lines += [f"| {escape(name)} | `{path}` |" for name, path in rows]
        written[DOCS / "registry" / f"{key}.md"] = "\n".join(lines) + "\n"
    written[DOCS / "registry.md"] = "\n".join(overview) + "\n"
    return written


def escape(name):
    return "`" + name.replace("|", "\\|") + "`" if "`" not in name else name.replace("|", "\\|")


def main():
    written = pages()
    if sys.argv[1:] == ["--check"]:
        stale = [path.relative_to(SOURCE).as_posix() for path, text in written.items()
                 if not path.exists() or path.read_text(encoding="utf-8") != text]
        extra = sorted(set((DOCS / "registry").glob("*.md")) - set(written))
        stale += [path.relative_to(SOURCE).as_posix() + " (no registry's)" for path in extra]
        if stale:
            print(f"The index of the registries is not current ({', '.join(stale)}): run {COMMAND}")
            return 1
        print(f"The index of the registries is current: {sum(text.count(chr(10)) for text in written.values())} lines")
        return 0
    (DOCS / "registry").mkdir(exist_ok=True)
    for path in set((DOCS / "registry").glob("*.md")) - set(written):
        path.unlink()
    for path, text in written.items():
        path.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

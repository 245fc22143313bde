#!/usr/bin/env python3
"""registry_index.py [--check]: writes docs/registry.md and the pages of docs/registry/, the index of what each registry
of the sources holds, name by name, with the file that registers it. They are read from src/ as written, not from a
build. A description is found where it stands (DESCRIBE, DESCRIBE_AS, DESCRIBE_ENUM, DescribeAs), in the uses of a
macro or a function that describes what its parameter names (each use that spells the name is listed with its file,
through up to three such helpers), in the entries of a list macro given such a macro, and in the lists of whole names
that a family writes out. A name that the code builds at load from parts no source spells whole (a loop over verbs, a
Format) is listed as its pattern (`CUBuff{0}ByTid`), so that a search for the pattern or the file still finds it.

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
              "`tarnwick::UnitRegistry` holds by tid. Most families build their members' names from parts, in loops "
              "over kinds and verbs: those stand as their patterns (`CUHandleValue{0}Add`)."),
    "tables": ("Tables", "The tables, by the schema that declares each (`tools/generate_tables.py` turns it into "
               "C++ and the dotted name that its library's `island_tables` gives), and the tables of code constants "
               "(`codes`)."),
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

    def value(self, path, expression, parameters=()):
        """The text of an expression of literals, constants and `+`, DottedName and Format of them; None if it is not
        one of those. A part that is no constant becomes `{its name}`, which marks a pattern; one of `parameters` becomes
        `{0}`, `{1}`, ... by its place among them."""
        expression = expression.strip()
        dotted = re.fullmatch(r"(?:::)?(?:base::)?(?:detail::)?DottedName\((.*),(.*)\)", expression, re.S)
        if dotted:
            space, name = (self.value(path, part, parameters) for part in dotted.groups())
            return None if space is None or name is None else (f"{space}.{name}" if space else name)
        member = re.fullmatch(r"FamilyMemberName\(([^,]+),.*\)", expression, re.S)  # which checks, and gives, its first
        if member:
            return self.value(path, member.group(1), parameters)
        formatted = re.fullmatch(r"(?:base::)?Format\(\s*(" + STRING + r")(.*)\)", expression, re.S)
        if formatted:
            return unquote(formatted.group(1))
        text = []
        for part in re.split(r"\s*\+\s*", expression):
            part = re.sub(r"^std::string(?:_view)?\((.*)\)$", r"\1", part.strip())
            if LITERAL.fullmatch(part):
                text.append(unquote(part))
            elif re.fullmatch(r"[\w:.]+(\(\))?", part):
                name = part.split("::")[-1].split(".")[-1].removesuffix("()")
                if name in parameters:
                    text.append("{" + str(list(parameters).index(name)) + "}")
                    continue
                # A constant of another file only by the house's spelling of one, so that a parameter's name is not
                # taken for a constant that happens to share it.
                known = self.local[path].get(name, self.unique.get(name) if re.fullmatch(r"k[A-Z]\w*", name) else None)
                text.append(known if known is not None else "{" + part + "}")
            else:
                return None
        return "".join(text)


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
            for space, parameter in re.findall(r'"([\w.]+)\." #(\w+)', body):  # a name pasted from a parameter
                if parameter in parameters:
                    wrappers[define.group(1)] = (parameters.index(parameter), space)
    defines = [(define.group(1), [word.strip() for word in define.group(2).split(",")],
                define.group(3).replace("\\\n", " ")) for text in files.values() for define in DEFINE.finditer(text)]
    for _ in range(3):  # a macro that passes its parameter on to one that describes describes too
        for name, parameters, body in defines:
            for wrapper, (index, space) in list(wrappers.items()):
                for found, _, _ in calls(body, wrapper):
                    if name not in wrappers and index < len(found) and found[index] in parameters:
                        wrappers[name] = (parameters.index(found[index]), space)
    results = []
    # A list macro (`FOR_EACH(DO) DO(a, ...) DO(b, ...)`) given a describing macro describes each of its entries.
    for name, parameters, body in defines:
        if len(parameters) != 1:
            continue
        entries = [found for found, _, _ in calls(body, parameters[0])]
        for path, text in files.items():
            for found, _, _ in calls(without_defines(text), name):
                if len(found) == 1 and found[0] in wrappers:
                    index, space = wrappers[found[0]]
                    results += [(f"{space}.{entry[index]}", entry[index], path) for entry in entries if index < len(entry)]
    describers = defaultdict(list)  # a function that describes what its parameters name: its name -> its patterns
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
        for found, template, offset in calls(text, "DescribeAs"):
            if template is None or not found or path == "src/base/reflect/describe.h":
                continue
            leaf = [match for match in LEAF_CLASS.finditer(text, 0, offset)]
            if leaf and "Leaf.text" in found[0]:
                # A class template that takes its leaf's name as a template argument: its uses spell the name.
                function = enclosing_function(text, offset)
                parameters = ["Leaf"] + (function[1] if function else [])
                pattern = constants.value(path, found[0].replace("Leaf.text", "Leaf"), parameters)
                if pattern:
                    describers[leaf[-1].group(1) + '<"'].append((pattern, template, path))
                    continue
            function = enclosing_function(text, offset)
            if function:
                pattern = constants.value(path, found[0], function[1])
                if pattern and re.search(r"\{\d+\}", pattern):
                    describers[function[0]].append((pattern, template, path))
                    continue
            results.append((constants.value(path, found[0]) or found[0], template, path))
        for macro, (index, space) in wrappers.items():
            for found, _, _ in calls(text, macro):
                if index < len(found) and re.fullmatch(r"\w+", found[index]):
                    results.append((f"{space}.{found[index]}", found[index], path))
    results += described_by_calls(files, constants, describers)
    return results + spelled_out(files, {name for name, _, _ in results})


SPACES = ("Engine", "Orvanta", "Tarnwick", "Project", "Fight", "Core", "Package")
DOTTED = re.compile(r'"((?:' + "|".join(SPACES) + r')(?:\.[A-Z]\w*)+)"')


def spelled_out(files, known):
    """The names that a family writes out whole, as its members' names in a braced list or to a describing function,
    in a file that describes: each that no description above gave."""
    results = []
    for path, text in files.items():
        if not re.search(r"\bDESCRIBE\w*\(|\bDescribe\w*\s*[<(]", text):
            continue
        for match in DOTTED.finditer(text):
            before = text[:match.start()].rstrip()[-1:]
            after = text[match.end():].lstrip()[:1]
            name = match.group(1)
            bracket, at = opener(text, match.start())
            in_list = bracket == "{" and before in ("{", ",") and after in (",", "}")
            # or an argument of a call of a describing function: DescribeFamilyMember(type, "Project.....", ...)
            in_call = bracket == "(" and re.search(r"\bDescribe\w*\s*$", text[max(at - 80, 0):at]) is not None
            if (in_list or in_call) and name not in known and name.count(".") >= 2:
                known.add(name)
                results.append((name, name.rsplit(".", 1)[1], path))
    return results


def described_by_calls(files, constants, describers):
    """What the calls of a describing function name, where the call spells its arguments, or where it passes on
    arguments of a describing function of its own; the function's own pattern where no call names any."""
    results, named, done = [], set(), set()
    for _ in range(3):  # a describing function may be called by another, which its callers call
        passed_on = defaultdict(list)
        for path, raw in files.items():
            text = without_defines(raw)
            for function, patterns in describers.items():
                for found, template, offset in uses(text, function):
                    outer = enclosing_function(text, offset)
                    values = [constants.value(path, argument, outer[1] if outer else ()) for argument in found]
                    for pattern, cpp, home in patterns:
                        if template == "::" and home != path:
                            continue  # a member of a class template of another file, which may share its name
                        indices = [int(index) for index in re.findall(r"\{(\d+)\}", pattern)]
                        if not all(index < len(values) and values[index] for index in indices):
                            continue
                        name = re.sub(r"\{(\d+)\}", lambda match: values[int(match.group(1))], pattern)
                        named.add(function)
                        if not re.search(r"\{\d+\}", name):
                            results.append((name, cpp if template in (None, "::") else template, path))
                        elif outer and "{" not in re.sub(r"\{\d+\}", "", name) and (outer[0], name) not in done:
                            done.add((outer[0], name))
                            passed_on[outer[0]].append((name, cpp if template in (None, "::") else template, path))
        unnamed = {function: patterns for function, patterns in describers.items() if function not in named}
        describers = passed_on
        for function, patterns in unnamed.items():
            results += [(re.sub(r"\{(\d+)\}", "{" + function.rstrip('<"') + "}", pattern), cpp, path)
                        for pattern, cpp, path in patterns]
        if not describers:
            break
    return results


def uses(text, function):
    """The calls of a describing function; for a class template that takes its leaf's name, its uses with a name."""
    if not function.endswith('<"'):
        yield from calls(text, function)
        for match in re.finditer(r">\s*::\s*" + function + r"\s*\(", text):  # a static member of a class template
            yield arguments(text, match.end() - 1)[0], "::", match.start()
        return
    for match in re.finditer(r"(?<![\w:])" + re.escape(function[:-2]) + r'<\s*"', text):
        template, end = arguments(text, match.start() + len(function) - 2)
        call = re.match(r"\s*::\s*\w+\s*\(", text[end:])
        rest = arguments(text, end + call.end() - 1)[0] if call else []
        yield [template[0], *rest], None, match.start()


LEAF_CLASS = re.compile(r"template\s*<\s*LeafName\s+Leaf\b[^>]*>\s*(?:class|struct)\s+(\w+)")


def opener(text, offset):
    """The bracket that is open at `offset`, within the 4000 characters before it, and where it stands."""
    depth = 0
    for position in range(offset - 1, max(offset - 4000, 0) - 1, -1):
        char = text[position]
        if char in ")]}":
            depth += 1
        elif char in "([{":
            if depth == 0:
                return char, position
            depth -= 1
    return None, offset


FUNCTION = re.compile(r"(?<![\w:~])(\w+)\s*(?:<[^;{}()]*>)?\s*\(([^;{}]*?)\)\s*(?:const\s*)?(?:noexcept\s*)?"
                      r"(?:override\s*)?\{")
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "requires"}


def enclosing_function(text, offset):
    """(name, parameters' names) of the function whose body holds `offset`, or None."""
    best = None
    for match in FUNCTION.finditer(text, 0, offset):
        if match.group(1) in NOT_FUNCTIONS or match.end() > offset:
            continue
        depth, position = 1, match.end()
        while depth and position < len(text):
            depth += {"{": 1, "}": -1}.get(text[position], 0)
            position += 1
        if position > offset:
            best = match
    if best is None:
        return None
    parameters, _ = arguments("(" + best.group(2) + ")", 0)
    names = [re.search(r"(\w+)\s*$", re.sub(r"=.*", "", parameter, flags=re.S)) for parameter in parameters]
    return best.group(1), [name.group(1) for name in names if name]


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
    """Each table and table of codes of the schemas that an `island_tables` call of a library generates, by the dotted
    name that the call gives the tables."""
    results = []
    for cmake in sorted((SOURCE / "src").glob("*/CMakeLists.txt")):
        for library, folder, dotted in re.findall(r"island_tables\((\w+) (\w+) ([\w.]+)", cmake.read_text()):
            for schema in sorted((SOURCE / "src" / library / folder / "schema").rglob("*.schema")):
                for line in schema.read_text(encoding="utf-8").splitlines():
                    match = re.match(r"(table|codes)\s+(\w+)", line)
                    if match:
                        kind, name = match.groups()
                        results.append((f"{dotted}.{name}" if kind == "table" else f"{name} (codes)",
                                        schema.relative_to(SOURCE).as_posix()))
    return results


def named_calls(files, macro):
    """The names that the uses of `macro` give, and those that the uses of a macro give that passes its parameter on to
    it (`ON_LOAD(CollectionOf##Class)`), also through the entries of a list macro."""
    defines = [(define.group(1), [word.strip() for word in define.group(2).split(",")],
                define.group(3).replace("\\\n", " ")) for text in files.values() for define in DEFINE.finditer(text)]
    passing = {macro: (0, "")}  # a macro -> which of its parameters becomes the name, after what prefix
    for _ in range(3):
        for name, parameters, body in defines:
            for inner, (index, prefix) in list(passing.items()):
                for found, _, _ in calls(body, inner):
                    pasted = re.fullmatch(r"(?:(\w+)\s*##\s*)?(\w+)", found[index]) if index < len(found) else None
                    if name not in passing and pasted and pasted.group(2) in parameters:
                        passing[name] = (parameters.index(pasted.group(2)), prefix + (pasted.group(1) or ""))
    lists = {name: [found for found, _, _ in calls(body, parameters[0])]
             for name, parameters, body in defines if len(parameters) == 1}
    results = set()
    for path, raw in files.items():
        text = without_defines(raw)
        for inner, (index, prefix) in passing.items():
            for found, _, _ in calls(text, inner):
                if index < len(found) and re.fullmatch(r"\w+", found[index]):
                    results.add((prefix + found[index], path))
        for name, entries in lists.items():
            for found, _, _ in calls(text, name):
                if len(found) == 1 and found[0] in passing and found[0] != macro:
                    index, prefix = passing[found[0]]
                    results |= {(prefix + entry[index], path) for entry in entries if index < len(entry)}
    return sorted(results)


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
                "`{verb}`); the instances of the data structures' templates (`List<Int64>`) are named where they are "
                "used, and not listed. [The routes](routes/README.md) follow what these names do at run time, step by "
                "step.", "",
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

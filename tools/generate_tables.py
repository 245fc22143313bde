#!/usr/bin/env python3
"""Turns a folder of table schemas into C++: a header for each subject, and one source file of descriptions. Without
options it writes the game's tables (src/rules/table) as the build does."""

import argparse
import re
import sys
from dataclasses import dataclass
from pathlib import Path

from table_schema import Schema, SchemaError

BANNER = "// Generated from the table schemas by tools/generate_tables.py. Do not edit."
KEYWORDS = set("auto class default delete double enum float friend int long new operator private public register "
               "return short static switch template this union".split())


@dataclass(frozen=True)
class Type:
    cpp: str
    description: str  # the name of its ColumnType
    header: str = ""


PLAIN_TYPES = {
    "bool": Type("bool", "column_types::kBool"),
    "int32": Type("int32_t", "column_types::kInt32"),
    "int64": Type("int64_t", "column_types::kInt64"),
    "double": Type("double", "column_types::kDouble"),
    "string": Type("std::string", "column_types::kString"),
    "color": Type("Rgba", "column_types::kColor", "base/math/rgba.h"),
    "vec2": Type("Vec2", "column_types::kVec2", "base/math/vec.h"),
    "vec2i": Type("Vec2i", "column_types::kVec2i", "base/math/vec.h"),
}


def cpp_name(declaration):
    return declaration.name.replace(".", "::")


def symbol(declaration, suffix):
    return "k" + declaration.name.replace(".", "_") + suffix


def field_name(column):
    return column.name + "_" if column.name in KEYWORDS else column.name


def documented(item, *lines):
    return [f"/// {line}" for line in item.doc] + list(lines)


def indented(lines):
    return ["  " + line for line in lines]


def array(element_type, name, items):
    """A constant std::array, which unlike a built-in one may be empty."""
    return [f"constexpr std::array<{element_type}, {len(items)}> {name}{{{{", *(f"    {item}," for item in items), "}};"]


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def is_index(declaration):
    return "values" in declaration.options


class Generator:
    def __init__(self, schema, options):
        self.schema = schema
        self.options = options
        self.containers = {}  # (kind, name, element, key) -> the name of its ColumnType

    def header_path(self, subject):
        return f"{self.options.include}/{subject}.schema.h"

    def type_of(self, text, user, place):
        if text.endswith("[]"):
            element = self.type_of(text[:-2], user, place)
            return Type(f"TableArray<{element.cpp}>", self.container("Array", text, element, None), element.header)
        if match := re.fullmatch(r"map<(int64|string),(.+)>", text):
            key, value = PLAIN_TYPES[match[1]], self.type_of(match[2], user, place)
            return Type(f"TableMap<{key.cpp}, {value.cpp}>", self.container("Map", text, value, key), value.header)
        if text in PLAIN_TYPES:
            return PLAIN_TYPES[text]
        named = self.schema.resolve(text, user, place)
        header = self.header_path(named.subject) if named.subject != user.subject else ""
        return Type(cpp_name(named), symbol(named, "Type"), header)

    def container(self, kind, name, element, key):
        return self.containers.setdefault((kind, name, element.description, key), f"kContainer{len(self.containers)}")

    def columns(self, declaration):
        if declaration.kind not in ("table", "record"):
            return []
        return [(column, self.type_of(column.type, declaration, column.place)) for column in declaration.members.values()]

    # Headers

    def header(self, subject):
        declarations = [d for d in self.schema.declarations.values() if d.subject == subject]
        includes = {type_.header for d in declarations for _, type_ in self.columns(d)} - {""}
        includes |= {self.options.include.split("/")[0] + "/common.h", "tarnwick/table/config_table.h"}
        roles = self.roles(declarations)
        if roles:
            includes.add("tarnwick/runtime/role.h")
        lines = [BANNER, "#pragma once", "", *(f'#include "{path}"' for path in sorted(includes))]
        lines += ["", f"namespace {self.options.namespace} {{"]
        for declaration in sorted((d for d in declarations if not d.owner), key=lambda d: d.kind == "table"):
            lines += ["", *self.definition(declaration)]
        if roles:
            lines += ["", "/// The names of the units' slots, which their code reads them by (docs/logic/logic.md).", "namespace role {"]
            lines += [f'inline constexpr ::tarnwick::Role {role}{{"{role}"}};' for role in roles]
            lines += ["}"]
        return lines + ["", "}"]

    def roles(self, declarations):
        """Every slot name of the subject's units, each once."""
        names = {m.role for d in declarations if d.owner and self.schema.declarations[d.owner].kind == "units"
                 for m in d.members.values()}
        return sorted(names - {""})

    def definition(self, declaration):
        name, members = declaration.bare_name, declaration.members.values()
        if declaration.kind == "enum":
            body = [line for m in members for line in documented(m, f"{m.name} = {m.value},")]
            return documented(declaration, f"enum class {name} : int32_t {{", *indented(body), "};")
        if is_index(declaration):
            return documented(declaration, f"struct {name} : IndexTable<{name}> {{", "  static ConfigTable s_Table;", "};")
        body = self.nested_definitions(declaration)
        body += self.row_body(declaration) if declaration.kind in ("table", "record") else self.code_body(declaration)
        return documented(declaration, f"struct {name} {{", *indented(body), "};")

    def nested_definitions(self, declaration):
        nested = sorted(self.schema.nested_in(declaration.name), key=lambda d: d.kind != "enum")
        lines = [f"struct {d.bare_name};" for d in nested if d.kind == "record"]
        return lines + [line for d in nested for line in self.definition(d)]

    def row_body(self, declaration):
        lines = []
        for column, type_ in self.columns(declaration):
            lines += documented(column, f"{type_.cpp} {field_name(column)}{{}};")
        if declaration.kind == "table":
            name = declaration.name
            lines += [f"static RowPtr<{name}> Get(int64_t tid) {{ return static_cast<const {name}*>(s_Table.Find(tid)); }}",
                      f"static RowList<{name}> Get() {{ return RowList<{name}>(s_Table.Rows()); }}",
                      "static ConfigTable s_Table;"]
        return lines

    def code_body(self, declaration):
        lines = []
        for constant in declaration.members.values():
            lines += documented(constant, f"static constexpr int64_t {constant.name} = {constant.value};")
        if declaration.kind == "units":
            lines += ["/// Every unit, in the order of the schema; safe to read before main.",
                      "static std::span<const NamedNumber> Numbers();"]
        if "map" in declaration.options:
            lines += ["static TableMap<int64_t, std::string_view> CodeNameMap();",
                      "static TableMap<std::string_view, int64_t> CodeMap();"]
        return lines

    # The source file

    def source(self):
        declarations = list(self.schema.declarations.values())
        types = [d for d in declarations if d.kind in ("table", "record", "enum") and not is_index(d)]
        tables = [d for d in declarations if d.kind == "table"]
        codes = [d for d in declarations if d.kind in ("codes", "units")]
        type_descriptions = [line for d in types for line in self.type_description(d)]

        labelled = [d for d in declarations if "label" in d.options]
        lines = [BANNER, *(f'#include "{self.header_path(subject)}"' for subject in self.schema.subjects)]
        lines += ['#include "tarnwick/table/table_labels.h"']
        lines += ["", f"namespace {self.options.namespace} {{", "namespace {", "", "using Kind = ColumnType::Kind;"]
        lines += [f"extern const ColumnType {symbol(d, 'Type')};" for d in types]
        for (kind, name, element, key), description in self.containers.items():
            lines.append(f'constexpr ColumnType {description}{{Kind::{kind}, "{name}", sizeof(RawArray), {{}}, {{}}, '
                         f'&{element}, {"&" + key.description if key else "nullptr"}}};')
        lines += type_descriptions
        lines += [line for d in codes for line in self.numbers(d)]
        lines += array("ConfigTable*", "kTables", [f"&{d.name}::s_Table" for d in tables])
        lines += array("CodeClass", "kCodeClasses",
                       [f'{{"{self.options.dotted}", "{d.name}", {symbol(d, "Numbers")}}}' for d in codes])
        lines += array("TableLabel", "kLabels", [f'{{"{d.options["label"]}", "{d.name}", {str(d.kind == "codes").lower()}}}'
                                                 for d in labelled])
        lines += ["const SchemaRegistration kRegistration(kTables, kCodeClasses);",
                  "const TableLabelRegistration kLabelRegistration(kLabels);", "", "}", ""]
        lines += [self.table_definition(d) for d in tables]
        lines += [line for d in codes if "map" in d.options for line in self.code_maps(d)]
        lines += [f"std::span<const NamedNumber> {cpp_name(d)}::Numbers() {{ return {symbol(d, 'Numbers')}; }}"
                  for d in codes if d.kind == "units"]
        return lines + ["", "}"]

    def numbers(self, declaration):
        return array("NamedNumber", symbol(declaration, "Numbers"),
                     [f'{{"{m.name}", {m.value}, {m.unit}'
                      + (f', {str(m.optional).lower()}, "{m.refers}", "{m.range}"}}' if m.refers or m.range
                         else ", true}" if m.optional else "}")
                      for m in declaration.members.values()])

    def type_description(self, declaration):
        name = cpp_name(declaration)
        if declaration.kind == "enum":
            lines, kind, parts = self.numbers(declaration), "Enum", f"{{}}, {symbol(declaration, 'Numbers')}"
        else:
            kind, parts = "Record", symbol(declaration, "Columns")
            lines = array("TableColumn", parts, [f'{{"{c.name}", &{type_.description}, offsetof({name}, {field_name(c)})'
                                                 + self.column_options(c) + "}"
                                                 for c, type_ in self.columns(declaration)])
        return lines + [f"constinit const ColumnType {symbol(declaration, 'Type')}"
                        f'{{Kind::{kind}, "{declaration.name}", sizeof({name}), {parts}}};']

    @staticmethod
    def column_options(column):
        """What the packer holds a column to; a ranged column carries its comment, as the reason of its bounds."""
        if not (column.pairs or column.refers or column.check or column.along or column.range):
            return ""
        options = f', "{column.pairs}", "{column.refers}", "{column.check}", {column.length}, "{column.along}"'
        if not column.range:
            return options
        return options + f', "{column.range}", {cpp_string(" ".join(column.doc))}, "{column.with_}"'

    def table_definition(self, table):
        asset = self.options.asset_folder + table.options.get("file", table.name + ".txt")
        row_type = PLAIN_TYPES["int64"].description if is_index(table) else symbol(table, "Type")
        preloaded = "false" if "nopreload" in table.options else "true"
        return (f'constinit ConfigTable {table.name}::s_Table{{"{self.options.dotted}.{table.name}", "{asset}", '
                f"{row_type}, {preloaded}}};")

    def code_maps(self, codes):
        pairs = [(m.value, f'"{m.code_name}"') for m in codes.members.values()]
        lines = []
        for function, map_type, entries in (("CodeNameMap", "TableMap<int64_t, std::string_view>", pairs),
                                            ("CodeMap", "TableMap<std::string_view, int64_t>", [p[::-1] for p in pairs])):
            body = array(f"{map_type}::Entry", "kEntries", [f"{{{key}, {value}}}" for key, value in entries])
            body[0] = "static " + body[0]
            lines += [f"{map_type} {cpp_name(codes)}::{function}() {{", *indented(body),
                      "  return {kEntries.data(), kEntries.size()};", "}"]
        return lines


def write_if_changed(path, lines):
    """An untouched header rebuilds nothing."""
    text = "\n".join(lines) + "\n"
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")


def default_namespace(include):
    """The include folder's, below its library's namespace, which is the library's name."""
    library, _, folder = include.partition("/")
    return "::".join([library, *filter(None, folder.split("/"))])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", help="holds the .schema files")
    parser.add_argument("--check", action="store_true", help="report errors and write nothing")
    parser.add_argument("--output", type=Path, default=Path("."), help="the root of generated includes")
    parser.add_argument("--include", default="rules/table", help="the folder of the generated files below that root")
    parser.add_argument("--namespace", help="the C++ namespace of the classes (by default the include folder's, "
                        "below the namespace of its library)")
    parser.add_argument("--dotted", default="Project.Table", help="what the dotted names begin with")
    parser.add_argument("--asset-folder", default="Assets/Project/Runtime/Table/Data/",
                        help="what the tables' asset names begin with")
    options = parser.parse_args()
    options.namespace = options.namespace or default_namespace(options.include)
    try:
        generator = Generator(Schema(options.folder), options)
        files = {generator.header_path(subject): generator.header(subject) for subject in generator.schema.subjects}
        files[f"{options.include}/schema.cpp"] = generator.source()
    except SchemaError as error:
        sys.exit(str(error))
    if not options.check:
        for name, lines in files.items():
            write_if_changed(options.output / name, lines)


if __name__ == "__main__":
    main()

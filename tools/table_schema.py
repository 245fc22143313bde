"""Reads table schemas. docs/logic/tables.md has the grammar."""

import re
from dataclasses import dataclass, field
from pathlib import Path

SLOT_CLASSES = {"static": "PropertyCode", "in": "InputMemoryCode", "out": "OutputMemoryCode", "error": "ErrorCode"}
# amount: paid or taken, so never below 0, and a package that it names holds something; divisor: the rules divide by
# it, so at least 1; peak: the largest entry of the list is a goal that the rules count up to, so at least 1; after and
# before: the rows of its own table that it names come after or before this one, so that they never go round in a
# circle; self: the row's own tid, by which the row is shown, so that it names no other row; price: packages of which
# the row always pays one, so an amount of which it names at least one; stack: the most that one stack holds, so at
# least 1, since the rules make no stack of a kind that holds none; capacity: the most that something holds, so never
# below 0; filled: a list of which the game reads at least the first entry, so never empty; counted: a list with an
# entry for each that the entries of its along= list count, so as long as their sum; rising: a list of thresholds that
# the rules take from the lowest up, so never falling (peak is rising too); once: a value that no two rows share;
# among: a value that is one of the entries of its along= list (a chapter's first task, of its tasks); max:
# the upper bound of the column named as it is with min for max (begin or start for end, low for high, or init, the
# value to begin with, for max), so never below it; maxornone: the same, where 0 or less is no bound; weight: the
# weight of a draw, of the rows of its table one a row, or of the entries of its along= or pairs= list (or of its own
# entries), which are not all 0, or nothing would be drawn.
CHECKS = ("amount", "price", "divisor", "peak", "after", "before", "self", "stack", "capacity", "filled", "counted",
          "rising", "once", "among", "max", "maxornone", "weight")
# range=LOW..HIGH: the bounds of a column's numbers, each entry's of a list and each value's of a map, either of which
# may be left out, both included ("1.." is at least 1, "0.." never below 0, "0..10000" a chance in ten thousand); >LOW
# leaves the low bound out (">0.." is above 0, for a speed or a factor that may be a fraction).
RANGE = re.compile(r"(>?-?\d+(?:\.\d+)?)?\.\.(-?\d+(?:\.\d+)?)?")
NUMBERS = re.compile(r"(?:int32|int64|double|vec2i?)(?:\[\])*|map<\w+,(?:int32|int64|double)>")
# The words by which a lower bound's name is made from its upper bound's.
BOUNDS = (("max", "min"), ("end", "begin"), ("end", "start"), ("high", "low"), ("max", "init"))
# label: what the older field annotations of the scenes call a table ("资源表"). A table and the code class of its rows
# may share one, when code knows rows that the content need not give.
OPTIONS = {"table": {"file", "nopreload", "values", "label"}, "record": set(), "enum": set(), "codes": {"map", "label"},
           "units": set()}


class SchemaError(Exception):
    def __init__(self, place, message):
        super().__init__(f"{place}: {message}")


@dataclass
class Member:
    """A column, which has a type, or a constant, which has a value."""

    name: str
    place: str
    doc: list = field(default_factory=list)
    type: str = ""
    value: int = 0
    code_name: str = ""
    unit: int = 0
    role: str = ""  # a slot's name within its unit
    optional: bool = False  # a static slot that a step may leave out, since the unit does without it
    pairs: str = ""  # a list column whose entries go with this one's by index, so that both have the same length
    along: str = ""  # a list column that goes in step with this one, which the packer holds to the same length
    refers: str = ""  # what the column's values name, for the packer to find: a text's id, an asset's path or a row
    check: str = ""  # what the rules make of its values, which the packer holds them to
    range: str = ""  # the bounds of its numbers, LOW..HIGH, either of which may be left out
    with_: str = ""  # the column without which the rules do not read this one, so that a row may leave both out
    length: int = 0  # of a text column: the most characters that its widgets show; its texts are then not empty


@dataclass
class Declaration:
    kind: str
    name: str  # dotted when nested
    subject: str
    place: str
    doc: list = field(default_factory=list)
    options: dict = field(default_factory=dict)
    members: dict = field(default_factory=dict)

    @property
    def owner(self):
        return self.name.rpartition(".")[0]

    @property
    def bare_name(self):
        return self.name.rpartition(".")[2]

    def add(self, member):
        if member.name in self.members:
            raise SchemaError(member.place, f"{self.name} already has {member.name}")
        self.members[member.name] = member


def subject_of(path):
    """Files whose names agree up to the first dot share a header."""
    return path.name.split(".")[0]


def lower_bound(name, members):
    """The column that holds the lower bound of `name`, an upper bound's, or None: the word max of its name is min."""
    words = name.split("_")
    for upper, lower in BOUNDS:
        for at in (i for i, word in enumerate(words) if word == upper):
            bound = "_".join(words[:at] + [lower] + words[at + 1:])
            if bound in members:
                return bound
    return None


class Schema:
    """All declarations in the files below one folder, by name."""

    def __init__(self, folder):
        paths = sorted(Path(folder).rglob("*.schema"))
        self.subjects = sorted({subject_of(path) for path in paths})
        self.declarations = {}
        for path in paths:
            self._read(path)
        for declaration in self.declarations.values():
            self._check(declaration)

    def nested_in(self, owner):
        return [declaration for declaration in self.declarations.values() if declaration.owner == owner]

    def resolve(self, name, user, place):
        """The record or enumeration that `name` means inside the declaration `user`."""
        found = self.declarations.get(f"{user.owner or user.name}.{name}") or self.declarations.get(name)
        if not found or found.kind not in ("record", "enum"):
            raise SchemaError(place, f"unknown type {name}")
        return found

    def _read(self, path):
        declaration, doc = None, []
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            place = f"{path}:{number}"
            code, _, comment = (part.strip() for part in line.partition("#"))
            doc = doc + [comment] if comment else doc if code else []
            if not code:
                continue
            if not line[0].isspace():
                declaration = self._declare(code.split(), subject_of(path), place, doc)
            elif not declaration:
                raise SchemaError(place, "a member comes before any declaration")
            elif declaration.kind in ("table", "record"):
                name, type_, words = self._match(r"(\w+)\s+(\S+)((?:\s+\w+=[\w.\->]+)*)", code, place,
                                                 "a column, its type and its options")
                options = dict(word.partition("=")[::2] for word in words.split())
                if unknown := options.keys() - {"pairs", "along", "refers", "check", "length", "range", "with"}:
                    raise SchemaError(place, f"unknown option {sorted(unknown)[0]}")
                partner = declaration.members.get(options.get("pairs", ""))
                if "pairs" in options and not (partner and partner.type.endswith("[]") and type_.endswith("[]")):
                    raise SchemaError(place, f"pairs= names a list column above, and {name} is a list")
                partner = declaration.members.get(options.get("along", ""))
                among = options.get("check") == "among"
                if "along" in options and not among and not (partner and partner.type.endswith("[]") and
                                                             type_.endswith("[]")):
                    raise SchemaError(place, f"along= names a list column above, and {name} is a list")
                if among and "along" not in options:
                    raise SchemaError(place, "check=among is for a value that says along= which list holds it")
                if options.get("check") == "counted" and "along" not in options:
                    raise SchemaError(place, "check=counted is for a list that says along= which list counts it")
                if options.get("check") in ("filled", "counted", "rising") and not type_.endswith("[]"):
                    raise SchemaError(place, f"check={options['check']} is for a list")
                if not re.fullmatch(r"text|asset|[A-Z]\w*(Table|Code)", options.get("refers", "text")):
                    raise SchemaError(place, "refers= is text, asset, the name of a table or of a code class")
                if options.get("check", "amount") not in CHECKS:
                    raise SchemaError(place, f"check= is one of {', '.join(CHECKS)}")
                if options.get("check") == "price" and options.get("refers") != "ResourcePackageTable":
                    raise SchemaError(place, "check=price is for a column that refers=ResourcePackageTable")
                if options.get("check") == "peak" and not type_.endswith("[]"):
                    raise SchemaError(place, "check=peak is for a list")
                if options.get("check") in ("after", "before") and options.get("refers") != declaration.name:
                    raise SchemaError(place, f"check={options['check']} is for a column that refers={declaration.name}")
                if "length" in options and not (options.get("refers") == "text" and options["length"].isdigit()
                                                and int(options["length"]) > 0):
                    raise SchemaError(place, "length= is a number of characters, for a column that refers=text")
                if "range" in options:
                    self._check_range(options["range"], type_, place)
                if "with" in options and "range" not in options:
                    raise SchemaError(place, "with= is for a column with a range, which a row may then leave out")
                declaration.add(Member(name, place, doc, type=type_, pairs=options.get("pairs", ""),
                                       along=options.get("along", ""),
                                       refers=options.get("refers", ""), check=options.get("check", ""),
                                       length=int(options.get("length", 0)), range=options.get("range", ""),
                                       with_=options.get("with", "")))
            elif declaration.kind == "units":
                self._add_unit_line(declaration, code, place, doc)
            else:
                name, value, code_name = self._match(r'(\w+)\s*=\s*(-?\d+)(?:\s+"(\w*)")?', code, place, "NAME = number")
                declaration.add(Member(name, place, doc, value=int(value), code_name=code_name or name.lower()))
            doc = []

    @staticmethod
    def _check_range(text, type_, place):
        match = RANGE.fullmatch(text)
        if not match or match.groups() == (None, None):
            raise SchemaError(place, "range= is LOW..HIGH, such as 1.., >0.. or 0..10000, with either bound left out")
        low, high = (float(bound.lstrip(">")) if bound else None for bound in match.groups())
        if None not in (low, high) and (low > high or (low == high and match[1][0] == ">")):
            raise SchemaError(place, f"range={text}: no number is within it")
        if not NUMBERS.fullmatch(type_):
            raise SchemaError(place, "range= is for a column of numbers, a list of them or a map to them")

    @staticmethod
    def _match(pattern, text, place, expected):
        match = re.fullmatch(pattern, text)
        if not match:
            raise SchemaError(place, f"expected {expected}")
        return match.groups()

    def _declare(self, words, subject, place, doc):
        if len(words) < 2 or words[0] not in OPTIONS:
            raise SchemaError(place, f"expected one of {', '.join(OPTIONS)}, and a name")
        kind, name = words[:2]
        options = dict(word.partition("=")[::2] for word in words[2:])
        if unknown := options.keys() - OPTIONS[kind]:
            raise SchemaError(place, f"unknown option {min(unknown)}")
        if earlier := self.declarations.get(name):
            if not (kind == earlier.kind == "units" and subject == earlier.subject):
                raise SchemaError(place, f"{name} is already declared at {earlier.place}")
            earlier.doc = []  # it spoke of one block only
            return earlier
        self.declarations[name] = Declaration(kind, name, subject, place, doc, options)
        if kind == "units":
            for nested in SLOT_CLASSES.values():
                self.declarations[f"{name}.{nested}"] = Declaration("codes", f"{name}.{nested}", subject, place)
        return self.declarations[name]

    def _add_unit_line(self, units, code, place, doc):
        """A line is a new unit, slots of the latest one, or both."""
        if code.split()[0] not in SLOT_CLASSES:
            name, tid, code = self._match(r"(\w+)\s*=\s*(\d+)(.*)", code, place, "UNIT = tid")
            if int(tid) % 64:
                raise SchemaError(place, "a unit's tid is a multiple of 64")
            if twin := next((m for m in units.members.values() if m.value == int(tid)), None):
                raise SchemaError(place, f"{name} has the tid of {twin.name}, which a step could not tell apart")
            units.add(Member(name, place, doc, value=int(tid)))
        unit, role = next(reversed(units.members.values()), None), None
        for word in code.split():
            if word in SLOT_CLASSES:
                role = word
                continue
            if word.startswith("range="):
                slot = next(reversed(self.declarations[f"{units.name}.{SLOT_CLASSES[role]}"].members.values()), None) \
                    if role else None
                if not (slot and role == "static" and slot.unit == unit.value):
                    raise SchemaError(place, "range= follows the static slot whose numbers it bounds")
                slot.range = word.partition("=")[2]
                self._check_range(slot.range, "int64", place)
                continue
            name, optional, number, table = self._match(r"(\w+)(\??)=(\d+)(?::([A-Z]\w*Table))?", word, place,
                                                        "SLOT=number, or SLOT=number:Table")
            if table and role != "static":
                raise SchemaError(place, "only a static slot names rows: an input holds what an earlier step gives")
            if optional and role != "static":
                raise SchemaError(place, "only a static slot is optional: an input that is not fed reads as empty")
            if not (unit and role and 0 < int(number) < 64):
                raise SchemaError(place, "a slot follows a unit and a role, and has a number from 1 to 63")
            value = int(number) + (unit.value if role == "error" else 0)
            slots = self.declarations[f"{units.name}.{SLOT_CLASSES[role]}"]
            slots.add(Member(f"{unit.name}_{name}", place, value=value, unit=unit.value, role=name.lstrip("_"),
                             optional=bool(optional), refers=table or ""))

    def _check(self, declaration):
        for member in declaration.members.values():
            codes = self.declarations.get(member.refers) if member.refers.endswith("Code") else None
            if member.refers.endswith("Code") and not (codes and codes.kind in ("codes", "units")):
                raise SchemaError(member.place, f"refers={member.refers}: no code class of that name is declared here")
            if member.with_ and member.with_ not in declaration.members:
                raise SchemaError(member.place, f"with={member.with_}: no column of that name in {declaration.name}")
            partner = declaration.members.get(member.along)
            if member.check == "among" and not (partner and partner.type.endswith("[]") and
                                                not member.type.endswith("[]")):
                raise SchemaError(member.place, "check=among is for a value whose along= names a list column")
            if member.check in ("max", "maxornone") and not lower_bound(member.name, declaration.members):
                raise SchemaError(member.place, f"check={member.check} is for an upper bound whose lower bound is a "
                                                "column named with min (or init) for max, begin or start for end, or low "
                                                "for high")
        if declaration.owner and declaration.owner not in self.declarations:
            raise SchemaError(declaration.place, f"unknown owner {declaration.owner}")
        if "values" in declaration.options:
            if declaration.options["values"] != "int64" or declaration.members:
                raise SchemaError(declaration.place, "an index has values=int64 and no columns")
        elif declaration.kind == "table" and next(iter(declaration.members), "") != "tid":
            raise SchemaError(declaration.place, "a table's first column is tid")
        if label := declaration.options.get("label"):
            for other in self.declarations.values():
                if other is not declaration and other.options.get("label") == label and other.kind == declaration.kind:
                    raise SchemaError(declaration.place, f"the label {label} is {other.name}'s already")
        if declaration.kind == "units" or "map" in declaration.options:
            names = {}
            for member in declaration.members.values():
                if names.setdefault(member.value, member.name) != member.name:
                    raise SchemaError(member.place, f"{member.name} has the value of {names[member.value]}")

// Rows are plain structs. These descriptions of them, generated from the schemas, are all that the decoders, the
// packer and the lookup by name know.
#pragma once

#include "tarnwick/common.h"

namespace tarnwick {

struct ColumnType;

struct TableColumn {
  std::string_view name;
  const ColumnType* type;
  size_t offset;
  /// A list column whose entries go with this one's by index: the two must be of the same length.
  std::string_view pairs = {};
  /// What its values name, that the packer checks: "text" for the ids of texts, "asset" for the paths of assets, or
  /// the name of the table whose rows' tids they are.
  std::string_view refers = {};
  /// What the rules make of its numbers, that the packer holds them to: "amount" (paid or taken, never below 0; a
  /// package that it names holds something), "price" (an amount of packages, of which the row always pays one, so it
  /// names at least one), "divisor" (at least 1), "peak" (a list whose largest entry is a goal that the rules count
  /// up to, at least 1), "after" and "before" (rows of its own table that come after or before this one, never round
  /// in a circle), "self" (the row's own tid, by which the row is shown), "stack" (the most that one stack holds, at
  /// least 1), "capacity" (the most that something holds, never below 0), "weight" (the weight of a draw, of which
  /// not all are 0), and the checks of lists and bounds that docs/logic/tables.md lists.
  std::string_view check = {};
  /// Of a text column: the most characters, in code points, that its widgets show; its texts are then not empty. 0
  /// for no limit.
  int length = 0;
  /// A list column that this one goes in step with, entry by entry, that the packer holds to the same length: a row
  /// that gives either gives both. The game reads the two by the same index.
  std::string_view along = {};
  /// The bounds of its numbers, of each entry of a list and each value of a map, as the schema writes them:
  /// "LOW..HIGH", either of which may be left out ("1.." for at least 1). Empty for any number.
  std::string_view range = {};
  /// The schema's comment on a column that has a range: what its numbers mean, which the packer gives as the reason
  /// where one is out of its range.
  std::string_view doc = {};
  /// Of a column that has a range: the column without which the rules do not read it. A row that leaves that one
  /// out, or gives it 0 or less, may leave this one out; any other row gives it, since 0 is outside its range.
  std::string_view with = {};

  void* In(void* row) const { return static_cast<std::byte*>(row) + offset; }
  const void* In(const void* row) const { return static_cast<const std::byte*>(row) + offset; }
};

/// A member of an enumeration, or a constant of a code class.
struct NamedNumber {
  std::string_view name;
  int64_t value;
  /// For the slots and errors of a compute unit: its tid.
  int64_t unit = 0;
  /// For a static slot: a step may leave it out, since the unit does without it.
  bool optional = false;
  /// For a static slot: the name of the table whose rows' tids it holds, which the packer looks them up in.
  std::string_view refers = {};
  /// For a static slot: the bounds of its numbers, as a column's `range`; empty for any number.
  std::string_view range = {};
};

/// The entry of that name, or null.
const NamedNumber* FindNamed(std::span<const NamedNumber> numbers, std::string_view name);

struct ColumnType {
  /// Colours and vectors have their components as columns, as a record has.
  enum class Kind { Bool, Int32, Int64, Float, Double, String, Enum, Color, Vec2, Vec2i, Record, Array, Map };

  Kind kind;
  /// As a schema spells it.
  std::string_view name;
  size_t size;
  std::span<const TableColumn> columns;
  std::span<const NamedNumber> members;
  /// Of an array's elements, or a map's values.
  const ColumnType* element = nullptr;
  const ColumnType* key = nullptr;

  const TableColumn* FindColumn(std::string_view columnName) const;
  /// The size of one entry of a map: its key, then its value, padded as in TableMap::Entry.
  size_t EntrySize() const { return (key->size + element->size + 7) / 8 * 8; }
};

namespace column_types {
extern const ColumnType kBool, kInt32, kInt64, kDouble, kString, kColor, kVec2, kVec2i;
}

}  // namespace tarnwick

/*
 * Copies table cells, found by table name, tid and column name, into Any values. FindTableValue
 * resolves the names, and TableCellValue then goes by the column's declared type to a template
 * that casts the raw cell pointer. That declared type must match the cell's real layout, because
 * the cast checks nothing.
 */
#include "rules/table/table_value.h"

#include "base/math/rgba.h"
#include "base/math/vec.h"

namespace rules {
namespace {

// Stored is the type in the row, Plain the type handed out. They differ for 32-bit cells, so that
// an int32_t 7 arrives as an int64_t 7.
template <class Stored, class Plain = Stored>
Any CopyOfCell(const void* cell, bool isArray) {
  if (!isArray) return Plain(*static_cast<const Stored*>(cell));
  const auto& array = *static_cast<const TableArray<Stored>*>(cell);
  return array ? Any(std::vector<Plain>(array.begin(), array.end())) : Any();
}

Any CopyOfCell(const ColumnType& type, const void* cell) {
  using Kind = ColumnType::Kind;
  bool isArray = type.kind == Kind::Array;
  // An array is judged by its element's kind, so both shapes share the cases; an array of arrays
  // ends in the default.
  switch (isArray ? type.element->kind : type.kind) {
    case Kind::Bool:
      return CopyOfCell<bool>(cell, isArray);
    case Kind::Int32:
    case Kind::Enum:
      return CopyOfCell<int32_t, int64_t>(cell, isArray);
    case Kind::Int64:
      return CopyOfCell<int64_t>(cell, isArray);
    case Kind::Double:
      return CopyOfCell<double>(cell, isArray);
    case Kind::String:
      return CopyOfCell<std::string>(cell, isArray);
    case Kind::Color:
      return CopyOfCell<Rgba>(cell, isArray);
    case Kind::Vec2:
      return CopyOfCell<Vec2>(cell, isArray);
    case Kind::Vec2i:
      return CopyOfCell<Vec2i>(cell, isArray);
    default:
      return {};
  }
}

}  // namespace

ConfigTable* FindGameTable(std::string_view tableName) {
  ConfigTable* table = ConfigTable::Named(std::string("Project.Table.").append(tableName));
  return table && table->HasTids() ? table : nullptr;
}

std::optional<Any> FindTableValue(std::string_view tableName, int64_t tid, std::string_view columnName) {
  ConfigTable* table = FindGameTable(tableName);
  if (!table) return std::nullopt;
  const void* row = table->Find(tid);
  const TableColumn* column = table->RowType().FindColumn(columnName);
  if (!row || !column) return std::nullopt;
  // in_place wraps even an empty Any, which keeps an empty cell apart from a missing one.
  return std::optional<Any>(std::in_place, TableCellValue(*column, row));
}

Any TableCellValue(const TableColumn& column, const void* row) { return CopyOfCell(*column.type, column.In(row)); }

}  // namespace rules

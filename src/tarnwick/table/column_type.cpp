/*
 * Defines the built-in column types and the lookups by name. Each type is a constant with its
 * kind, its size in memory and, for colours and vectors, its components as columns at their
 * offsets. Both lookups scan in order and return a pointer to the first match, or null.
 */
#include "tarnwick/table/column_type.h"

#include "base/math/rgba.h"
#include "base/math/vec.h"

namespace tarnwick {

const NamedNumber* FindNamed(std::span<const NamedNumber> numbers, std::string_view name) {
  // The result points into the caller's array, and is valid only as long as that is.
  auto found = std::ranges::find(numbers, name, &NamedNumber::name);
  return found == numbers.end() ? nullptr : &*found;
}

const TableColumn* ColumnType::FindColumn(std::string_view columnName) const {
  auto found = std::ranges::find(columns, columnName, &TableColumn::name);
  return found == columns.end() ? nullptr : &*found;
}

namespace column_types {
namespace {

constexpr ColumnType kFloat{ColumnType::Kind::Float, "float", sizeof(float)};
constexpr TableColumn kChannels[] = {{"r", &kFloat, offsetof(Rgba, r)},
                                     {"g", &kFloat, offsetof(Rgba, g)},
                                     {"b", &kFloat, offsetof(Rgba, b)},
                                     {"a", &kFloat, offsetof(Rgba, a)}};
constexpr TableColumn kAxes[] = {{"x", &kFloat, offsetof(Vec2, x)}, {"y", &kFloat, offsetof(Vec2, y)}};
// Only the address of kInt32 is needed here, so its definition may come further down.
constexpr TableColumn kWholeAxes[] = {{"x", &kInt32, offsetof(Vec2i, x)}, {"y", &kInt32, offsetof(Vec2i, y)}};

}  // namespace

// With constinit these are ready before any dynamic initialization, so static initializers in
// other files can already read them.
constinit const ColumnType kBool{ColumnType::Kind::Bool, "bool", sizeof(bool)};
constinit const ColumnType kInt32{ColumnType::Kind::Int32, "int32", sizeof(int32_t)};
constinit const ColumnType kInt64{ColumnType::Kind::Int64, "int64", sizeof(int64_t)};
constinit const ColumnType kDouble{ColumnType::Kind::Double, "double", sizeof(double)};
constinit const ColumnType kString{ColumnType::Kind::String, "string", sizeof(std::string)};
constinit const ColumnType kColor{ColumnType::Kind::Color, "color", sizeof(Rgba), kChannels};
constinit const ColumnType kVec2{ColumnType::Kind::Vec2, "vec2", sizeof(Vec2), kAxes};
constinit const ColumnType kVec2i{ColumnType::Kind::Vec2i, "vec2i", sizeof(Vec2i), kWholeAxes};

}  // namespace column_types
}  // namespace tarnwick

#include "tarnwick/table/decoded_table.h"

#include <cstring>
#include <memory_resource>

#include "tarnwick/table/indented_reader.h"
#include "tarnwick/table/json_reader.h"

namespace tarnwick {

struct DecodedTable::Storage {
  ~Storage() {
    for (std::string* text : strings) std::destroy_at(text);
  }

  std::byte* Zeroed(size_t size) {
    return static_cast<std::byte*>(std::memset(arena.allocate(std::max<size_t>(size, 1), alignof(int64_t)), 0, size));
  }

  /// All zeros is the default of every type but a string.
  void ConstructStrings(const ColumnType& type, void* value) {
    if (type.kind == ColumnType::Kind::String) strings.push_back(new (value) std::string);
    for (const TableColumn& column : type.columns) {
      if (HoldsStrings(*column.type)) ConstructStrings(*column.type, column.In(value));
    }
  }

  static bool HoldsStrings(const ColumnType& type) {
    return type.kind == ColumnType::Kind::String || type.kind == ColumnType::Kind::Record;
  }

  std::pmr::monotonic_buffer_resource arena;
  std::vector<std::string*> strings;
  std::vector<KeyedRow> rows;
  std::pmr::unordered_map<std::string_view, size_t> positions{&arena};
};

DecodedTable DecodedTable::Decode(std::string_view text, const ColumnType& rowType) {
  DecodedTable table;
  if (text.starts_with('{')) {
    JsonReader(table).ReadRows(text, rowType);
  } else {
    ReadIndentedRows(text, rowType, table);
  }
  return table;
}

DecodedTable::DecodedTable() : m_Storage(std::make_unique<Storage>()) {}
DecodedTable::DecodedTable(DecodedTable&&) noexcept = default;
DecodedTable::~DecodedTable() = default;

std::span<const DecodedTable::KeyedRow> DecodedTable::Rows() const { return m_Storage->rows; }

const void* DecodedTable::Find(std::string_view key) const {
  auto found = m_Storage->positions.find(key);
  return found == m_Storage->positions.end() ? nullptr : m_Storage->rows[found->second].row;
}

void DecodedTable::Reserve(size_t rows) {
  m_Storage->rows.reserve(rows);
  m_Storage->positions.reserve(rows);
}

void* DecodedTable::AddRow(std::string_view key, const ColumnType& rowType) {
  char* characters = reinterpret_cast<char*>(m_Storage->Zeroed(key.size()));
  std::string_view ownKey(characters, key.copy(characters, key.size()));
  void* row = NewValues(rowType, 1);
  auto [position, isNew] = m_Storage->positions.try_emplace(ownKey, m_Storage->rows.size());
  if (isNew) m_Storage->rows.emplace_back();
  m_Storage->rows[position->second] = {ownKey, row};
  return row;
}

void* DecodedTable::NewValues(const ColumnType& type, size_t count) {
  std::byte* values = m_Storage->Zeroed(type.size * count);
  if (Storage::HoldsStrings(type)) {
    for (size_t i = 0; i < count; ++i) m_Storage->ConstructStrings(type, values + i * type.size);
  }
  return values;
}

void* DecodedTable::NewEntries(const ColumnType& mapType, size_t count) {
  std::byte* entries = m_Storage->Zeroed(mapType.EntrySize() * count);
  for (size_t i = 0; i < count; ++i) {
    std::byte* entry = entries + i * mapType.EntrySize();
    m_Storage->ConstructStrings(*mapType.key, entry);
    m_Storage->ConstructStrings(*mapType.element, entry + mapType.key->size);
  }
  return entries;
}

}  // namespace tarnwick

/*
 * Keeps all rows, keys and nested values of a table in one arena, and finds rows through hash
 * slots that hold row positions. Decode chooses a reader by the text's first character, and the
 * reader fills the table through AddRow, NewValues and NewEntries. Values start as zeroed memory
 * in which strings are then constructed.
 */
#include "tarnwick/table/decoded_table.h"

#include <cstring>
#include <memory_resource>

#include "base/container/flat_table.h"
#include "tarnwick/table/indented_reader.h"
#include "tarnwick/table/json_reader.h"

namespace tarnwick {

struct DecodedTable::Storage {
  // The arena releases memory without running destructors, so strings are destroyed here, while
  // the arena still exists.
  ~Storage() {
    for (std::string* text : strings) std::destroy_at(text);
  }

  std::byte* Zeroed(size_t size) {
    // At least one byte is requested, so that zero values still get a real address.
    return static_cast<std::byte*>(std::memset(arena.allocate(std::max<size_t>(size, 1), alignof(int64_t)), 0, size));
  }

  /// All zeros is the default of every type but a string.
  void ConstructStrings(const ColumnType& type, void* value) {
    if (type.kind == ColumnType::Kind::String) strings.push_back(new (value) std::string);
    for (const TableColumn& column : type.columns) {
      if (HoldsStrings(*column.type)) ConstructStrings(*column.type, column.In(value));
    }
  }

  // Arrays and maps do not count, since their elements are allocated apart and get their strings
  // there. A record counts even if it has none; walking it then constructs nothing.
  static bool HoldsStrings(const ColumnType& type) {
    return type.kind == ColumnType::Kind::String || type.kind == ColumnType::Kind::Record;
  }

  /// The slot of the key, or the empty one where it would go.
  uint32_t& SlotOf(std::string_view key) {
    // Needs a table with room. The reference is good only until MakeRoom replaces the slots.
    return slots.Find(std::hash<std::string_view>()(key), [&](Slot slot) { return rows[slot.row - 1].key == key; }).row;
  }

  /// Room for `count` rows with the slots at most half full.
  void MakeRoom(size_t count) {
    if (count <= slots.Room()) return;
    slots = Slots(count);
    // Slots hold positions, not pointers, so they can be rebuilt from the rows alone. The row at
    // position 0 is stored as 1.
    for (size_t position = 0; position < rows.size(); ++position) SlotOf(rows[position].key) = position + 1;
  }

  /// A row's position plus one; 0 for an empty slot.
  struct Slot {
    uint32_t row = 0;
    bool Free() const { return row == 0; }
  };
  /// A string's hash differs in its low bits already.
  using Slots = FlatTable<Slot, FlatHashes::AsGiven>;

  std::pmr::monotonic_buffer_resource arena;
  std::vector<std::string*> strings;
  std::vector<KeyedRow> rows;
  /// The rows by their keys.
  Slots slots;
};

DecodedTable DecodedTable::Decode(std::string_view text, const ColumnType& rowType) {
  DecodedTable table;
  // The brace must be the very first character: with a space before it, the text goes to the
  // indented reader.
  if (text.starts_with('{')) {
    JsonReader(table).ReadRows(text, rowType);
  } else {
    ReadIndentedRows(text, rowType, table);
  }
  return table;
}

DecodedTable::DecodedTable() : m_Storage(std::make_unique<Storage>()) {}
// Only the pointer to the storage moves, so rows and keys keep their addresses. The source is left
// without storage and must not be read again.
DecodedTable::DecodedTable(DecodedTable&&) noexcept = default;
DecodedTable::~DecodedTable() = default;

std::span<const DecodedTable::KeyedRow> DecodedTable::Rows() const { return m_Storage->rows; }

const void* DecodedTable::Find(std::string_view key) const {
  // Before the first row or Reserve there may be no slots to probe.
  if (m_Storage->slots.Room() == 0) return nullptr;
  uint32_t slot = m_Storage->SlotOf(key);
  return slot == 0 ? nullptr : m_Storage->rows[slot - 1].row;
}

void DecodedTable::Reserve(size_t rows) {
  m_Storage->rows.reserve(rows);
  m_Storage->MakeRoom(rows);
}

void* DecodedTable::AddRow(std::string_view key, const ColumnType& rowType) {
  char* characters = reinterpret_cast<char*>(m_Storage->Zeroed(key.size()));
  // The key is copied into the arena, so the caller's text need not outlive the call.
  std::string_view ownKey(characters, key.copy(characters, key.size()));
  void* row = NewValues(rowType, 1);
  // A slot stores position plus one in 32 bits, so the count must stay within that range.
  if (m_Storage->rows.size() >= std::numeric_limits<uint32_t>::max() - 1) throw TableError("too many rows");
  // Must come before SlotOf, whose reference would dangle if the slots were rebuilt afterwards.
  m_Storage->MakeRoom(m_Storage->rows.size() + 1);
  uint32_t& slot = m_Storage->SlotOf(ownKey);
  if (slot == 0) {
    m_Storage->rows.push_back({ownKey, row});
    slot = static_cast<uint32_t>(m_Storage->rows.size());
  } else {
    // The key keeps its first position but gets the new row. The old row stays in the arena, where
    // a ditto mark of the indented reader may still copy from it.
    m_Storage->rows[slot - 1].row = row;
  }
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
    // An entry is the key with its value directly behind it, at the offset of the key's size.
    m_Storage->ConstructStrings(*mapType.element, entry + mapType.key->size);
  }
  return entries;
}

}  // namespace tarnwick

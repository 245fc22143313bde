#pragma once

#include "tarnwick/common.h"
#include "tarnwick/table/column_type.h"

namespace tarnwick {

/// A table's text is malformed.
class TableError : public Error {
 public:
  using Error::Error;
};

/// Rows under their key texts, in the order of the text, and the memory of all that they point at.
class DecodedTable {
 public:
  struct KeyedRow {
    std::string_view key;
    const void* row;
  };

  /// Reads either form of a table's text (docs/logic/tables.md); an empty text has no rows. Throws TableError.
  static DecodedTable Decode(std::string_view text, const ColumnType& rowType);

  DecodedTable();
  DecodedTable(DecodedTable&&) noexcept;
  ~DecodedTable();

  std::span<const KeyedRow> Rows() const;
  const void* Find(std::string_view key) const;

  // For the decoders.

  /// Room for this many rows, so that adding them moves nothing.
  void Reserve(size_t rows);
  /// A default row under the key. It takes the place of an earlier row with that key.
  void* AddRow(std::string_view key, const ColumnType& rowType);
  /// `count` default values in a row. Never null.
  void* NewValues(const ColumnType& type, size_t count);
  /// `count` default entries for a map of this type. Never null.
  void* NewEntries(const ColumnType& mapType, size_t count);

 private:
  struct Storage;
  std::unique_ptr<Storage> m_Storage;
};

}  // namespace tarnwick

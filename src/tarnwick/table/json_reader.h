#pragma once

#include "tarnwick/common.h"
#include "tarnwick/table/decoded_table.h"

namespace tarnwick {

/// Reads JSON into the rows of a table: the whole of one in the JSON form, or one value of the indented form.
class JsonReader {
 public:
  explicit JsonReader(DecodedTable& table);
  ~JsonReader();

  void ReadRows(std::string_view text, const ColumnType& rowType);
  /// `value` must hold the type's default; "null" leaves it so.
  void ReadValue(std::string_view text, const ColumnType& type, void* value);

 private:
  class Parser;
  std::unique_ptr<Parser> m_Parser;
};

}  // namespace tarnwick

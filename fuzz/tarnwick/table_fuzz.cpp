#include "support/fuzz.h"
#include "tarnwick/table/decoded_table.h"
#include "tarnwick/table/logic.schema.h"

// Both forms of a table's text, told apart by the first character. Between them these rows have texts, maps,
// enumerations and records nested without end.
FUZZ(std::string_view text) {
  using namespace tarnwick;
  for (ConfigTable* table : {&EntityFlowTable::s_Table, &EntityTable::s_Table}) {
    try {
      DecodedTable::Decode(text, table->RowType());
    } catch (const TableError&) {
    }
  }
}

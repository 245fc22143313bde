/*
 * Reads one archive from the content folder and installs each registered config table from its own
 * entry, decoded by that table's row type.
 */
#include "server/role/tables.h"

#include "startup/table_archive.h"
#include "tarnwick/table/config_table.h"
#include "tarnwick/table/decoded_table.h"

namespace server {

void LoadTables(const Path& package) {
  const Path file = package / "Table.bytes";
  try {
    startup::TableArchive archive;
    archive.Read(file);
    archive.Finish();
    for (ConfigTable* table : ConfigTable::All()) {
      archive.Load(table->EntryName(), [table](const std::string& text) {
        if (text.empty()) throw Error(Format("it lacks {0}", table->EntryName()));
        table->Install(DecodedTable::Decode(text, table->RowType()));
      });
    }
  } catch (const std::exception& error) {
    // A failure part-way still leaves the tables before it installed, as nothing here takes them
    // back.
    throw Error(Format("The table archive {0} cannot be read: {1}", file, error.what()));
  }
}

}  // namespace server

/*
 * Requests tables in a set order, or installs them from a zip archive. RequestAll picks most of
 * its tables by the prefix of their dotted name and takes no account of results. InstallAll
 * instead goes through the whole registry, preloaded or not, and stops at the first failure.
 */
#include "rules/table/table_load.h"

#include "engine/sdk/zip_reader.h"
#include "rules/table/counters.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/structure.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/table/decoded_table.h"

namespace rules {
namespace {

std::vector<ConfigTable*> PreloadedTablesOf(std::string_view prefix) {
  std::vector<ConfigTable*> tables;
  for (ConfigTable* table : ConfigTable::All()) {
    // The prefix ends in a dot and must match from the start, so "Project.Tarnwick.Table." names
    // stay out of a search for "Project.Table.".
    if (table->IsPreloaded() && table->DottedName().starts_with(prefix)) tables.push_back(table);
  }
  return tables;
}

}  // namespace

std::vector<ConfigTable*> TableLoad::Load() {
  std::vector<ConfigTable*> tables = PreloadedTablesOf("Project.Table.");
  // The registry of value kinds closes the list, wherever its schema stands among the others.
  std::ranges::stable_partition(tables, [](const ConfigTable* table) { return table != &DataStructureTable::s_Table; });
  return tables;
}

void TableLoad::RequestAll() {
  auto request = [](const std::vector<ConfigTable*>& tables) { std::ranges::for_each(tables, &ConfigTable::Request); };
  request({&StoryTable::s_Table, &TaskInfoTable::s_Table, &IslandTable::s_Table});
  request(Load());
  request({&CounterIndexTable::s_Table});
  request(PreloadedTablesOf("Tarnwick.Table."));
  request(PreloadedTablesOf("Project.Tarnwick.Table."));
}

void TableLoad::InstallAll(const Path& archive) {
  const ZipReader zip(archive);
  const std::vector<ZipReader::Entry> entries = zip.Entries();
  for (ConfigTable* table : ConfigTable::All()) {
    try {
      auto entry = std::ranges::find(entries, table->EntryName(), &ZipReader::Entry::name);
      // Thrown inside the try, so that the handler adds the archive and the entry name, as it does
      // for a decoding error.
      if (entry == entries.end()) throw TableError("the table is missing");
      // Tables replaced before a later one fails keep their new rows.
      table->Replace(DecodedTable::Decode(zip.Read(*entry), table->RowType()));
    } catch (const Error& error) {
      throw TableError(Format("{0}, {1}: {2}", archive, table->EntryName(), error.what()));
    }
  }
}

}  // namespace rules

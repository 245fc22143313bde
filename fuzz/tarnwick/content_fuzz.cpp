/*
 * Compiles the input as a single content file, then decodes every entry that belongs to a known
 * table with that table's row type. CompileContent runs outside Guarded, so a base::Error from it
 * ends the run without a finding.
 */
#include "support/fuzz.h"
#include "tarnwick/authoring/content_compiler.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/decoded_table.h"
#include "tarnwick/table/unit_declaration.h"

using namespace tarnwick;

static const UnitDeclaration kFuzzedUnit(ComputeUnitCode::EXECUTE_FLOW, {true, {65600}});

// Whatever the compiler accepts, the client must be able to load.
FUZZ(std::string_view text) {
  const ContentFile file{"fuzz", std::string(text)};
  const CompiledContent content = CompileContent({&file, 1});
  for (const ConfigTable* table : ConfigTable::All()) {
    auto entry = content.entries.find(table->EntryName());
    if (entry == content.entries.end()) continue;
    if (!Guarded([&] { DecodedTable::Decode(entry->second, table->RowType()); })) std::abort();
  }
}

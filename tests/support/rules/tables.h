#pragma once

#include "rules/common.h"
#include "rules/table/derived_tables.h"
#include "support/tarnwick/tables.h"

namespace rules {

/// InstallContent, with the tables that the packer derives for the game.
inline CompiledContent InstallGameContent(std::string_view text) {
  CompiledContent content = CompileTestContent(text);
  AddDerivedTables(content);
  InstallCompiled(content);
  return content;
}

}  // namespace rules

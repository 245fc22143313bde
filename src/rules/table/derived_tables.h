#pragma once

#include "rules/common.h"
#include "tarnwick/authoring/content_compiler.h"

namespace rules {

/// Adds the game's tables that nobody writes, because they follow from other tables or from the code. Throws
/// ContentError.
void AddDerivedTables(CompiledContent& content);

}  // namespace rules

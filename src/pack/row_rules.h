#pragma once

#include "pack/common.h"
#include "server/common.h"
#include "tarnwick/authoring/content_compiler.h"

namespace pack {

/// Throws ContentError, with the file and line of the row at fault, for rows that read well one by one but that the
/// game cannot mean together: an order of rows that goes round in a circle, a package that is paid for or pays and
/// holds nothing, more than its container holds, an item with no icon, an answer in a talk that leads nowhere, a talk
/// that leads into another conversation, a story point of no kind that the story knows. What the columns mean, their
/// `check=` in the schema says.
void CheckRowMeanings(const CompiledContent& compiled);

}  // namespace pack

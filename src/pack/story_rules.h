#pragma once

#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Throws ContentError, with the file and line of the story's row, for a story point whose value names what exists
/// but cannot mean it there: a parameter of a kind of choices (a task-state point's `taskState`) that is none of
/// them, and a black mask whose task, which it ends, is neither the story's task, one that starts as that ends, nor
/// the task of a point before it in the chain, so that ending it fails.
void CheckStoryMeanings(const ContentRows& rows);

}  // namespace pack

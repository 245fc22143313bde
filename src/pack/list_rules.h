#pragma once

#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Throws ContentError, with the file and line of the row at fault, for lists and bounds that read well one by one
/// but that the game cannot mean: a list that it reads at least the first entry of and that is empty, one that has
/// an entry for each that another counts and whose length is not their sum, a list of rows that names a row twice, a
/// bound below its lower bound, a value to start from (a default) outside the bounds that go with it, a table of steps
/// (the bag's) whose capacity falls along its `next`, and two islands of one sea on one cell. What the columns mean,
/// their `check=` in the schema says.
void CheckListsAndBounds(const ContentRows& rows);

}  // namespace pack

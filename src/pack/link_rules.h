#pragma once

#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Throws ContentError, with the file and line of the row at fault, where a link that the content gives from both
/// ends says two things: a row whose column names one row of another table (an island's `sea_area`, its `scene`),
/// while a list of that table names the rows that belong to it (the sea's `islands`, the scene's `island`), is in the
/// list of the row that it names, and in no other; and a task that another's `next` starts waits for that one among
/// its `front`, or it would start without it. Which columns those are, their `refers=` in the schema says.
void CheckLinksAgree(const ContentRows& rows);

}  // namespace pack

#pragma once

#include "pack/common.h"
#include "pack/content_rows.h"
#include "server/common.h"

namespace pack {

/// Throws ContentError, with the file and line of the talk at fault, where the talks as a whole cannot be talked to
/// their end: a talk that leads on round in a circle, so that it never closes; an answer that leads on to another
/// answer, or a talk that opens on one, so that the player's words read as the character's; a line whose next talks
/// mix answers and lines; a first talk that nothing opens (no mode, and named by no task nor story point), and one
/// that a task opens with another character than its speaker; a line of a conversation that another character
/// speaks; a talk that waits (`condition=`) for a task that it starts or ends itself; a talk that starts and ends at
/// once an errand whose input must be handed in; and a line that ends an errand but waits (`talks=`) for a talk that
/// no one who took the errand can have said.
void CheckTalkGraph(const ContentRows& rows);

}  // namespace pack

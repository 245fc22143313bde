#pragma once

#include "pack/common.h"
#include "pack/content_rows.h"
#include "server/common.h"

namespace pack {

/// Throws ContentError, with the file and line of the talk at fault, where the talks as a whole cannot be talked to
/// their end, as the talk window walks them from what a tap, a task's button or the story opens:
/// - a talk that leads on round in a circle, so that it never closes;
/// - an answer that leads on to another answer, or to more than one talk, or a talk that opens on an answer, so
///   that the player's words read as the character's; a line whose next talks mix answers and lines;
/// - a `front` and a `next` that disagree, which would count the other answer as said;
/// - a line that another character speaks; a character's first talk that nothing opens; a start talk that a later
///   one always hides; a task's talk that starts midway, is another's, or does not fit its state;
/// - a talk that waits (`condition=`) for a task that it starts or ends itself, or a first talk for one that only its
///   own conversation starts; a talk that ends a task that starts by hand and that nothing starts;
/// - a talk that starts and ends at once an errand whose input must be handed in; a line that ends an errand but
///   waits (`talks=`) for a talk that no one who took the errand can have said, or waits for nothing and so hides the
///   offer;
/// - an errand whose giver and taker the tables tell apart.
void CheckTalkGraph(const ContentRows& rows);

}  // namespace pack

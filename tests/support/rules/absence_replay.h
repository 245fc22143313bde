#pragma once

#include "rules/common.h"

namespace rules {

/// For a program that runs no scheduler: tells, as a scheduler would, whether the game is replaying what fell due while
/// the player was away. Before each test it is not.
void TellReplaying(bool replaying);

}  // namespace rules

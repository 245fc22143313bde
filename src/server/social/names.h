// The names that roles go by, which other players are shown.
#pragma once

#include "server/common.h"

namespace server {

/// In UTF-16 units, as the client measures a name.
constexpr int kMaxNameLength = 32;

/// 1 to kMaxNameLength units of well-formed text, with no control character and no mark that turns the direction of
/// what follows, and something to see: characters that draw nothing (DrawsNothing) do not make a name.
bool IsFitName(std::string_view name);

}  // namespace server

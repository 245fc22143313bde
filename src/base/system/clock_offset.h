// A shift of the wall clock given on a command line, such as "8h", "90m" or "1h30m": for a play script that must find
// a night gone by, in the game and its server alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace base {

/// Milliseconds of a run of numbers, each followed by h, m, s or ms, and nothing else; none for anything other.
std::optional<int64_t> ParseClockOffset(std::string_view text);

/// Moves the wall clock by that much from now on. The clock since the start does not move.
void ShiftWallClock(int64_t milliseconds);

}  // namespace base

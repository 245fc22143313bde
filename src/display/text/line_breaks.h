#pragma once

#include "display/common.h"

namespace display {

/// For each character, whether a line may start with it, by the rules of Unicode. Main thread only.
std::vector<bool> FindLineBreaks(std::u32string_view text);
/// Whether the character ends its line.
bool IsLineEnd(char32_t code);
/// Whether the character is blank, and may hang over the end of a line.
bool IsBreakingSpace(char32_t code);
/// Whether the character takes no room and draws nothing: controls, joiners and the like.
bool IsIgnorable(char32_t code);

}  // namespace display

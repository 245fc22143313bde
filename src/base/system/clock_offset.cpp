/*
 * Turns text such as "-1h30m" into -5'400'000 ms by consuming a number and its unit on each pass,
 * and shifts the wall clock by such an amount.
 */
#include "base/system/clock_offset.h"

#include "base/system/clock.h"

namespace base {

std::optional<int64_t> ParseClockOffset(std::string_view text) {
  constexpr int64_t kMaxMilliseconds = int64_t{1} << 50;
  int64_t total = 0;
  bool negative = false;
  if (text.starts_with('-')) {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  while (!text.empty()) {
    int64_t number = 0;
    size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
      number = number * 10 + (text[digits] - '0');
      // Checked at each digit, so that the next multiplication by ten cannot overflow.
      if (number > kMaxMilliseconds) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
    int64_t unit = 0;
    // "ms" goes before the single letters, else "5ms" would be read as five minutes and then fail
    // on "s".
    if (text.starts_with("ms")) {
      unit = 1;
      text.remove_prefix(2);
    } else if (!text.empty() && (text[0] == 'h' || text[0] == 'm' || text[0] == 's')) {
      unit = text[0] == 'h' ? 3'600'000 : text[0] == 'm' ? 60'000 : 1'000;
      text.remove_prefix(1);
    } else {
      return std::nullopt;
    }
    // Dividing the limit avoids a product that could overflow.
    if (number > kMaxMilliseconds / unit) return std::nullopt;
    total += number * unit;
    if (total > kMaxMilliseconds) return std::nullopt;
  }
  return negative ? -total : total;
}

void ShiftWallClock(int64_t milliseconds) { Clock::SetWallMilliseconds(Clock::WallMilliseconds() + milliseconds); }

}  // namespace base

#pragma once

#include <cstdint>

namespace base {

/// A date and time of day in the Gregorian calendar, years 1 to 9999. It knows no time zone: add the zone's offset to
/// the milliseconds.
struct CalendarTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;

  /// Counted from 1970-01-01 00:00. Throws outside the calendar's years.
  static CalendarTime FromMilliseconds(int64_t milliseconds);
  /// Throws when there is no such date or time.
  int64_t ToMilliseconds() const;
  /// Sunday is 0.
  int WeekDay() const;

  friend auto operator<=>(const CalendarTime&, const CalendarTime&) = default;
};

}  // namespace base

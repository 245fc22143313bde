/*
 * Converts between milliseconds since 1970 and calendar fields, leaving leap years and month
 * lengths to std::chrono. FromMilliseconds also decides what is valid: ToMilliseconds converts its
 * result back through it and compares. DayOf does not check its date, so April 31 becomes May 1.
 */
#include "base/system/calendar.h"

#include <chrono>

#include "base/text/format.h"

namespace base {
namespace {

std::chrono::sys_days DayOf(const CalendarTime& time) { return std::chrono::year(time.year) / time.month / time.day; }

}  // namespace

CalendarTime CalendarTime::FromMilliseconds(int64_t milliseconds) {
  namespace chrono = std::chrono;
  const chrono::sys_time<chrono::milliseconds> time{chrono::milliseconds(milliseconds)};
  if (time < DayOf({1, 1, 1}) || time >= DayOf({10000, 1, 1})) {
    throw Error(Format("The time {0} ms lies outside the calendar", milliseconds));
  }
  // Floor, not truncation, so that times before 1970 fall in the right day: -1 ms gives midnight
  // of 1969-12-31 and 86'399'999 ms of day, thus 23:59:59.999.
  const chrono::sys_days midnight = chrono::floor<chrono::days>(time);
  const chrono::year_month_day date(midnight);
  const int ofDay = static_cast<int>((time - midnight).count());
  return {.year = static_cast<int>(date.year()),
          .month = static_cast<int>(unsigned(date.month())),
          .day = static_cast<int>(unsigned(date.day())),
          .hour = ofDay / 3'600'000,
          .minute = ofDay / 60'000 % 60,
          .second = ofDay / 1000 % 60,
          .millisecond = ofDay % 1000};
}

int64_t CalendarTime::ToMilliseconds() const {
  const int64_t days = DayOf(*this).time_since_epoch().count();
  const int64_t milliseconds = (((days * 24 + hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
  // Fields out of range carry over: hour 24 comes back as hour 0 of the next day, differs and
  // throws.
  if (FromMilliseconds(milliseconds) != *this) {
    throw Error(
        Format("There is no time {0}-{1:D2}-{2:D2} {3:D2}:{4:D2}:{5:D2}", year, month, day, hour, minute, second));
  }
  return milliseconds;
}

int CalendarTime::WeekDay() const { return std::chrono::weekday(DayOf(*this)).c_encoding(); }

}  // namespace base

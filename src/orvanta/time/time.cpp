/*
 * Derives game time from the device's local clock plus one offset, which SetServerTime sets, and
 * finds day and week starts by whole-day arithmetic on times shifted to UTC+8.
 */
#include "orvanta/time/time.h"

#include "base/system/clock.h"

namespace orvanta {
namespace {

constexpr int64_t kZoneSeconds = 8 * Time::HOUR;
constexpr int64_t kZoneMilliseconds = kZoneSeconds * 1000;
constexpr int64_t kDayMilliseconds = Time::DAY * 1000;
constexpr int kWeekDayOfDayZero = 4;

std::atomic<int64_t> s_StartTime = 0;
std::atomic<int64_t> m_TimeOffset = 0;

/// Days since 1970-01-01 in UTC+8, rounded down.
int64_t DayNumber(int64_t millisecond) {
  const int64_t local = millisecond + kZoneMilliseconds;
  // Division rounds toward zero, so a negative remainder takes one more off: a local time of -1 ms
  // is day -1, not 0.
  return local / kDayMilliseconds - (local % kDayMilliseconds < 0);
}

}  // namespace

DESCRIBE(TimeManager, "Orvanta.Time");

int64_t Time::LocalNowMillisecond() {
  return Clock::WallMilliseconds() + Clock::LocalOffsetMilliseconds() - kZoneMilliseconds;
}

int64_t Time::NowMillisecond() { return LocalNowMillisecond() + m_TimeOffset; }

void Time::SetServerTime(int64_t timestamp, int64_t offset) {
  s_StartTime = timestamp;
  m_TimeOffset = timestamp + offset - LocalNowMillisecond();
}

int64_t Time::StartTime() { return s_StartTime; }

void Time::SetStartTime(int64_t milliseconds) { s_StartTime = milliseconds; }

int64_t Time::GetZeroTime(int64_t second) { return (second + kZoneSeconds) / DAY * DAY - kZoneSeconds; }

// The first remainder can be negative, hence the second: day -5 gives -1, then 6, a Saturday.
int32_t Time::GetWeekDay(int64_t millisecond) { return ((DayNumber(millisecond) + kWeekDayOfDayZero) % 7 + 7) % 7; }

int64_t Time::GetWeekZeroTime(int64_t millisecond) {
  // Sunday's 0 becomes 6 and Monday's 1 becomes 0. Day 0, a Thursday, gives 3, so its week starts
  // on day -3.
  const int daysSinceMonday = (GetWeekDay(millisecond) + 6) % 7;
  return (DayNumber(millisecond) - daysSinceMonday) * kDayMilliseconds - kZoneMilliseconds;
}

}  // namespace orvanta

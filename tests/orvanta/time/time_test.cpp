/*
 * Checks day and week boundaries in UTC+8, then how the current time passes from the device clock
 * to the server's.
 */
#include "orvanta/time/time.h"

#include "base/system/clock.h"
#include "support/common.h"

namespace orvanta {
namespace {

constexpr int64_t kHourMs = Time::HOUR * 1000;
constexpr int64_t kDayMs = Time::DAY * 1000;
/// 2024-01-01 00:00 in UTC+8.
constexpr int64_t kMonday = 1'704'038'400'000;

TEST(Time, DaysAndWeeksBeginAtMidnightInTheGamesZone) {
  const struct {
    int64_t time;
    int weekDay;
    int64_t dayStart;
    int64_t weekStart;
  } cases[] = {
      {kMonday, 1, kMonday, kMonday},
      {kMonday + 2 * kDayMs + 12 * kHourMs, 3, kMonday + 2 * kDayMs, kMonday},
      {kMonday + 6 * kDayMs - 1, 6, kMonday + 5 * kDayMs, kMonday},
      {kMonday + 6 * kDayMs, 0, kMonday + 6 * kDayMs, kMonday},
      {kMonday - 1, 0, kMonday - kDayMs, kMonday - 7 * kDayMs},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.time);
    EXPECT_EQ(Time::GetWeekDay(each.time), each.weekDay);
    // GetZeroTime works in seconds, the other two in milliseconds.
    EXPECT_EQ(Time::GetZeroTime(each.time / 1000), each.dayStart / 1000);
    // Sunday is 0 yet ends the week: kMonday - 1 belongs to the week begun seven days before
    // kMonday.
    EXPECT_EQ(Time::GetWeekZeroTime(each.time), each.weekStart);
  }
}

TEST(Time, FollowsTheDeviceUntilTheServerSpeaks) {
  Clock::Freeze();
  Clock::SetWallMilliseconds(kMonday);
  Clock::SetLocalOffsetMilliseconds(0);
  // A device at offset 0 is eight hours off the game's zone, hence the shift.
  EXPECT_EQ(Time::NowMillisecond(), kMonday - 8 * kHourMs);

  Time::SetServerTime(5'000'000, 30);
  Clock::AdvanceMilliseconds(1000);
  // 5,000,000 + 30 + the 1,000 advanced; StartTime leaves out the 30.
  EXPECT_EQ(Time::NowMillisecond(), 5'001'030);
  EXPECT_EQ(Time::StartTime(), 5'000'000);
  EXPECT_EQ(Time::LocalNowMillisecond(), kMonday - 8 * kHourMs + 1000);
}

}  // namespace
}  // namespace orvanta

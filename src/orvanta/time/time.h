#pragma once

#include "orvanta/base/singleton.h"
#include "orvanta/common.h"

namespace orvanta {

/// Game time: the device's clock, corrected to the server's. Days and weeks begin at 00:00 in UTC+8. Any thread.
class Time {
 public:
  // In seconds.
  static constexpr int64_t MINUTE = 60;
  static constexpr int64_t HOUR = 3600;
  static constexpr int64_t DAY = 86400;
  static constexpr int64_t WEEK = 604800;

  /// 1970-01-01 08:00, in ticks of 100 ns since the year 1.
  static constexpr int64_t UnixStartTicks = 621'356'256'000'000'000;

  /// The device's local date and time, counted from 1970-01-01 08:00: Unix time only on a device set to UTC+8.
  static int64_t LocalNowMillisecond();
  static int64_t LocalNow() { return LocalNowMillisecond() / 1000; }

  /// Unix time by the server's clock; the local time until SetServerTime.
  static int64_t NowMillisecond();
  static int64_t Now() { return NowMillisecond() / 1000; }

  /// Makes NowMillisecond run on from `timestamp + offset`.
  static void SetServerTime(int64_t timestamp, int64_t offset);
  /// The `timestamp` of the last SetServerTime.
  static int64_t StartTime();
  static void SetStartTime(int64_t milliseconds);

  /// The start of the day, in seconds.
  static int64_t GetZeroTime(int64_t second);
  /// Sunday is 0.
  static int32_t GetWeekDay(int64_t millisecond);
  /// The start of the week, in milliseconds. Weeks run from Monday to Sunday.
  static int64_t GetWeekZeroTime(int64_t millisecond);
};

/// The clock's entry in the list of modules; it has no work of its own.
class TimeManager : public SingletonOf<TimeManager> {
  REFLECTED(TimeManager);

 public:
  int32_t Priority() const override { return kFirstPriority; }
};

}  // namespace orvanta

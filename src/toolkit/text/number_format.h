#pragma once

#include "toolkit/common.h"

namespace toolkit {

enum class NumberFormatType : int32_t {
  None,
  TimeStandard,
  TimeSimple,
  TimeMinimalism,
  TimePass,
  TimeDate,
  TimeHMS,
  TimeHM,
  TimeMS,
  TimeStandardHM,
  TimeDateHorizontalBar,
  CoinsThousandths,
  NumPlusMinus,
  TimeStandardForBigTwo,
  TimeDateHMSHorizontalBar,
  CoinsAbbr,
  TimeDateMDHorizontalBar,
};

/// Durations, dates and amounts as the player reads them, with unit words of the current language.
class NumberFormat {
 public:
  /// Durations and dates are given in milliseconds; durations are rounded up to seconds. An unknown type gives "".
  static std::string Format(int64_t number, NumberFormatType type);

  /// "1d2h0m5s", from the largest unit that is not 0.
  static std::string TimeStandard(int64_t seconds);
  /// "1d2h", "2h0m" or "0m5s"
  static std::string TimeStandardForBigTwo(int64_t seconds);
  /// "1d2h1m"; the minutes are rounded up, and may be 60.
  static std::string TimeStandardHM(int64_t seconds);
  /// "1d02:00:05", "02:00:05" or "00:05"
  static std::string TimeSimple(int64_t seconds);
  /// "1d2h" or "2:0:5"
  static std::string TimeMinimalism(int64_t seconds);
  /// "3 days ago"
  static std::string TimePass(int64_t seconds);
  /// "26:00:05"
  static std::string TimeHourMinuteSecond(int64_t seconds);
  /// "26:01"; the minutes are rounded up within their hour, and may be 60.
  static std::string TimeHourMinute(int64_t seconds);
  /// "1560:05"
  static std::string TimeMinuteSecond(int64_t seconds);

  // Unix time, shown at UTC+8 wherever the device is.

  /// "2024/03/09"
  static std::string TimeDate(int64_t seconds);
  /// "2024-03-09"
  static std::string TimeDateHorizontalBar(int64_t seconds);
  /// "2024-03-09 08:05:00"
  static std::string TimeDateHmsHorizontalBar(int64_t seconds);
  /// "03-09"
  static std::string TimeDateMDHorizontalBar(int64_t seconds);

  /// "1.2M" or "123万". A language chooses its units by leaving the texts of the others empty.
  static std::string CoinsAbbr(int64_t number);

  // Text ids, which the game sets at start-up.
  static inline int64_t localizeIdDay, localizeIdHour, localizeIdMinute, localizeIdSecond;
  static inline int64_t localizeIdDayAgo, localizeIdHourAgo, localizeIdMinuteAgo, localizeIdJustNow;
  /// 10^3, 10^4, 10^6, 10^8 and 10^9.
  static inline int64_t localizeIdNumberK, localizeIdNumberTK, localizeIdNumberM, localizeIdNumberHM, localizeIdNumberB;
  /// 10^12, 10^15, 10^16 and 10^18.
  static inline int64_t localizeIdNumberT, localizeIdNumberQ1, localizeIdNumberHB, localizeIdNumberQ2;
  /// Beyond 64 bits.
  static inline int64_t localizeIdNumberHQ, localizeIdNumberS1, localizeIdNumberS2, localizeIdNumberO1;
};

}  // namespace toolkit

/*
 * Turns numbers into text: durations, dates and shortened amounts. Format is the way in by type;
 * for times it takes milliseconds and hands on whole seconds, which is what the methods for the
 * single formats expect. Unit words are asked of LocalizationManager on each call, and a missing
 * word counts as empty, by which the amounts tell which units a language has.
 */
#include "toolkit/text/number_format.h"

#include "base/system/calendar.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/time/time.h"

namespace toolkit {

DESCRIBE_ENUM(NumberFormatType, "Core", None, TimeStandard, TimeSimple, TimeMinimalism, TimePass, TimeDate, TimeHMS,
              TimeHM, TimeMS, TimeStandardHM, TimeDateHorizontalBar, CoinsThousandths, NumPlusMinus,
              TimeStandardForBigTwo, TimeDateHMSHorizontalBar, CoinsAbbr, TimeDateMDHorizontalBar);

namespace {

template <class... Args>
std::string UnitText(int64_t textId, const Args&... args) {
  return LocalizationManager::Instance()->GetString(textId, args...).value_or("");
}

/// The parts of a negative duration are all negative.
struct DurationParts {
  // 93,784 seconds give 1 day, 2 hours, 3 minutes and 4 seconds: each part is what the next larger
  // unit leaves over, divided by its own unit.
  explicit DurationParts(int64_t total)
      : days(total / Time::DAY),
        hours(total % Time::DAY / Time::HOUR),
        minutes(total % Time::HOUR / Time::MINUTE),
        seconds(total % Time::MINUTE) {}

  void RoundUpToMinutes() {
    // A started minute counts as a whole one: 3 minutes and 4 seconds become 4 minutes.
    if (seconds > 0) ++minutes;
  }

  std::string Days() const { return ToText(days) + UnitText(NumberFormat::localizeIdDay); }
  std::string Hours() const { return ToText(hours) + UnitText(NumberFormat::localizeIdHour); }
  std::string Minutes() const { return ToText(minutes) + UnitText(NumberFormat::localizeIdMinute); }
  std::string Seconds() const { return ToText(seconds) + UnitText(NumberFormat::localizeIdSecond); }
  /// Those of the two that a duration of this length shows.
  std::string DaysAndHours() const { return days > 0 ? Days() + Hours() : hours > 0 ? Hours() : ""; }

  int64_t days, hours, minutes, seconds;
};

/// The pattern's arguments are year, month, day, hour, minute and second.
std::string DateText(std::string_view pattern, int64_t seconds) {
  constexpr int64_t kZoneSeconds = 8 * Time::HOUR;
  // Eight hours are added whatever the zone of the device. The arithmetic saturates, so an extreme
  // time is held at the end of the range and does not overflow.
  const auto date = CalendarTime::FromMilliseconds(SaturatingMultiply(SaturatingAdd(seconds, kZoneSeconds), 1000));
  return Format(pattern, date.year, date.month, date.day, date.hour, date.minute, date.second);
}

// The exponent must be from 0 to 18: below that the recursion has no end, and 10 to the 19th
// exceeds int64_t. Callers therefore test for kUnreachable first.
constexpr int64_t PowerOfTen(int exponent) { return exponent == 0 ? 1 : 10 * PowerOfTen(exponent - 1); }

struct CoinUnit {
  /// Stands for a size or a limit that no number reaches.
  static constexpr int kUnreachable = 19;

  bool Covers(int64_t number) const { return limitExponent == kUnreachable || number < PowerOfTen(limitExponent); }
  // Counts tenths of the unit and drops the rest, so one decimal can be shown without floating
  // point: 12,345,678 with exponent 6 gives 123, for 12.3.
  int64_t Tenths(int64_t number) const { return exponent == kUnreachable ? 0 : number / PowerOfTen(exponent - 1); }

  const int64_t* textId;
  // One unit is 10 to this power, and the number must be below 10 to the limitExponent: 6 and 9
  // mean millions, for numbers under a thousand million.
  int exponent;
  int limitExponent = kUnreachable;
};

/// In the order in which they are tried.
constexpr CoinUnit kCoinUnits[] = {
    {&NumberFormat::localizeIdNumberTK, 4, 8},
    {&NumberFormat::localizeIdNumberM, 6, 9},
    {&NumberFormat::localizeIdNumberHM, 8, 12},
    {&NumberFormat::localizeIdNumberB, 9, 12},
    {&NumberFormat::localizeIdNumberT, 12, 16},
    {&NumberFormat::localizeIdNumberQ1, 15, 18},
    {&NumberFormat::localizeIdNumberHB, 16},
    {&NumberFormat::localizeIdNumberQ2, 18},
    {&NumberFormat::localizeIdNumberHQ, CoinUnit::kUnreachable},
    {&NumberFormat::localizeIdNumberS1, CoinUnit::kUnreachable},
    {&NumberFormat::localizeIdNumberS2, CoinUnit::kUnreachable},
    {&NumberFormat::localizeIdNumberO1, CoinUnit::kUnreachable},
};

bool LanguageIsChinese() {
  const LocalizationLanguage language = LocalizationManager::Instance()->Language();
  return language == LocalizationLanguage::ChineseSimplified || language == LocalizationLanguage::ChineseTraditional;
}

}  // namespace

std::string NumberFormat::Format(int64_t number, NumberFormatType type) {
  // Durations round up, so 1 millisecond left still shows as 1 second; dates round toward zero, so
  // 1,999 falls in second 1.
  const int64_t duration = CeilToInt64(static_cast<float>(number) / 1000);
  const int64_t date = number / 1000;
  switch (type) {
    case NumberFormatType::None:
      return ToText(number);
    case NumberFormatType::TimeStandard:
      return TimeStandard(duration);
    case NumberFormatType::TimeSimple:
      return TimeSimple(duration);
    case NumberFormatType::TimeMinimalism:
      return TimeMinimalism(duration);
    case NumberFormatType::TimePass:
      return TimePass(duration);
    case NumberFormatType::TimeDate:
      return TimeDate(date);
    case NumberFormatType::TimeHMS:
      return TimeHourMinuteSecond(duration);
    case NumberFormatType::TimeHM:
      return TimeHourMinute(duration);
    case NumberFormatType::TimeMS:
      return TimeMinuteSecond(duration);
    case NumberFormatType::TimeStandardHM:
      return TimeStandardHM(duration);
    case NumberFormatType::TimeDateHorizontalBar:
      return TimeDateHorizontalBar(date);
    case NumberFormatType::CoinsThousandths:
      return ToText(number, "N0");
    case NumberFormatType::NumPlusMinus:
      return ToText(number, "+#;-#;0");
    case NumberFormatType::TimeStandardForBigTwo:
      return TimeStandardForBigTwo(duration);
    case NumberFormatType::TimeDateHMSHorizontalBar:
      return TimeDateHmsHorizontalBar(date);
    case NumberFormatType::CoinsAbbr:
      return CoinsAbbr(number);
    case NumberFormatType::TimeDateMDHorizontalBar:
      return TimeDateMDHorizontalBar(date);
  }
  return "";
}

std::string NumberFormat::TimeStandard(int64_t seconds) {
  if (seconds < 0) return "0";
  const DurationParts parts(seconds);
  // Under a minute the seconds stand alone; from then on minutes and seconds are both shown even
  // at 0, so 3,600 gives 1 hour, 0 minutes and 0 seconds.
  return seconds < Time::MINUTE ? parts.Seconds() : parts.DaysAndHours() + parts.Minutes() + parts.Seconds();
}

std::string NumberFormat::TimeStandardForBigTwo(int64_t seconds) {
  if (seconds <= -Time::HOUR) return "0";
  const DurationParts parts(seconds);
  // Shows the two largest parts and drops the rest: 93,784 gives 1 day and 2 hours, 7,384 gives 2
  // hours and 3 minutes.
  if (seconds >= Time::DAY) return parts.DaysAndHours();
  return seconds >= Time::HOUR ? parts.Hours() + parts.Minutes() : parts.Minutes() + parts.Seconds();
}

std::string NumberFormat::TimeStandardHM(int64_t seconds) {
  if (seconds <= -Time::MINUTE) return "0";
  DurationParts parts(seconds);
  parts.RoundUpToMinutes();
  return parts.DaysAndHours() + parts.Minutes();
}

std::string NumberFormat::TimeSimple(int64_t seconds) {
  if (seconds <= -Time::HOUR) return "0";
  if (seconds < Time::HOUR) return TimeMinuteSecond(seconds);
  // Just the remainder of the day is passed on, so the hours stay below 24: 93,784 gives the day
  // and then 02:03:04.
  return (seconds >= Time::DAY ? DurationParts(seconds).Days() : "") + TimeHourMinuteSecond(seconds % Time::DAY);
}

std::string NumberFormat::TimeMinimalism(int64_t seconds) {
  const DurationParts parts(seconds);
  if (seconds >= Time::DAY) return parts.DaysAndHours();
  // Nothing is padded, so 3,725 gives 1:2:5. The base:: is needed, since within this class Format
  // names the member.
  return base::Format("{0}:{1}:{2}", parts.hours, parts.minutes, parts.seconds);
}

std::string NumberFormat::TimePass(int64_t seconds) {
  // Whole units only, so 7,199 seconds are still 1 hour ago. A negative number passes all three
  // tests and gets the last text.
  if (seconds >= Time::DAY) return UnitText(localizeIdDayAgo, seconds / Time::DAY);
  if (seconds >= Time::HOUR) return UnitText(localizeIdHourAgo, seconds / Time::HOUR);
  if (seconds >= Time::MINUTE) return UnitText(localizeIdMinuteAgo, seconds / Time::MINUTE);
  return UnitText(localizeIdJustNow);
}

std::string NumberFormat::TimeHourMinuteSecond(int64_t seconds) {
  // Hours do not wrap at a day: 90,000 gives 25:00:00.
  return ToText(seconds / Time::HOUR, "D2") + ":" + TimeMinuteSecond(seconds % Time::HOUR);
}

std::string NumberFormat::TimeHourMinute(int64_t seconds) {
  DurationParts parts(seconds % Time::HOUR);
  parts.RoundUpToMinutes();
  return base::Format("{0:D2}:{1:D2}", seconds / Time::HOUR, parts.minutes);
}

std::string NumberFormat::TimeMinuteSecond(int64_t seconds) {
  // Minutes pass 59 when an hour or more is given: 3,725 gives 62:05.
  return base::Format("{0:D2}:{1:D2}", seconds / Time::MINUTE, seconds % Time::MINUTE);
}

std::string NumberFormat::TimeDate(int64_t seconds) { return DateText("{0}/{1:D2}/{2:D2}", seconds); }

std::string NumberFormat::TimeDateHorizontalBar(int64_t seconds) { return DateText("{0}-{1:D2}-{2:D2}", seconds); }

std::string NumberFormat::TimeDateHmsHorizontalBar(int64_t seconds) {
  return DateText("{0}-{1:D2}-{2:D2} {3:D2}:{4:D2}:{5:D2}", seconds);
}

std::string NumberFormat::TimeDateMDHorizontalBar(int64_t seconds) { return DateText("{1:D2}-{2:D2}", seconds); }

std::string NumberFormat::CoinsAbbr(int64_t number) {
  if (number < 1000) return ToText(number);
  // A language with a word for thousands uses it below a million, without a decimal: 12,345 gives
  // 12 and the word.
  if (const std::string thousand = UnitText(localizeIdNumberK); number < 1'000'000 && !thousand.empty()) {
    return ToText(number / 1000) + thousand;
  }
  // A language with a word for ten thousands writes amounts below 100,000 in full.
  if (number < 100'000 && !UnitText(localizeIdNumberTK).empty()) return ToText(number);

  for (const CoinUnit& unit : kCoinUnits) {
    // The first unit that covers the number and has a word wins, so the order of the table decides
    // where ranges overlap.
    const std::string word = unit.Covers(number) ? UnitText(*unit.textId) : "";
    if (word.empty()) continue;
    const int64_t tenths = unit.Tenths(number);
    // 1,234,567 at exponent 4 has 1,234 tenths: 123.4 and the word, or 123 and the word in
    // Chinese, where the decimal is left out.
    return base::Format(LanguageIsChinese() ? "{0}{2}" : "{0}.{1}{2}", tenths / 10, tenths % 10, word);
  }
  return ToText(number, "N0");
}

}  // namespace toolkit

/*
 * Checks how numbers become text: durations, dates, ages and signs by format type, then large
 * amounts shortened with each language's units. The unit words are localized strings whose ids sit
 * in static fields of the formatter. A test therefore first gives the language and its words, and
 * after that calls the formatter; units that got no word in the latest call take no part.
 */
#include "toolkit/text/number_format.h"

#include "orvanta/localization/localization_manager.h"
#include "support/orvanta/runtime_fixture.h"

namespace toolkit {
namespace {

class NumberFormats : public RuntimeTest {
 protected:
  using N = NumberFormat;

  // Gives each word a fresh id, stores that id in the formatter's field and registers the word
  // under it. The old strings are removed first, so a field that still holds an id from an earlier
  // call finds no text.
  void Speak(LocalizationLanguage language, std::initializer_list<std::pair<int64_t*, const char*>> words) {
    if (!LocalizationManager::Instance()) Start<LocalizationManager>();
    LocalizationManager::Instance()->RemoveAllRawStrings();
    LocalizationManager::Instance()->SetLanguage(language);
    for (auto [id, word] : words) LocalizationManager::Instance()->AddRawString(*id = ++m_LastId, word);
  }

 private:
  // Counts on across calls within a test, so an id left in a field by an earlier call can't match
  // a new word.
  int64_t m_LastId = 0;
};

TEST_F(NumberFormats, DurationsDatesAndSigns) {
  Speak(LocalizationLanguage::English, {{&N::localizeIdDay, "d"},
                                        {&N::localizeIdHour, "h"},
                                        {&N::localizeIdMinute, "m"},
                                        {&N::localizeIdSecond, "s"},
                                        {&N::localizeIdDayAgo, "{0} days ago"},
                                        {&N::localizeIdHourAgo, "{0} hours ago"},
                                        {&N::localizeIdMinuteAgo, "{0} minutes ago"},
                                        {&N::localizeIdJustNow, "now"}});
  using enum NumberFormatType;
  // Numbers are milliseconds for the time formats. Durations round up to the second, so 59,500 is
  // 60 s, "1m0s". Formats ending in minutes round up to the minute without carrying into hours:
  // 3,599,000 is 59 min 59 s, shown as "60m". Ages round down: 119,000 is "1 minutes ago". Dates
  // are eight hours ahead of UTC, so 1,709,913,600,000, which is 16:00 UTC on 8 March, is already
  // the 9th, and one millisecond less is still the 8th.
  const std::tuple<NumberFormatType, int64_t, const char*> cases[] = {
      {None, -1234, "-1234"},
      {TimeStandard, 1, "1s"},
      {TimeStandard, 59'500, "1m0s"},
      {TimeStandard, 3'600'000, "1h0m0s"},
      {TimeStandard, 86'405'000, "1d0h0m5s"},
      {TimeStandard, -1000, "0"},
      {TimeStandardForBigTwo, 0, "0m0s"},
      {TimeStandardForBigTwo, 3'600'000, "1h0m"},
      {TimeStandardForBigTwo, 3'725'000, "1h2m"},
      {TimeStandardForBigTwo, 86'400'000, "1d0h"},
      {TimeStandardForBigTwo, 90'000'000, "1d1h"},
      {TimeStandardForBigTwo, -65'000, "-1m-5s"},
      {TimeStandardForBigTwo, -3'600'000, "0"},
      {TimeStandardHM, 3'599'000, "60m"},
      {TimeStandardHM, 120'000, "2m"},
      {TimeStandardHM, 0, "0m"},
      {TimeStandardHM, 86'401'000, "1d0h1m"},
      {TimeStandardHM, -59'000, "0m"},
      {TimeStandardHM, -60'000, "0"},
      {TimeSimple, 0, "00:00"},
      {TimeSimple, 3'600'000, "01:00:00"},
      {TimeSimple, 86'400'000, "1d00:00:00"},
      {TimeSimple, 90'000'000, "1d01:00:00"},
      {TimeMinimalism, 3'605'000, "1:0:5"},
      {TimeMinimalism, 86'400'000, "1d0h"},
      {TimeMinimalism, 90'000'000, "1d1h"},
      {TimePass, -5000, "now"},
      {TimePass, 59'000, "now"},
      {TimePass, 60'000, "1 minutes ago"},
      {TimePass, 119'000, "1 minutes ago"},
      {TimePass, 3'600'000, "1 hours ago"},
      {TimePass, 7'200'000, "2 hours ago"},
      {TimePass, 86'400'000, "1 days ago"},
      {TimePass, 259'200'000, "3 days ago"},
      {TimeHMS, 93'605'000, "26:00:05"},
      {TimeHM, 61'000, "00:02"},
      {TimeHM, 3'599'000, "00:60"},
      {TimeHM, 93'605'000, "26:01"},
      {TimeMS, 6'005'000, "100:05"},
      {TimeDate, 0, "1970/01/01"},
      {TimeDateHorizontalBar, 1'709'913'600'000, "2024-03-09"},
      {TimeDateHMSHorizontalBar, 999, "1970-01-01 08:00:00"},
      {TimeDateMDHorizontalBar, 1'709'913'599'999, "03-08"},
      {CoinsThousandths, -1234567, "-1,234,567"},
      {NumPlusMinus, 5, "+5"},
      {NumPlusMinus, -5, "-5"},
      {NumPlusMinus, 0, "0"},
      {NumberFormatType{17}, 5, ""},
  };
  for (auto [type, number, text] : cases) EXPECT_EQ(N::Format(number, type), text) << EnumName(type) << " " << number;
}

TEST_F(NumberFormats, EachLanguageAbbreviatesWithItsOwnUnits) {
  const auto expect = [](std::initializer_list<std::pair<int64_t, const char*>> cases) {
    for (auto [number, text] : cases) EXPECT_EQ(N::CoinsAbbr(number), text);
  };
  Speak(LocalizationLanguage::English, {{&N::localizeIdNumberK, "K"},
                                        {&N::localizeIdNumberM, "M"},
                                        {&N::localizeIdNumberTK, ""},
                                        {&N::localizeIdNumberB, "B"},
                                        {&N::localizeIdNumberT, "T"},
                                        {&N::localizeIdNumberQ1, "Qa"},
                                        {&N::localizeIdNumberQ2, "Qi"}});
  // Amounts are cut, not rounded: 1,999 is "1K" and 1,299,999 is "1.2M". From M on there is one
  // decimal. A larger unit doesn't start at its own size: 5,000,000,000,000,000 is still counted
  // in T. Negative amounts are written out.
  expect({{-5000, "-5000"},
          {999, "999"},
          {1000, "1K"},
          {1999, "1K"},
          {1'000'000, "1.0M"},
          {1'299'999, "1.2M"},
          {1'000'000'000, "1.0B"},
          {5'000'000'000'000'000, "5000.0T"},
          {50'000'000'000'000'000, "50.0Qa"},
          {INT64_MAX, "9.2Qi"}});

  Speak(LocalizationLanguage::ChineseSimplified,
        {{&N::localizeIdNumberTK, "万"}, {&N::localizeIdNumberHM, "亿"}, {&N::localizeIdNumberHB, "京"}});
  // Here the units show no decimals, and the first starts at ten times its size: 99,999 is written
  // out, while 1,234,567 / 10,000 = 123.4 gives 123.
  expect({{99'999, "99999"}, {100'000, "10万"}, {1'234'567, "123万"}, {100'000'000, "1亿"}, {INT64_MAX, "922京"}});

  Speak(LocalizationLanguage::German, {});
  // With no unit word at all, the number is written in full with separators.
  expect({{1234, "1,234"}});
  // The one unit that has a word is used even for an amount far below it, so 1,234 comes out as
  // 0.0 of it.
  Speak(LocalizationLanguage::German, {{&N::localizeIdNumberS2, "S"}});
  expect({{1234, "0.0S"}});
}

}  // namespace
}  // namespace toolkit

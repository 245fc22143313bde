/*
 * Shows a time in milliseconds as hour and minute digits. The control sets a total in seconds when
 * it starts, and from then on each write to that total rewrites the four digit storages.
 */
#include "base/text/text.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class HourMinute : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::string stores;
    for (const char* name : {"Time", "Total", "HT", "HU", "MT", "MU"})
      stores += Format(R"("{0}": {{"components": {{"DPStorageForInt64": {{}}}}}}, )", name);
    Show(stores +
         R"("Clock": {"components": {"DCTimeHourMinute": {"dataProvider": "/Time", "totalTimeStorage": "/Total",
        "hourTensDigitStorage": "/HT", "hourUnitsDigitStorage": "/HU", "minuteTensDigitStorage": "/MT",
        "minuteUnitsDigitStorage": "/MU"}}})");
  }
  std::array<int64_t, 5> Shown() {
    return {Stored<Int64>("Total"), Stored<Int64>("HT"), Stored<Int64>("HU"), Stored<Int64>("MT"), Stored<Int64>("MU")};
  }
};

TEST_F(HourMinute, TheTotalStartsAtTheTimeInStartedSeconds) {
  // Seconds are rounded up, so 1 ms gives 1, and a negative time gives 0.
  for (const auto& [time, total] : {std::pair<int64_t, int64_t>{5'400'000, 5400}, {1, 1}, {-5, 0}, {3'599'000, 3599}}) {
    // The total is taken when the control starts, so the time is stored while the clock is off.
    Node("Clock")->SetActive(false);
    Store("Time", time);
    Node("Clock")->SetActive(true);
    Step();
    Settle();
    EXPECT_EQ(Stored<Int64>("Total"), total) << time;
  }
}

TEST_F(HourMinute, StartedMinutesCountWholeAndATotalAboveTheTimeLeavesTheDigits) {
  Store("Time", 360'000'000);
  // Hours round down and minutes up: 3599 gives 0 hours and 60 minutes, 3601 gives 1 and 1. The
  // time allows 360000 seconds, so 360001 leaves the zeros of the case before it.
  const std::tuple<int64_t, std::array<int64_t, 5>> cases[] = {
      {5400, {5400, 0, 1, 3, 0}}, {1, {1, 0, 0, 0, 1}}, {3599, {3599, 0, 0, 6, 0}},     {360000, {360000, 10, 0, 0, 0}},
      {3601, {3601, 0, 1, 0, 1}}, {0, {0, 0, 0, 0, 0}}, {360001, {360001, 0, 0, 0, 0}}, {-1, {-1, 0, 0, 0, 0}},
  };
  for (const auto& [total, shown] : cases) {
    Store("Total", total);
    EXPECT_EQ(Shown(), shown) << total;
  }
}

}  // namespace
}  // namespace project

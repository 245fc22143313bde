/*
 * Checks whether a daily refresh is due, and which listed tid first matches a target, on a screen
 * whose parts are wired by path. The tests write the time points and the last refresh into storage
 * parts, move the server clock and read the parts that depend on them. Points are seconds after
 * midnight, whereas the clock and the last refresh are in milliseconds.
 */
#include "base/text/text.h"
#include "binding/provider/provider_test.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class DailyRefresh : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Show(Replace(R"("Points": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Last": {"components": {"DPStorageForInt64": {}}},
        "Due": {"components": {"DPCanFlushForEveryTime": {"flushTimePointDataProvider": "/Points",
                                                          "lastFlushTimeDataProvider": "/Last"}}},
        "First": {"components": {"DPFirstMatchTableTidInList": {"dpTidList": "/Points", "targetTides": [9, 3]}}})",
                 "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()));
    Part<DataProvider>("Due").Value();
  }
  void Points(const Numbers& points) {
    Part<DPStorage>("Points").SetContent<orvanta::List<Int64>>(points);
    Step();
  }
  /// Milliseconds at a time of day of the day that the clock is in.
  static int64_t At(int64_t day, double hours) { return (day + static_cast<int64_t>(hours * 3600)) * 1000; }
};

TEST_F(DailyRefresh, ARefreshIsDueOncePassedUntilTheLastOneIsPastIt) {
  Points({64800, 18000});
  const int64_t today = Time::GetZeroTime(Time::Now()) + 2 * 86400;
  // The points are 18:00 and 5:00. At 4:00 neither has come today, so yesterday's 18:00 decides: a
  // last refresh at 19:00 the day before (19 - 24) is recent enough, one at 17:00 is not.
  const std::tuple<double, double, bool> cases[] = {
      {6, 4, true}, {6, 5.5, false}, {4, 19 - 24, false}, {4, 17 - 24, true}, {19, 17, true}, {19, 18.5, false},
  };
  for (const auto& [nowHours, lastHours, due] : cases) {
    Time::SetServerTime(At(today, nowHours), 0);
    // Storing -1 first makes the next store a change of value, whatever the case before left
    // there.
    Store("Last", int64_t{-1});
    Store("Last", At(today, lastHours));
    EXPECT_EQ(Stored<Boolean>("Due"), due) << nowHours << " " << lastHours;
  }
}

TEST_F(DailyRefresh, AfterTodaysPointsTheLastRefreshIsWeighedAgainstYesterdaysLatest) {
  // A point past the day's end has not come today; its moment a day earlier has, and the last refresh is older.
  Points({100000, 0});
  const int64_t today = Time::GetZeroTime(Time::Now()) + 2 * 86400;
  // 100000 s is 27:46:40, so yesterday's falls at 3:46:40 today: a last refresh at 1:00 is older
  // than that and one at 4:00 is not, though both are past today's point at 0:00.
  const std::tuple<double, double, bool> cases[] = {{12, 1, true}, {12, 4, false}, {12, -1, true}};
  for (const auto& [nowHours, lastHours, due] : cases) {
    Time::SetServerTime(At(today, nowHours), 0);
    Store("Last", int64_t{-1});
    Store("Last", At(today, lastHours));
    EXPECT_EQ(Stored<Boolean>("Due"), due) << nowHours << " " << lastHours;
  }
}

TEST_F(DailyRefresh, ANewPointIsWeighedOnceBesidesTheTicks) {
  Points({64800});
  int assigned = 0;
  // The event reports Booleans at large, so the handler counts just the sets whose target is the
  // object that Due shows.
  const Subscription sets = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { assigned += Same(target, Part<DataProvider>("Due").Value()); });
  // Ten frames hold as many ticks of the clock wherever they start.
  Step(10);
  const int ticks = std::exchange(assigned, 0);
  Cast<orvanta::List<Int64>>(Part<DataProvider>("Points").Value())->AddItem(Int64::New(18000));
  Step(10);
  EXPECT_EQ(assigned, ticks + 1) << "the frames' ticks, and one for the point";
}

TEST_F(DailyRefresh, NoRefreshTimeMeansNoneIsDue) {
  Points({});
  Store("Last", int64_t{0});
  Step(3);
  EXPECT_FALSE(Stored<Boolean>("Due"));
}

// The list's order decides, not that of the targets: 7, 3, 9 against targets 9, 3 gives 3. Without
// a match the value is null, and a later match fills it again.
TEST_F(DailyRefresh, TheFirstTidThatIsATargetOrNone) {
  Points({7, 3, 9});
  EXPECT_EQ(Stored<Int64>("First"), 3);
  Points({7, 8});
  EXPECT_FALSE(Part<DataProvider>("First").Value());
  Points({9, 1, 1});
  EXPECT_EQ(Stored<Int64>("First"), 9);
}

}  // namespace
}  // namespace project

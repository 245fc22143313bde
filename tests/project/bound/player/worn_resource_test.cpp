/*
 * Checks the foreseen level of a resource that changes while worn: a stored level carried forward
 * from a start time at a speed given as a percentage of the maximum. The fixture keeps the inputs
 * in stores, Foresee() binds the provider to them, and Pass() moves the clock and steps so that
 * its timer can run. The cases cover growth up to the maximum, a changed speed, a start taken
 * away, and a drain that counts only time online.
 */
#include "base/system/clock.h"
#include "base/text/text.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using WornResource = ScreenTest;

TEST_F(WornResource, AWornResourceIsNotForeseenBeforeTheLogin) {
  std::string inputs;
  for (const char* name : {"Stored", "Max", "Start"})
    inputs += Format(R"("{0}": {{"components": {{"DPStorageForInt64": {{}}}}}}, )", name);
  Show(inputs +
       R"("Speed": {"components": {"DPStorageForDouble": {}}}, "Carry": {"components": {"DPStorageForDouble": {}}},
      "Worn": {"components": {"DPGlobalPlayerWearResourcePropertyHandleForAuto": {"dataProvider": "/Stored",
        "maxValueDataProvider": "/Max", "startTimeDataProvider": "/Start", "percentVelocityDataProvider": "/Speed",
        "tempValueDataProvider": "/Carry"}}})");
  Store("Stored", int64_t{50});
  Store("Start", int64_t{1000});
  // The stored 50 is not shown either: before the login the result is 0, even with a start time
  // set.
  EXPECT_EQ(Stored<Int64>("Worn"), 0);
}

/// Logged in, off any scene: the speed is the percentage's alone, 36 a percent of the maximum of 100 an hour.
class WornForesight : public SingletonTest {
 protected:
  static constexpr int64_t kHour = 3'600'000;

  void SetUp() override {
    StartSingletons("");
    LogIn();
    stored->SetValue(int64_t{50});
    max->SetValue(int64_t{100});
    // A hundredth of a percent each second is 36 percent in 3600 seconds, which is 36 an hour with
    // a maximum of 100.
    speed->SetValue(0.01);
  }
  Ptr<DataProvider> Foresee() {
    return binding::AddBound<DataProvider>("DPGlobalPlayerWearResourcePropertyHandleForAuto",
                                           {{"dataProvider", Ptr<DataProvider>(stored)},
                                            {"maxValueDataProvider", Ptr<DataProvider>(max)},
                                            {"startTimeDataProvider", Ptr<DataProvider>(start)},
                                            {"percentVelocityDataProvider", Ptr<DataProvider>(speed)},
                                            {"tempValueDataProvider", Ptr<DataProvider>(carry)}});
  }
  // The clock alone changes nothing that is shown; the steps after it let the provider's timer run
  // and its result come through.
  void Pass(int64_t milliseconds) {
    Clock::AdvanceMilliseconds(milliseconds);
    Step(2);
  }

  const Ptr<binding::DPStorageForInt64> stored = binding::AddBound<binding::DPStorageForInt64>("DPStorageForInt64"),
                                        max = binding::AddBound<binding::DPStorageForInt64>("DPStorageForInt64"),
                                        start = binding::AddBound<binding::DPStorageForInt64>("DPStorageForInt64");
  const Ptr<binding::DPStorageForDouble> speed = binding::AddBound<binding::DPStorageForDouble>("DPStorageForDouble"),
                                         carry = binding::AddBound<binding::DPStorageForDouble>("DPStorageForDouble");
};

TEST_F(WornForesight, TheLevelGrowsFromItsStartAtItsSpeedUntilTheMaximumAndAChangedSpeedStartsAgainFromNow) {
  start->SetValue(Time::NowMillisecond() - kHour);
  const Ptr<DataProvider> worn = Foresee();
  Step();
  EXPECT_EQ(Shown<Int64>(worn), 86) << "an hour at 36";
  // Half an hour at 36 adds 18 to 86, which would be 104 without the maximum.
  Pass(kHour / 2);
  EXPECT_EQ(Shown<Int64>(worn), 100) << "no further than the maximum";

  // The start still lies an hour and a half back. If that time were counted again at the new
  // speed, the level would be at its maximum; instead it begins anew at 50, and a quarter of an
  // hour at 72 then adds 18.
  speed->SetValue(0.02);
  Step(2);
  EXPECT_EQ(Shown<Int64>(worn), 50) << "the same start at another speed: the stored level, from now";
  Pass(kHour / 4);
  EXPECT_EQ(Shown<Int64>(worn), 68) << "a quarter of an hour at 72";
}

// Without a start time nothing is foreseen: the stored level shows, and the timer that moved it is gone.
TEST_F(WornForesight, AStartTakenAwayStopsTheLevelAtTheStoredOne) {
  start->SetValue(Time::NowMillisecond() - kHour / 4);
  const Ptr<DataProvider> worn = Foresee();
  Step();
  ASSERT_EQ(Shown<Int64>(worn), 59) << "a quarter of an hour at 36";
  // A start of 0 means no start time, and the 9 already foreseen are dropped from the shown level,
  // not kept.
  start->SetValue(int64_t{0});
  Step(2);
  EXPECT_EQ(Shown<Int64>(worn), 50);
  Pass(kHour / 4);
  EXPECT_EQ(Shown<Int64>(worn), 50);
}

TEST_F(WornForesight, OnlyTheTimeOnlineDrainsTheLevelDownToNothing) {
  // Out from two hours before now until an hour before: -28.125 an hour online, truncated toward zero.
  const int64_t now = Time::NowMillisecond();
  saved.role.set_logout_time(now - 2 * kHour);
  saved.role.set_login_time(now - kHour);
  // The logout and login times are written to the saved role, so the session has to be set up
  // again for them to count.
  Reconnect();
  speed->SetValue(-0.0078125);
  // In the first case the start is half an hour before the logout, and with the hour since the
  // login that makes 1.5 hours: 1.5 * -28.125 = -42.1875, cut to -42, so 50 becomes 8. Four hours
  // back gives 3 hours online and more than 50 lost, so 0. A quarter of an hour gives -7.03, cut
  // to -7, so 43.
  const struct {
    const char* what;
    int64_t since;
    double carry;
    int64_t shown;
  } cases[] = {
      {"from before the logout: an hour and a half online", 5 * kHour / 2, 0, 8},
      {"a carry of the other sign is dropped, and nothing is counted", 5 * kHour / 2, 0.6, 50},
      {"no lower than nothing", 4 * kHour, 0, 0},
      {"after the login", kHour / 4, 0, 43},
  };
  Ptr<DataProvider> worn;
  for (const auto& c : cases) {
    // The provider of the case before is removed first, so that it does not react to the new start
    // and carry, and each case begins with a fresh calculation.
    if (worn) DestroyNow(worn->Owner());
    start->SetValue(now - c.since);
    carry->SetValue(c.carry);
    worn = Foresee();
    Step();
    EXPECT_EQ(Shown<Int64>(worn), c.shown) << c.what;
  }
  // Goes on with the last case, from 43: another hour at -28.125 leaves 14.875, shown as 14. A
  // drain first cut to 28 would show 15.
  Pass(kHour);
  EXPECT_EQ(Shown<Int64>(worn), 14) << "the timer goes on from the last calculation";
}

}  // namespace
}  // namespace project

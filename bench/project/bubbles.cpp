/*
 * Compares the time of frames that refresh 200 used-bubble counts while 1,000 reservations stand
 * with the time while 10 stand. Both sides share one logged-in fixture, so each sample adds its
 * own reservations and counts, times forty frames and removes everything again before the next
 * sample starts.
 */
#include "base/system/clock.h"
#include "project/bound/automation/automation_fixture.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/figure.h"

namespace project {
namespace {

/// The automation screens' used-bubble counts, over reservations whose windows follow each other through an hour.
class Reservations : public AutomationTest {
 public:
  Reservations() {
    SetUp();
    SetGlobal(logic::DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT, Int64::New(1'000'000));
    LogInAt(std::nullopt);
  }
  ~Reservations() override { TearDown(); }
  void TestBody() override {}

  /// Ticks of 200 counts, each 500 ms on, while so many reservations stand.
  double Time(int reservations) {
    const int64_t start = Now();
    // Starts are spread evenly over the hour: 360,000 ms apart for 10 reservations, 3,600 ms for
    // 1,000. The 64-bit factor comes first because 3,600,000 * 999 does not fit in 32 bits.
    for (int i = 0; i < reservations; ++i) {
      EntityAutomationState::AddBubblePreDeduct(100 + i, 7, start + int64_t{3'600'000} * i / reservations, 60'000);
    }
    std::vector<Weak<SceneObject>> counts;
    for (int i = 0; i < 200; ++i) {
      const auto used = AddBound("DPUsedPreDeductBubbleCount");
      used->Value();
      counts.push_back(used->Owner());
    }
    Step(2);
    double seconds = 0;
    for (int round = 0; round < 40; ++round) {
      Clock::AdvanceMilliseconds(500);
      seconds += bench::RunningSeconds([&] { Step(); });
    }
    for (const Weak<SceneObject>& count : counts) DestroyNow(count);
    for (int i = 0; i < reservations; ++i) EntityAutomationState::RemoveBubblePreDeduct(100 + i);
    Step();
    return seconds;
  }
};

FIGURE("bubbles.read", 2) {
  Reservations reservations;
  return RatioOfTimes([&] { return reservations.Time(1'000); }, [&] { return reservations.Time(10); });
}

}  // namespace
}  // namespace project

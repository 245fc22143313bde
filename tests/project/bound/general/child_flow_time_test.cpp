#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class ChildFlowTime : public ScreenTest {
 protected:
  static constexpr Tid kWork = 77;

  void SetUp() override {
    ScreenTest::SetUp();
    Install("entity Kid = 991  parent=Subject infinitely");
    parent = Subject();
  }
  /// A record of the flow on the child, `into` ms after its start (none: not started). Returns the start.
  int64_t Running(Ptr<Entity> child, std::optional<int64_t> into, int64_t duration, int64_t skipped) {
    const int64_t start = into ? Time::NowMillisecond() - *into : 0;
    OnWorker([&] {
      const Ref<FlowRunning> record = FlowRunning::New();
      record->StartTime()->SetValue(start);
      record->Duration()->SetValue(duration);
      record->SkipDuration()->SetValue(skipped);
      child->FlowRunningMap()->SetItem(kWork, record);
    });
    return start;
  }
  /// Frames move the clock: the times are taken in the last one.
  static int64_t Since(int64_t start) { return Time::NowMillisecond() - start; }
  std::string Times() { return Dump(Part<DataProvider>("Times").Value()); }
  int64_t TimeAt(int index) { return Cast<List<Int64>>(Part<DataProvider>("Times").Value())->GetItem(index)->Value(); }
  void ShowTimes(std::string_view extra = "") {
    Show(Format(R"("Parent": {{"components": {{"DPEntity": {{"entityTid": {0}}}}}}},
        "Times": {{"components": {{"DPChildFlowRunningTimeForNoBuff": {{"entity": "/Parent", "childrenEntityTid": 991,
          "flowTid": {1}{2}}}}}}}, "Sound": {{"components": {{"DPAssetForAudioClip": {{}}}}}})",
                parent->Tid(), kWork, extra));
  }

  Ref<Entity> parent;
};

TEST_F(ChildFlowTime, EachChildShowsHowLongItsFlowHasRunWithWhatWasSkipped) {
  const Ref<Entity> a = AddEntity("Kid", {}, parent), b = AddEntity("Kid", {}, parent),
                    c = AddEntity("Kid", {}, parent);
  // 1 s into 5 s with 2 s skipped; 4 s into it, when the skip would pass the end; not started.
  const int64_t aStart = Running(a, 1000, 5000, 2000), bStart = Running(b, 4000, 9000, 6000);
  Running(c, std::nullopt, 5000, 0);
  ShowTimes();
  EXPECT_EQ(Times(), Format("[{0}, {1}, 0]", Since(aStart) + 2000, Since(bStart)));

  // A start is noticed; a clock behind the start shows 0.
  OnWorker([&] { c->FlowRunningMap()->GetItem(kWork)->StartTime()->SetValue(Time::NowMillisecond() + 60'000); });
  Step();
  EXPECT_EQ(TimeAt(2), 0);
  int64_t cStart = 0;
  OnWorker([&] { c->FlowRunningMap()->GetItem(kWork)->StartTime()->SetValue(cStart = Time::NowMillisecond() - 100); });
  Step();
  const std::string shown = Times();
  const int64_t cShown = TimeAt(2);
  EXPECT_EQ(cShown, Since(cStart));

  // Without a timer the times stand still; a child that goes moves the rest up, and the last entry stays.
  StepSeconds(1);
  EXPECT_EQ(Times(), shown);
  OnWorker([&] { parent->Children()->DelItem(0); });
  Step();
  EXPECT_EQ(Times(), Format("[{0}, {1}, {2}]", Since(bStart), Since(cStart), cShown));
}

TEST_F(ChildFlowTime, ATimerKeepsTheTimesMovingAndASoundNameIsText) {
  const int64_t start = Running(AddEntity("Kid", {}, parent), 1000, 60'000, 0);
  ShowTimes(R"(, "flushType": "Second")");
  StepSeconds(2);
  // Within the timer's half second.
  const int64_t shown = TimeAt(0);
  EXPECT_LE(shown, Since(start));
  EXPECT_GT(shown, Since(start) - 600);
  EXPECT_EQ(Dump(Part<DataProvider>("Sound").Value()), "");
}

// A child's flow that begins after the list was made is heard of; another flow of the child is no concern.
TEST_F(ChildFlowTime, AFlowThatBeginsLaterIsHeardOfAndAnotherFlowIsNot) {
  const Ref<Entity> kid = AddEntity("Kid", {}, parent);
  ShowTimes();
  EXPECT_EQ(Times(), "[0]");
  const int64_t start = Running(kid, 1000, 60'000, 0);
  Step();
  const int64_t shown = TimeAt(0);
  EXPECT_EQ(shown, Since(start));
  StepSeconds(1);
  OnWorker([&] { kid->FlowRunningMap()->SetItem(kWork + 1, FlowRunning::New()); });
  Step();
  EXPECT_EQ(TimeAt(0), shown) << "without a timer the time stands still";
}

}  // namespace
}  // namespace project

#include "project/automation/automation_fixture.h"
#include "support/figure.h"

namespace project {
namespace {

/// The replay of an absence whose one task starts again every `delayMs`: its 61 s window holds 61,000 / delayMs starts.
class Starts : public AutomationTest {
 public:
  explicit Starts(int64_t delayMs) {
    capOfStarts = 1'000'000;
    SetUp();
    AddInsect(11, kFieldUid);
    ScriptStep::s_Run = [delayMs](AutomationTask& task) {
      AutomationTaskInfo::MoveStep(task, delayMs, 0);
      return StepResultInfo::Success();
    };
  }
  ~Starts() override {
    ScriptStep::s_Run = nullptr;
    TearDown();
  }
  void TestBody() override {}

  /// From the login to the batch.
  double Time() {
    const int64_t start = kServerNow - 3'600'000;
    return bench::Seconds([&] {
      LogInAt(start + 1, start);
      Expect(Cmd::TarnwickDo);
    });
  }
};

FIGURE("automation.starts", 13) {
  return bench::RatioOfTimes([] { return Starts(61'000 / 4'000).Time(); }, [] { return Starts(61'000 / 400).Time(); });
}

}  // namespace
}  // namespace project

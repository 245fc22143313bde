#include "support/figure.h"
#include "support/tarnwick/logic_test.h"

namespace tarnwick {
namespace {

class LoopRuntime : public LogicTest {
 public:
  LoopRuntime() {
    SetUp();
    Install(R"(
      extend Subject
        flow ShortLoop = 23
          DURABILITY_INCREASE VALUE=1 on=NON_NEG_INTEGER
          LOOP_BY_TIMES TIMES=10_000
        flow LongLoop = 24
          DURABILITY_INCREASE VALUE=1 on=NON_NEG_INTEGER
          LOOP_BY_TIMES TIMES=100_000
    )");
    Set(DynamicPropertyCode::NON_NEG_INTEGER, 0);
  }
  void TestBody() override {}

  /// A first request is not counted: it pays for the allocator's tidying up after the other side of the comparison.
  double Time(const char* flow) {
    Request(flow);
    return Request(flow);
  }

 private:
  /// The flow runs on the worker, and is timed there: the main thread only waits for it, and what a busy machine keeps
  /// the worker waiting for a processor is left out as it would be on the thread that measures.
  double Request(const char* flow) {
    Settle();
    const Uid subject = Subject()->Uid();
    const Tid id = Id(flow);
    const RequestParams none = Encode({});
    return OnWorker([&] {
      return bench::RunningSeconds([&] {
        if (!Manager().DoNow(subject, id, none, {.ignoreClientCheck = true})) throw Error("The flow failed");
      });
    });
  }
};

FIGURE("flow.loop", 13) {
  LoopRuntime runtime;
  return RatioOfTimes([&] { return runtime.Time("Subject.LongLoop"); },
                      [&] { return runtime.Time("Subject.ShortLoop"); });
}

}  // namespace
}  // namespace tarnwick

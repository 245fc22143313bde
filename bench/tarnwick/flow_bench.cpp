#include "support/figure.h"
#include "support/tarnwick/logic_test.h"

namespace tarnwick {
namespace {

/// A farm with as many plots as a measurement asks for.
class FlowRuntime : public LogicTest {
 public:
  FlowRuntime() {
    SetUp();
    Install(R"(
      entity Farm = 10
      entity Plot = 20  parent=Farm infinitely
        flow Create = 21
          UPGRADE
          DURABILITY_INITIALIZE VALUE=1
        flow Tend = 22
          DURABILITY_INITIALIZE VALUE=5
          DURABILITY_INCREASE VALUE=2
          DURABILITY_REDUCE VALUE=1
          NOW_TIME
          DYNAMIC_PROPERTY_FOR_INT64 on=DURABILITY
          STATIC_PROPERTY_FOR_INT64 INT64=3
          ENTITY_UID_LIST_FOR_PARENT
          DURABILITY_INITIALIZE VALUE=1 on=INTEGER
          DURABILITY_INCREASE VALUE=1 on=INTEGER
          DURABILITY_INCREASE VALUE=1 on=NON_NEG_INTEGER
        flow ShortLoop = 23
          DURABILITY_INCREASE VALUE=1 on=NON_NEG_INTEGER
          LOOP_BY_TIMES TIMES=10_000
        flow LongLoop = 24
          DURABILITY_INCREASE VALUE=1 on=NON_NEG_INTEGER
          LOOP_BY_TIMES TIMES=100_000
    )");
    m_Farm = AddEntity("Farm");
    m_Plot = AddEntity("Plot", {{DynamicPropertyCode::NON_NEG_INTEGER, 0}}, m_Farm);
  }
  void TestBody() override {}

  /// The time of so many requests, each with its check run, real run and commit. A first round is not counted: it
  /// pays for the allocator's tidying up after the other side of the comparison.
  double Time(int entities, const char* flow, int requests) {
    Round(entities, flow, requests);
    return Round(entities, flow, requests);
  }

 private:
  double Round(int entities, const char* flow, int requests) {
    const bool creates = Id(flow) == Id("Plot.Create");
    const RequestParams params = Encode({{ComputeUnitCode::UPGRADE, m_Farm->Uid()}});
    OnWorker([&] { Resize(entities); });
    Settle();
    return OnWorker([&] {
      return bench::Seconds([&] {
        for (int i = 0; i < requests; ++i) {
          if (!Manager().DoNow(creates ? 0 : m_Plot->Uid(), Id(flow), params, {})) throw Error("The flow failed");
        }
      });
    });
  }

  /// Uids run from 1 without a gap, and all but the first are the farm's children.
  void Resize(int entities) {
    for (Uid uid = Manager().LargestUid(); uid > entities; --uid) {
      Manager().RemoveEntity(uid);
      m_Farm->Children()->DelItem(m_Farm->Children()->Count() - 1);
    }
    for (Uid uid = Manager().LargestUid() + 1; uid <= entities; ++uid) {
      Manager().AddEntity(Entity::New(uid, Id("Plot"), uid - 1, m_Farm->Uid()));
      m_Farm->Children()->AddItem(Int64::New(uid));
    }
  }

  Ref<Entity> m_Farm, m_Plot;
};

FIGURE("flow.scale", 2) {
  FlowRuntime runtime;
  return RatioOfTimes([&] { return runtime.Time(5'000, "Plot.Tend", 100); },
                      [&] { return runtime.Time(100, "Plot.Tend", 100); });
}

FIGURE("flow.create", 3) {
  FlowRuntime runtime;
  return RatioOfTimes([&] { return runtime.Time(5'000, "Plot.Create", 20); },
                      [&] { return runtime.Time(100, "Plot.Create", 20); });
}

FIGURE("flow.loop", 13) {
  FlowRuntime runtime;
  return RatioOfTimes([&] { return runtime.Time(2, "Plot.LongLoop", 1); },
                      [&] { return runtime.Time(2, "Plot.ShortLoop", 1); });
}

}  // namespace
}  // namespace tarnwick

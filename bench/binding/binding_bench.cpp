/*
 * Measures what data binding costs per frame, in time and allocations, and what it costs to tear
 * down. A screen holds pairs of a provider and a renderer that listens to it; changing some of the
 * values and stepping a frame sends the changes through.
 */
#include "binding/base/data_binding.h"
#include "binding/common.h"
#include "engine/frame/frame.h"
#include "support/binding/binding_test.h"
#include "support/figure.h"

namespace binding {
namespace {

class BoundGauge : public ValueRenderer {
  REFLECTED(BoundGauge);
  void Execute() override { bench::Keep(*input); }

 public:
  Input<Int64> input;
};
DESCRIBE(BoundGauge, "Bench").Relied(FIELD(input));

// Uses the test fixture outside a test run, so SetUp is called by hand. Each figure declares it
// before its screen, so that the screen is destroyed first.
struct BindingRuntime : BindingTest {
  BindingRuntime() {
    SetUp();
    DataRenderer::Family().ForbidAsyncInitialize = true;
  }
  void TestBody() override {}
};

/// Providers, each with a listening renderer.
class BoundScreen {
 public:
  explicit BoundScreen(int components) {
    // Each object carries two components, so 10,000 components make 5,000 values.
    for (int i = 0; i < components / 2; ++i) {
      Ptr<SceneObject> object = SceneObject::Create("item", m_Root);
      Ptr<GivenProvider> provider = object->AddComponent<GivenProvider>();
      provider->Give(m_Values.emplace_back(Int64::New()));
      Ptr<BoundGauge> gauge = object->AddComponent<BoundGauge>([&](BoundGauge& added) { added.input = provider; });
      gauge->OpenEventListen();
      gauge->Do();
    }
  }
  ~BoundScreen() {
    DestroyNow(m_Root);
    Frame::Step();
  }

  void Change(size_t count) {
    ++m_Round;
    // Spreads the changes evenly: 10 of 5,000 values are those at 0, 500 and so on to 4,500. A
    // count above the number of values would hit some twice. The growing round gives each call a
    // new number to set.
    for (size_t i = 0; i < count; ++i) m_Values[i * m_Values.size() / count]->SetValue(m_Round);
  }

 private:
  Weak<SceneObject> m_Root = SceneObject::Create("screen");
  std::vector<Ref<Int64>> m_Values;
  int64_t m_Round = 0;
};

void FrameWithTenChanges(BoundScreen& screen) {
  screen.Change(10);
  Frame::Step();
}

/// Each size is alone in the process while it is timed, so that a cost that grows with all components would show.
double SecondsForFrames(int components) {
  BoundScreen screen(components);
  for (int i = 0; i < 5; ++i) FrameWithTenChanges(screen);
  return bench::RunningSeconds([&] {
    for (int i = 0; i < 500; ++i) FrameWithTenChanges(screen);
  });
}

// Both sizes change ten values a frame, so the ratio stays near one as long as the cost follows
// the changes and not the components.
FIGURE("binding.dispatch", 1.5) {
  BindingRuntime runtime;
  return RatioOfTimes([] { return SecondsForFrames(10'000); }, [] { return SecondsForFrames(100); });
}

FIGURE("binding.allocations", 0) {
  BindingRuntime runtime;
  BoundScreen screen(10'000);
  for (int i = 0; i < 5; ++i) FrameWithTenChanges(screen);
  return Allocations([&] { FrameWithTenChanges(screen); });
}

FIGURE("binding.teardown", 13) {
  BindingRuntime runtime;
  // Each temporary screen dies at the end of its statement, with no frame stepped between the
  // changes and the teardown. All its values have changed by then, and ten times the components
  // should cost about ten times as much.
  return Ratio([] { BoundScreen(10'000).Change(5'000); }, [] { BoundScreen(1'000).Change(500); });
}

}  // namespace
}  // namespace binding

/*
 * Measures what running tweens cost a frame, in time by their number and in allocations. Both
 * figures freeze the clock, start the tweens and step one frame before measuring, which leaves the
 * first frame's work out.
 */
#include "display/tween/tween.h"
#include "display/common.h"

#include "base/system/clock.h"
#include "support/engine/engine_test.h"
#include "support/figure.h"

namespace display {
namespace {

/// What the tweens drive: one number each.
class BenchDial : public RefCounted {
 public:
  float value = 0;
};

/// Tweens that outlast the measure, each with a step action, half of them on a target.
std::vector<Ref<BenchDial>> StartTweens(int count) {
  std::vector<Ref<BenchDial>> dials;
  for (int i = 0; i < count; ++i) {
    const Ref<BenchDial> dial = dials.emplace_back(Make<BenchDial>());
    // The callbacks capture a raw pointer while the returned vector owns the dials, so the caller
    // keeps it as long as the tweens run.
    BenchDial* raw = dial.Get();
    Ref<Tween> tween = Tweens::To<float>({dial, [raw] { return raw->value; }},
                                         {dial, [raw](float value) { raw->value = value; }}, 1, 1e6f);
    tween->OnStep({dial, [raw] { bench::Keep(raw->value); }});
    if (i % 2 == 0) tween->SetTarget(dial);
  }
  return dials;
}

double TimeFrames(int tweens) {
  const std::vector<Ref<BenchDial>> dials = StartTweens(tweens);
  StepFrames(1);
  const double seconds = RunningSeconds([] { StepFrames(1); });
  // Without this, the tweens of one sample would still run in the next.
  Tweens::Clear();
  return seconds;
}

FIGURE("tween.frame", 13) {
  Clock::Freeze();
  Frame::ResetClock();
  return RatioOfTimes([] { return TimeFrames(10'000); }, [] { return TimeFrames(1'000); });
}

FIGURE("tween.allocations", 0) {
  Clock::Freeze();
  Frame::ResetClock();
  const std::vector<Ref<BenchDial>> dials = StartTweens(1'000);
  StepFrames(1);
  return Allocations([] { StepFrames(100); });
}

}  // namespace
}  // namespace display

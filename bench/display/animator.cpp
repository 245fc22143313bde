/*
 * Counts the allocations of 100 frames in which 500 animated walkers play, after a warm-up of as
 * many frames. The walkers come from a template written to temporary content, whose two states
 * lead to each other, so that they go on changing state.
 */
#include "display/animation/animator.h"
#include "display/common.h"

#include "engine/assets/template.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"
#include "support/figure.h"

namespace display {
namespace {

class BenchWalker : public Component {
  REFLECTED(BenchWalker);

  // The clip's event at 0.2 finds this method by the name "Step" and passes it "left", so a new
  // name here must go into the template too.
  void Step(const std::string& foot) { bench::Keep(foot); }
};
DESCRIBE(BenchWalker, "Bench").Method(METHOD(Step));

class BenchStateWatcher : public StateBehaviour {
  REFLECTED(BenchStateWatcher);
};
DESCRIBE(BenchStateWatcher, "Bench");

// The frames that are counted hold fades, behaviours, events, and fields that blend and that jump.
FIGURE("animator.allocations", 0) {
  const TempContent content;
  content.Write("walker.template", R"({
    "components": {"BenchWalker": {}, "Animator": {"controller": {"layers": {"Base": {
      "behaviours": {"BenchStateWatcher": {}},
      "states": {
        "Walk": {"transitions": [{"to": "Rest", "fade": 0.1}], "clip": {"events": [[0.2, "Step", "left"]], "objects": {
          "Body": {"position": [[0, [0, 0]], [0.4, [1, 1]]], "SpriteRenderer:sortingOrder": [[0, 0], [0.2, 1]]}}}},
        "Rest": {"transitions": [{"to": "Walk", "fade": 0.1}], "clip": {"objects": {
          "Body": {"SpriteRenderer:color": [[0, "red"], [0.4, "blue"]]}}}}}}}}}},
    "children": {"Body": {"components": {"SpriteRenderer": {}}}}})");
  const Ref<Template> walker = Assets::Require<Template>("walker");
  for (int i = 0; i < 500; ++i) walker->Instantiate(nullptr);
  // These frames let first-time allocations happen before the count starts.
  StepFrames(100);
  return Allocations([] { StepFrames(100); });
}

}  // namespace
}  // namespace display

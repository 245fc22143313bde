/*
 * Plays a small swing animation and checks how its named events reach registered callbacks.
 * Register looks for the name in the clips of the animator's controller, adds a copy of the event
 * that leads to the component, and returns a token, or 0 when no clip has the name. OnCustomEvent
 * then hands a value such as "Hit|3" to the callbacks of the name before the bar. UnRegister takes
 * away one callback by its token or, without one, those of the whole name.
 */
#include "fight_scene/component/animator_event.h"
#include "fight_scene/common.h"

#include "display/animation/animation_clip.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "engine/assets/assets.h"
#include "engine/scene/scene_object.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace fight_scene::component {
namespace {

class AnimatorEventTest : public EngineTest {
 protected:
  AnimatorEventTest() {
    // The clip lasts one second and loops, so Hit comes at 0.25 s, 1.25 s and so on, and Step at
    // 0.75 s without a text.
    content.Write("swing.controller", R"({"layers": {"Base": {"states": {
      "Swing": {"clip": {"loop": true, "length": 1, "events": [
        {"time": 0.25, "name": "Hit", "text": "3"}, {"time": 0.75, "name": "Step"}]}}}}}})");
    auto object = SceneObject::Create("swinger");
    animator = object->AddComponent<Animator>();
    animator->SetController(Assets::Require<AnimatorController>("swing"));
    events = object->AddComponent<AnimatorEvent>();
  }

  TempContent content;
  Ptr<Animator> animator;
  Ptr<AnimatorEvent> events;
};

TEST_F(AnimatorEventTest, AnAnimatorWithoutAControllerHasNoEventToRegister) {
  // With no controller there are no clips to search, and the token is 0.
  animator->SetController(nullptr);
  EXPECT_EQ(events->Register("Hit", [](const std::string&) {}), 0u);
}

TEST_F(AnimatorEventTest, NamedEventsReachTheirCallbacksWithTheirText) {
  std::vector<std::string> heard;
  ASSERT_NE(events->Register("Hit", [&](const std::string& value) { heard.push_back(value); }), 0u);
  EXPECT_EQ(events->Register("Missing", [&](const std::string& value) { heard.push_back(value); }), 0u);
  const size_t prepared = animator->Controller()->Clips()[0]->Events().size();
  EXPECT_EQ(prepared, 3u) << "the Hit event is copied once, beside its original";
  events->Register("Hit", [&](const std::string& value) { heard.push_back("again " + value); });
  EXPECT_EQ(animator->Controller()->Clips()[0]->Events().size(), prepared) << "a prepared clip is left as it is";
  // Half a second passes Hit at 0.25 s but not Step at 0.75 s. Both callbacks hear the one event,
  // in the order they were registered.
  StepSeconds(0.5);
  EXPECT_EQ(heard, (std::vector<std::string>{"Hit|3", "again Hit|3"}));

  events->UnRegister("Hit");
  heard.clear();
  // From 0.5 s to 1.5 s the loop passes Hit again at 1.25 s, so silence here comes from the
  // unregistering and not from a lack of events.
  StepSeconds(1);
  EXPECT_TRUE(heard.empty());
}

// Registering an event whose clips are prepared already leaves the animator playing where it is.
TEST_F(AnimatorEventTest, RegisteringAPreparedEventLeavesThePlayWhereItIs) {
  std::vector<std::string> heard;
  events->Register("Hit", [&](const std::string& value) { heard.push_back(value); });
  StepSeconds(0.5);
  ASSERT_EQ(heard, std::vector<std::string>{"Hit|3"});
  events->Register("Hit", [&](const std::string&) { heard.push_back("again"); });
  // Had the second Register started the swing over, these 0.4 s would run past Hit at 0.25 s and
  // both callbacks would add to the list.
  StepSeconds(0.4);
  EXPECT_EQ(heard, std::vector<std::string>{"Hit|3"}) << "from 0.5 s to 0.9 s the swing meets no Hit";
}

TEST_F(AnimatorEventTest, UnregisteringOneCallbackByItsTokenLeavesTheOthers) {
  std::vector<std::string> heard;
  const uint64_t first = events->Register("Step", [&](const std::string&) { heard.push_back("first"); });
  events->Register("Step", [&](const std::string&) { heard.push_back("second"); });
  events->UnRegister("Hit", first);  // a name with no callbacks: nothing to take away
  events->UnRegister("Step", first);
  // Called directly, so the result does not hang on the animation's time.
  events->OnCustomEvent("Step");
  EXPECT_EQ(heard, (std::vector<std::string>{"second"}));
}

TEST_F(AnimatorEventTest, ACallbackHearsTheWholeValueOfItsName) {
  std::vector<std::string> heard;
  events->Register("Step", [&](const std::string& value) { heard.push_back(value); });
  // The part before the bar picks the callbacks, but they are given the full string. A value
  // without a bar is all name.
  events->OnCustomEvent("Step|left");
  events->OnCustomEvent("Step");
  EXPECT_EQ(heard, (std::vector<std::string>{"Step|left", "Step"}));
}

}  // namespace
}  // namespace fight_scene::component

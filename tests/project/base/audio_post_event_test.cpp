/*
 * Checks where a sound plays when a component on one object posts the event of an emitter on
 * another. The event loops, so a sound once started goes on and the counts add up from one call to
 * the next.
 */
#include "display/audio/sound.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "project/common.h"
#include "support/display/steady_wave.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace project {
namespace {

using AudioPosts = EngineTest;

TEST_F(AudioPosts, AnEmittersEventIsPlayedOnThePostersOwnObject) {
  const TempContent content;
  content.Write("hum.wav", SteadyWave(0.5));
  content.Write("engine.asset", R"({"$type": "SoundEvent", "loop": true, "variants": [{"clips": ["hum"]}]})");
  content.Write("harbour.template", R"({"children": {
      "Sounds": {"components": {"SoundEmitter": {"event": "engine"}}},
      "Crane": {"components": {"AudioPostEvent": {"audioEvent": "../Sounds"}}},
      "Boat": {"components": {"AudioPostPlayerEvent": {"event3": "../Sounds"}}}}})");
  const Ptr<SceneObject> harbour = Assets::Require<Template>("harbour")->Instantiate();
  const auto soundsAfter = [&](const char* object, const char* method) {
    // The poster is the last component, after those that the object has by itself.
    const Ptr<Component> poster = harbour->FindChild(object)->FindComponents<Component>().back();
    poster->GetTypeInfo().FindMethod(method)->Call(poster);
    StepFrames();
    return Sound::NowPlaying().size();
  };

  // A loop plays once on each object, so two of them are on two objects.
  EXPECT_EQ(soundsAfter("Boat", "Post1"), 0u);
  // Boat fills only `event3`, so Post1 left the count at 0 and Post3 starts the first loop.
  EXPECT_EQ(soundsAfter("Boat", "Post3"), 1u);
  EXPECT_EQ(soundsAfter("Crane", "Post"), 2u);
}

}  // namespace
}  // namespace project

#include "display/audio/sound.h"
#include "display/audio/sound_components.h"
#include "display/ui/widgets/scroll_rect.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/display/steady_wave.h"
#include "toolkit/audio/audio_manager.h"

namespace project {
namespace {

using AudioRenderers = ScreenTest;

TEST_F(AudioRenderers, AStateGivesBackTheOneBeforeItUnlessAnotherCameMeanwhile) {
  Show(R"("Fight": {"components": {"DPStorageForBool": {}, "SoundState": {"group": "music", "state": "fight"},
      "DRAudioPlayForAudioState": {"dataProvider": "."}, "RTEventListener": {"dataRenderer": "."}}})");
  const auto state = [] { return Sound::State("music"); };
  Sound::SetState("music", Sound::IdOfState("calm"));
  Store("Fight", true);
  EXPECT_EQ(state(), Sound::IdOfState("fight"));
  Store("Fight", false);
  EXPECT_EQ(state(), Sound::IdOfState("calm"));
  Store("Fight", true);
  Sound::SetState("music", Sound::IdOfState("storm"));
  Store("Fight", false);  // another came meanwhile: left alone, and the old one is forgotten
  EXPECT_EQ(state(), Sound::IdOfState("storm"));
  Sound::SetState("music", Sound::IdOfState("fight"));
  Store("Fight", true);
  Store("Fight", false);
  EXPECT_EQ(state(), Sound::IdOfState("fight"));
}

TEST_F(AudioRenderers, AScrollSoundsFromItsLeastSpeedAndStopsBelowIt) {
  content.Write("hum.wav", SteadyWave(2));
  content.Write("rustle.asset", R"({"$type": "SoundEvent", "loop": true, "variants": [{"clips": ["hum"]}]})");
  // The scroll rectangle is off, so that only the velocities given here are heard.
  Show(R"("List": {"components": {"RectTransform": {}, "UI.ScrollRect": {"enabled": false},
      "SoundEmitter": {"event": "rustle"}, "DRAudioPlayByScrollingForAudioEvent": {}}})");
  ScrollRect& scroll = Part<ScrollRect>("List");
  const auto playingAt = [&](Vec2 velocity) {
    scroll.SetVelocity(velocity);
    scroll.OnValueChanged.Raise(Vec2{});
    Step();
    return Sound::NowPlaying().size();
  };
  EXPECT_EQ(playingAt({6, 7.99f}), 0u);
  EXPECT_EQ(playingAt({6, 8}), 1u) << "a speed of exactly 10";
  EXPECT_EQ(playingAt({-8, 6}), 1u) << "in the frame after the movement";
  Step();
  EXPECT_EQ(Sound::NowPlaying().size(), 0u) << "but not two frames after it";
  EXPECT_EQ(playingAt({-8, 6}), 1u);
  EXPECT_EQ(playingAt({6, 7.99f}), 0u);

  Part<SoundEmitter>("List").Post();
  EXPECT_EQ(playingAt({1, 1}), 1u) << "a slow scroll stops only what the scrolling started";
  DestroyNow(&Part<DataRenderer>("List"));
  Step();
  EXPECT_EQ(Sound::NowPlaying().size(), 0u) << "going, it stops the event all the same";
}

// Its sound may go before it does: the scrolls after that are passed over.
TEST_F(AudioRenderers, AScrollAfterTheSoundHasGoneIsPassedOver) {
  content.Write("hum.wav", SteadyWave(2));
  content.Write("rustle.asset", R"({"$type": "SoundEvent", "loop": true, "variants": [{"clips": ["hum"]}]})");
  Show(R"("List": {"components": {"RectTransform": {}, "UI.ScrollRect": {"enabled": false},
      "DRAudioPlayByScrollingForAudioEvent": {"audioEvent": "/Sound"}}},
    "Sound": {"components": {"SoundEmitter": {"event": "rustle"}}})");
  ScrollRect& scroll = Part<ScrollRect>("List");
  DestroyNow(Node("Sound"));
  scroll.SetVelocity({30, 0});
  scroll.OnValueChanged.Raise(Vec2{});
  Step();
  EXPECT_TRUE(Sound::NowPlaying().empty());
}

// A clip played on a group plays once unless the renderer says it loops; an event on the object takes its place.
TEST_F(AudioRenderers, AGroupsClipPlaysOnceUnlessTheRendererLoopsIt) {
  content.Write("hum.wav", SteadyWave(1));
  Show(R"("Speaker": {"components": {"AudioSource": {}, "AudioManager": {"audioMixer": {"$type": "AudioMixer"},
        "audioGroups": [{"groupName": "Music", "audioSource": "."}]}}},
      "Once": {"components": {"DRAudioPlayClipByCustom": {"groupName": "Music", "audioClip": "hum"}}},
      "Looped": {"components": {"DRAudioPlayClipByCustom": {"groupName": "Music", "audioClip": "hum",
        "isLoop": true}}},
      "Name": {"components": {"DPStorageForString": {}, "DRAudioPlayClip": {"dataProvider": ".",
        "groupName": "Music"}}})");
  Store("Name", std::string("hum"));
  const auto playingAfter = [&](std::string_view renderer) {
    Part<DataRenderer>(renderer).Do();
    Settle();
    EXPECT_TRUE(AudioManager::Instance()->IsPlaying("Music")) << renderer;
    StepSeconds(1.5);
    return AudioManager::Instance()->IsPlaying("Music");
  };
  EXPECT_FALSE(playingAfter("Once"));
  EXPECT_TRUE(playingAfter("Looped"));
  EXPECT_FALSE(playingAfter("Name"));
}

}  // namespace
}  // namespace project

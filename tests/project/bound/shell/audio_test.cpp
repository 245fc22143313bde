/*
 * Drives audio renderers on screens built from JSON text and reads the outcome back from the sound
 * system: the state of the music group, the number of sounds playing, the volumes announced. Data
 * goes in through a storage, a scroll velocity or a direct call of Do. Frames then have to run
 * wherever a sound must start or end before it is counted. Tests that play something write the
 * wave, and the event asset that names it, before the screen that uses them is shown.
 */
#include "display/audio/sound.h"
#include "display/audio/sound_components.h"
#include "display/ui/widgets/scroll_rect.h"
#include "project/base/sound_setting.h"
#include "project/common.h"
#include "support/base/heard_events.h"
#include "support/binding/screen_test.h"
#include "support/display/steady_wave.h"
#include "support/rules/tables.h"
#include "toolkit/audio/audio_manager.h"

namespace project {
namespace {

using AudioRenderers = ScreenTest;

// The RTEventListener renders again when the storage changes, so Store alone drives this test and
// Do is not called.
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
  // The group is already at the renderer's own state when the true arrives, so no different state
  // is remembered. The false after it leaves fight in place and brings back neither calm nor
  // storm.
  Sound::SetState("music", Sound::IdOfState("fight"));
  Store("Fight", true);
  Store("Fight", false);
  EXPECT_EQ(state(), Sound::IdOfState("fight"));
}

// With an event beside the state, every true posts it, also when the state is already its own, and so does the
// giving back of the state before.
TEST_F(AudioRenderers, AStateWithAnEventPostsItAtEachTrueAndAtTheGivingBack) {
  content.Write("hum.wav", SteadyWave(2));
  content.Write("drums.asset", R"({"$type": "SoundEvent", "variants": [{"clips": ["hum"]}]})");
  Show(R"("Fight": {"components": {"DPStorageForBool": {}, "SoundState": {"group": "music", "state": "fight"},
      "SoundEmitter": {"event": "drums"}, "DRAudioPlayForAudioEventAndAudioState": {"dataProvider": "."}}})");
  // No listener is on this screen, so the one Do is the single trigger of a call, and the step
  // after it lets a posted event become audible. Earlier sounds are still playing at the next
  // call, so the second number adds up: 0, 1, 2, 3.
  const auto doWith = [&](bool on) {
    Store("Fight", on);
    Part<DataRenderer>("Fight").Do();
    Step();
    return std::pair{Sound::State("music"), Sound::NowPlaying().size()};
  };
  const Sound::StateId calm = Sound::IdOfState("calm"), fight = Sound::IdOfState("fight");
  Sound::SetState("music", calm);
  EXPECT_EQ(doWith(false), (std::pair{calm, size_t{0}})) << "false while another state is current: nothing";
  EXPECT_EQ(doWith(true), (std::pair{fight, size_t{1}}));
  EXPECT_EQ(doWith(true), (std::pair{fight, size_t{2}})) << "true again: its state stays, the event is posted";
  EXPECT_EQ(doWith(false), (std::pair{calm, size_t{3}})) << "the state before comes back, with the event";
  // The call before gave calm back and forgot it. Setting fight by hand does not bring that memory
  // back, so the next false neither changes the state nor posts a fourth sound.
  Sound::SetState("music", fight);
  EXPECT_EQ(doWith(false), (std::pair{fight, size_t{3}})) << "nothing left to give back";
}

// A volume equal to the stored one is not set again, so nothing hears of it.
TEST_F(AudioRenderers, AVolumeIsSetOnlyWhenItDiffers) {
  // The row for id 1 starts its volume at 0.5, the same number that is stored first below.
  InstallGameContent(R"(
table SoundSettingTable
  1  default_state=true default_volume=0.5 max_volume=1 min_volume=0)");
  std::vector<double> heard;
  Hear(SoundSetting::OnVolumeChanged, [&](Tid, double volume) { heard.push_back(volume); });
  Show(R"("Tid": {"components": {"DPStorageForInt64": {}}}, "Volume": {"components": {"DPStorageForDouble": {}}},
      "Setter": {"components": {"DRSetSoundVolume": {"dpSoundSettingTid": "/Tid", "dpVolume": "/Volume"},
        "RTEventListener": {"dataRenderer": "."}}})");
  // The volume goes in before the id. By the time the id names a real row, the volume beside it is
  // already 0.5, equal to the row's default, and nothing is announced. The other order would pair
  // id 1 with whatever the storage began with.
  Store("Volume", 0.5);
  Store("Tid", int64_t{1});
  Settle();
  EXPECT_THAT(heard, testing::IsEmpty());
  Store("Volume", 0.75);
  Settle();
  EXPECT_THAT(heard, testing::ElementsAre(0.75));
  EXPECT_EQ(SoundSetting::GetVolume(1), 0.75);
}

// Speed is the length of the velocity, not one of its parts: (6, 8) gives the root of 36 + 64,
// which is 10 and sounds, while (6, 7.99) gives about 9.99 and does not.
TEST_F(AudioRenderers, AScrollSoundsFromItsLeastSpeedAndStopsBelowIt) {
  content.Write("hum.wav", SteadyWave(2));
  content.Write("rustle.asset", R"({"$type": "SoundEvent", "loop": true, "variants": [{"clips": ["hum"]}]})");
  // The scroll rectangle is off, so that only the velocities given here are heard.
  Show(R"("List": {"components": {"RectTransform": {}, "UI.ScrollRect": {"enabled": false},
      "SoundEmitter": {"event": "rustle"}, "DRAudioPlayByScrollingForAudioEvent": {}}})");
  ScrollRect& scroll = Part<ScrollRect>("List");
  const auto playingAt = [&](Vec2 velocity) {
    // The disabled rectangle does not move by itself, so both the velocity and the change event
    // come from here. The position raised is the same each time, which leaves the velocity as the
    // one thing that differs between calls.
    scroll.SetVelocity(velocity);
    scroll.OnValueChanged.Raise(Vec2{});
    Step();
    return Sound::NowPlaying().size();
  };
  EXPECT_EQ(playingAt({6, 7.99f}), 0u);
  EXPECT_EQ(playingAt({6, 8}), 1u) << "a speed of exactly 10";
  // The direction does not count: (-8, 6) also has length 10. The sound already playing goes on,
  // and no second one is started beside it.
  EXPECT_EQ(playingAt({-8, 6}), 1u) << "in the frame after the movement";
  // A frame without a change event ends the sound, although the velocity was not set back to zero.
  Step();
  EXPECT_EQ(Sound::NowPlaying().size(), 0u) << "but not two frames after it";
  EXPECT_EQ(playingAt({-8, 6}), 1u);
  EXPECT_EQ(playingAt({6, 7.99f}), 0u);

  // This sound comes from the emitter directly and not from the scroll renderer, so the renderer
  // has not started anything that a slow scroll could stop.
  Part<SoundEmitter>("List").Post();
  EXPECT_EQ(playingAt({1, 1}), 1u) << "a slow scroll stops only what the scrolling started";
  // Destroying the renderer is broader than a slow scroll: it also ends the event that was posted
  // by hand.
  DestroyNow(&Part<DataRenderer>("List"));
  Step();
  EXPECT_EQ(Sound::NowPlaying().size(), 0u) << "going, it stops the event all the same";
}

// Its sound may go before it does: the scrolls after that are passed over.
TEST_F(AudioRenderers, AScrollAfterTheSoundHasGoneIsPassedOver) {
  content.Write("hum.wav", SteadyWave(2));
  content.Write("rustle.asset", R"({"$type": "SoundEvent", "loop": true, "variants": [{"clips": ["hum"]}]})");
  // The emitter sits on a node of its own here, so that it can be destroyed while the list and its
  // renderer stay.
  Show(R"("List": {"components": {"RectTransform": {}, "UI.ScrollRect": {"enabled": false},
      "DRAudioPlayByScrollingForAudioEvent": {"audioEvent": "/Sound"}}},
    "Sound": {"components": {"SoundEmitter": {"event": "rustle"}}})");
  ScrollRect& scroll = Part<ScrollRect>("List");
  DestroyNow(Node("Sound"));
  // A speed of 30 is far above the least speed of 10, so the silence below comes from the missing
  // emitter and not from a scroll that is too slow.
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
  // The check inside proves that the clip did start, without which a false at the end would mean
  // nothing. After 1.5 seconds a wave of one second has ended if played once, and is in its second
  // round if looped.
  const auto playingAfter = [&](std::string_view renderer) {
    Part<DataRenderer>(renderer).Do();
    Settle();
    EXPECT_TRUE(AudioManager::Instance()->IsPlaying("Music")) << renderer;
    StepSeconds(1.5);
    return AudioManager::Instance()->IsPlaying("Music");
  };
  EXPECT_FALSE(playingAfter("Once"));
  EXPECT_TRUE(playingAfter("Looped"));
  // This clip follows the looped one on the same group, so its end also shows that the loop does
  // not stay behind on the group's source.
  EXPECT_FALSE(playingAfter("Name"));
}

}  // namespace
}  // namespace project

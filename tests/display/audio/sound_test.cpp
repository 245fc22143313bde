/*
 * Plays sounds through the whole chain, from an event's JSON through emitters, switches, states
 * and mixer parameters down to SDL_mixer's channels, and checks which clips are heard and how
 * loud. The fixture writes clips and assets afresh for each test; many tests then post an event,
 * step the clock and compare what Heard() lists. States and general parameters are set on Sound
 * itself and reach whatever plays. The tests near the end go lower, to the mixed samples, the
 * channels that Speaker lends out and devices that do not open.
 */
#include "display/audio/sound.h"
#include "display/common.h"

#include <SDL_mixer.h>

#include "base/system/clock.h"
#include "base/system/fresh_start.h"
#include "display/audio/audio_source.h"
#include "display/audio/sound_components.h"
#include "display/audio/speaker.h"
#include "engine/assets/template.h"
#include "support/base/temp_folder.h"
#include "support/display/steady_wave.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class SoundTest : public EngineTest {
 protected:
  SoundTest() {
    for (const char* name : {"grass.wav", "wood.wav", "day.wav", "night.wav"}) content.Write(name, SteadyWave(0.5));
    content.Write("mixer.asset", R"({"$type": "AudioMixer", "groups": [
        {"name": "Music", "volume": 0.5, "parameters": [{"name": "MusicVolume"}]}]})");
    content.Write("on_wood.asset", R"({"$type": "SoundSwitchValue", "group": "Floor", "value": "Wood"})");
    // Only an object switched to Wood gets the wood clip; the variant without a group serves the
    // others. With a range of 10, a listener 7 away hears 1 - 7/10 = 0.3 of the volume.
    content.Write("step.asset", R"({"$type": "SoundEvent", "range": 10, "variants": [
        {"group": "Floor", "value": "Wood", "clips": ["wood"], "volume": 0.8}, {"clips": ["grass"]}]})");
    // Both variants ask for a state of Time and there is no fallback, so the event is silent until
    // Day or Night is set. It has no range, so distance leaves its volume alone.
    content.Write("music.asset", R"({"$type": "SoundEvent", "loop": true, "crossFade": 1,
        "level": {"mixer": "mixer", "group": "Music"},
        "variants": [{"group": "Time", "value": "Day", "clips": ["day"]},
                     {"group": "Time", "value": "Night", "clips": ["night"]}]})");
  }

  static Ptr<SoundEmitter> AddEmitter(std::string_view event) {
    const auto emitter = SceneObject::Create("Emitter")->AddComponent<SoundEmitter>();
    emitter->event = Assets::Require<SoundEvent>(event);
    return emitter;
  }

  // Gives an entry such as "day 0.5" for each voice, in the order of NowPlaying(). Volumes are
  // rounded to two decimals without trailing zeros, so a full one reads "1".
  static std::vector<std::string> Heard() {
    std::vector<std::string> heard;
    for (const auto& [clip, volume] : Sound::NowPlaying())
      heard.push_back(Format("{0} {1:0.##}", clip->Name(), volume));
    return heard;
  }

  TempContent content;
};

TEST_F(SoundTest, SwitchesChooseClipsForTheirOwnObjectAndSoundsOutlastIt) {
  content.Write("walker.template", R"({"components": {
      "SoundSwitch": {"value": "on_wood", "trigger": "Enabled"},
      "SoundEmitter": {"event": "step", "trigger": "FirstFrame"}}})");
  // The switch is set as it is enabled and the emitter posts on its first frame, so the switch is
  // there before the variant is chosen.
  const auto walker = Assets::Require<Template>("walker")->Instantiate();
  StepFrames();
  AddEmitter("step")->Post();
  DestroyNow(walker);
  StepSeconds(0.4);
  EXPECT_THAT(Heard(), ElementsAre("wood 0.8", "grass 1"));
  StepSeconds(0.2);
  EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(SoundTest, ALoopFollowsItsStateAndFadesOutWhenStopped) {
  const auto music = AddEmitter("music");
  const auto time = music->Owner()->AddComponent<SoundState>();
  time->group = "Time";
  time->state = "Day";
  EXPECT_EQ(Sound::State("Time"), 0u);
  time->Post();
  EXPECT_EQ(Sound::State("Time"), time->StateId());
  music->Post();
  // Posting a loop again on the same emitter adds no second voice: a single "day" is expected
  // below.
  music->Post();
  StepSeconds(2);
  EXPECT_THAT(Heard(), ElementsAre("day 0.5"));

  Sound::SetState("Time", Sound::IdOfState("Night"));
  // Ten of these frames count as fading. At 0.02 s each they cover 0.2 of the 1 s cross-fade,
  // which leaves day 0.5 * 0.8 = 0.4 and gives night 0.5 * 0.2 = 0.1.
  StepFrames(11);
  EXPECT_THAT(Heard(), ElementsAre("day 0.4", "night 0.1"));
  // Lets the cross-fade finish, so that the stop below starts from night's full 0.5; its 25 frames
  // are half of the 1 s and leave 0.25.
  StepSeconds(1);
  music->Stop(1);
  StepFrames(25);
  EXPECT_THAT(Heard(), ElementsAre("night 0.25"));
  // A second stop fades from the present 0.25, not from 0.5: two frames are 0.04 s of the 0.2 s,
  // and 0.25 * 0.8 = 0.2.
  music->Stop(0.2f);
  StepFrames(2);
  EXPECT_THAT(Heard(), ElementsAre("night 0.2"));
  music->Stop();
  EXPECT_THAT(Heard(), IsEmpty());

  music->Post();
  music->Owner()->SetActive(false);
  Sound::Post(music->event, music->Owner());
  EXPECT_THAT(Heard(), ElementsAre("night 0.5"));
  // Unlike the walker's one-shot, a loop does not outlast its object.
  DestroyNow(music->Owner());
  StepFrames();
  EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(SoundTest, AnEventWithNoVariantForTheStateIsSilentUntilOneFits) {
  const auto music = AddEmitter("music");
  music->Post();
  StepSeconds(1);
  EXPECT_THAT(Heard(), IsEmpty());
  // Nothing is posted again: the earlier Post() is still in force and takes up the variant that
  // now fits.
  Sound::SetState("Time", Sound::IdOfState("Day"));
  StepSeconds(2);
  EXPECT_THAT(Heard(), ElementsAre("day 0.5"));
}

TEST_F(SoundTest, ParametersAndDistanceSetTheVolume) {
  Sound::SetState("Time", Sound::IdOfState("Day"));
  const std::vector emitters = {AddEmitter("music"), AddEmitter("music"), AddEmitter("step"), AddEmitter("step")};
  // A static emitter keeps the position it posted from, so this one stays 2 away while the other
  // step is followed to 7.
  emitters[3]->isStatic = true;
  for (Ptr<SoundEmitter> emitter : emitters) {
    emitter->GetTransform()->SetPosition({2, 0});
    emitter->Post();
    emitter->GetTransform()->SetPosition({0, 7});
  }
  SceneObject::Create("Ears")->AddComponent<SoundListener>();
  // An object's own value wins over the general one, even over one set later, and NAN is ignored.
  // The parameter multiplies the group's 0.5: 0.5 * 0.2 = 0.1 for the first music, 0.5 * 0.4 = 0.2
  // for the second.
  Sound::SetParameter("MusicVolume", 0.4f, emitters[1]->Owner());
  Sound::SetParameter("MusicVolume", 0.2f);
  Sound::SetParameter("MusicVolume", NAN);
  StepFrames();
  EXPECT_THAT(Heard(), ElementsAre("day 0.1", "day 0.2", "grass 0.3", "grass 0.8"));
}

TEST_F(SoundTest, TheListenerOutlivesAFreshStart) {
  SceneObject::Create("Ears")->AddComponent<SoundListener>();
  // Without a listener the step would read "grass 1", so the 0.8 below, from 1 - 2/10, shows that
  // the one made before this still counts.
  base::FreshStart::Raise();
  Sound::SetState("Time", Sound::IdOfState("Day"));
  const Ptr<SoundEmitter> step = AddEmitter("step");
  step->isStatic = true;
  step->GetTransform()->SetPosition({2, 0});
  step->Post();
  StepFrames();
  EXPECT_THAT(Heard(), ElementsAre("grass 0.8")) << "heard from afar";
}

TEST_F(SoundTest, ASourceStartsWhenItIsScheduledTo) {
  const auto source = SceneObject::Create("Source")->AddComponent<AudioSource>();
  source->Play();
  EXPECT_FALSE(source->IsPlaying());

  source->clip = Assets::Require<AudioClip>("day");
  // A source that waits for its time already counts as playing, at volume 0. The clip runs from 1
  // s to 1.5 s: silent at 0.9, heard at 1.4, over at 1.6.
  source->PlayAt(Clock::Seconds() + 1);
  StepSeconds(0.9);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->Volume(), 0);
  StepSeconds(0.5);
  EXPECT_EQ(source->Volume(), 1);
  StepSeconds(0.2);
  EXPECT_FALSE(source->IsPlaying());

  source->loop = true;
  source->PlayAt(0);
  StepSeconds(2);
  EXPECT_TRUE(source->IsPlaying());
  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SoundTest, SamplesReachTheDeviceAtTheirVolume) {
  // The mixer calls the hook on its audio thread, hence the atomic, and through a plain function
  // pointer, which can capture nothing, hence the static.
  static std::atomic<int> output;
  Sound::SetState("Time", Sound::IdOfState("Day"));
  const auto music = AddEmitter("music");
  Mix_SetPostMix([](void*, Uint8* samples, int) { output = *reinterpret_cast<int16_t*>(samples); }, nullptr);
  music->Post();
  EXPECT_TRUE(StepUntil([] { return std::abs(output - kWaveLevel / 2) < 10; }));
  Sound::SetParameter("MusicVolume", 0.5f);
  EXPECT_TRUE(StepUntil([] { return std::abs(output - kWaveLevel / 4) < 10; })) << "a playing voice follows its volume";
  music->Stop();
  EXPECT_TRUE(StepUntil([] { return output == 0; }));
}

// A channel let go of serves the next sound, so that a game plays sounds for ever on its few channels, each at its
// own volume from its first sample, whatever the one before it had.
TEST_F(SoundTest, AChannelLetGoOfServesTheNextSound) {
  const std::shared_ptr<Speaker> speaker = Speaker::Instance();
  const Speaker::Samples samples = speaker->Decode(SteadyWave(0.1));
  // Two rounds of kChannels cannot succeed unless released channels are used again. Sounds 0 and 3
  // get 0.25 * 128 = 32, and sounds 1 and 2 the full 128.
  for (int i = 0; i < 2 * Speaker::kChannels; ++i) {
    const float volume = i % 3 == 0 ? 0.25f : 1;
    const int channel = speaker->Play(samples, /*loop=*/false, volume);
    ASSERT_NE(channel, Speaker::kNoChannel) << "sound " << i;
    EXPECT_EQ(Mix_Volume(channel, -1), RoundToInt32(volume * MIX_MAX_VOLUME)) << "sound " << i;
    speaker->Release(channel, /*cutOff=*/true);
  }
}

TEST_F(SoundTest, AFinishedSoundKeepsItsChannelUntilItIsLetGo) {
  const std::shared_ptr<Speaker> speaker = Speaker::Instance();
  const Speaker::Samples samples = speaker->Decode(SteadyWave(0.05));
  const int first = speaker->Play(samples, /*loop=*/false, 1);
  ASSERT_NE(first, Speaker::kNoChannel);
  ASSERT_TRUE(StepUntil([&] { return Mix_Playing(first) == 0; }));
  const int second = speaker->Play(samples, /*loop=*/false, 1);
  EXPECT_NE(second, first) << "its voice may still let go of it, and would cut the next sound off";
  speaker->Release(first, /*cutOff=*/true);
  speaker->Release(second, /*cutOff=*/true);
}

/// The sound device is the process's, and this one is opened without a driver.
class SoundTestInItsOwnProcess : public SoundTest {};

TEST_F(SoundTestInItsOwnProcess, WithoutADeviceOrAFreeChannelSoundsRunTheirCourse) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", true);
  const auto emitter = AddEmitter("step");
  // One-shots pile up where a loop would not, so there are twice as many voices as channels; those
  // without a channel are listed all the same.
  for (int i = 0; i < 2 * Speaker::kChannels; ++i) emitter->Post();
  EXPECT_EQ(Heard().size(), 2u * Speaker::kChannels);
  StepSeconds(0.6);
  EXPECT_THAT(Heard(), IsEmpty());
  EXPECT_THAT(log.Errors(), IsEmpty());
  EXPECT_TRUE(log.Contains("no sound"));
}

TEST_F(SoundTestInItsOwnProcess, ADeviceThatWillNotOpenGivesWayToOneThatPlaysToNobody) {
  // The driver is there, but its device writes to a file in a folder that is not.
  const TempFolder folder;
  setenv("SDL_AUDIODRIVER", "disk", true);
  setenv("SDL_DISKAUDIOFILE", (folder / "gone" / "speaker.raw").c_str(), true);
  AddEmitter("step")->Post();
  EXPECT_THAT(Heard(), ElementsAre("grass 1"));
  StepSeconds(0.6);
  EXPECT_THAT(Heard(), IsEmpty()) << "the sound ends when its samples do";
  EXPECT_TRUE(log.Contains("no sound"));
}

TEST_F(SoundTest, BadFilesAreRefusedByName) {
  content.Write("noise.wav", "RIFF nonsense");
  content.Write("lost.asset", R"({"$type": "SoundEvent", "level": {"mixer": "mixer", "group": "Voice"}})");
  // Load() answers a bad file with nothing and a logged error, where Require() would throw. The
  // mixer has no group "Voice", only "Music".
  EXPECT_FALSE(Assets::Load<AudioClip>("noise"));
  EXPECT_FALSE(Assets::Load<SoundEvent>("lost"));
  EXPECT_THAT(log.Errors(), ElementsAre(testing::HasSubstr("noise.wav"), testing::ContainsRegex("lost.asset.*Voice")));
}

}  // namespace
}  // namespace display

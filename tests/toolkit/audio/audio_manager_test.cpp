/*
 * Tests a manager that plays clips through named groups, each tied to an AudioSource. Managers are
 * built from template text and take up their role on the next step, when one of them becomes the
 * shared Instance. Play, SetClip and PlayScheduled then act on a group by its name.
 */
#include "toolkit/audio/audio_manager.h"
#include "support/display/steady_wave.h"
#include "support/toolkit/component_test.h"

namespace toolkit {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using AudioGroups = ComponentTest;

TEST_F(AudioGroups, EachAudioGroupPlaysOneClip) {
  const auto sea = Make<AudioClip>(SteadyWave(1)), wind = Make<AudioClip>(SteadyWave(1));
  const std::string fields = R"("AudioSource": {}, "AudioManager": {"audioMixer": {"$type": "AudioMixer"},
      "audioGroups": [{"groupName": "Music", "audioSource": "."}]})";
  const auto audio = Add<AudioManager>(fields);
  // A second manager with the same fields is reported as an error and does not replace the first.
  Add<AudioManager>(fields);
  Step();
  EXPECT_TRUE(Same(AudioManager::Instance(), audio));
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("声音管理器[")));

  audio->Play("Other", sea, false);
  audio->PlayScheduled("Music", 0);
  // On an idle group SetClip only stores the clip; on a playing one, as further down, playing goes
  // on with the new clip.
  audio->SetClip("Music", sea, false);
  EXPECT_FALSE(audio->IsPlaying("Other") || audio->IsPlaying("Music"));
  audio->PlayScheduled("Music", 0, true);
  StepSeconds(1.5);
  EXPECT_TRUE(audio->IsPlaying("Music", sea));
  audio->SetClip("Music", wind, false);
  EXPECT_TRUE(audio->IsPlaying("Music", wind) && !audio->IsPlaying("Music", sea));
  // A null clip stops the group.
  audio->Play("Music", nullptr, false);
  EXPECT_FALSE(audio->IsPlaying("Music"));
}

// Without a mixer a manager has no groups; a destroyed manager makes way for the next one.
TEST_F(AudioGroups, GroupsNeedAMixerAndADestroyedManagerMakesWayForTheNext) {
  const auto sea = Make<AudioClip>(SteadyWave(1));
  const std::string groups = R"("audioGroups": [{"groupName": "Music", "audioSource": "."}])";
  const auto unmixed = Add<AudioManager>(R"("AudioSource": {}, "AudioManager": {)" + groups + "}");
  Step();
  unmixed->Play("Music", sea, true);
  EXPECT_FALSE(unmixed->IsPlaying("Music"));
  Destroy(unmixed->Owner());
  // The manager gives up its place as Instance when it is destroyed, so the next one registers
  // without an error.
  Step();
  EXPECT_FALSE(AudioManager::Instance());

  const auto audio = Add<AudioManager>(
      R"("AudioSource": {}, "AudioManager": {"audioMixer": {"$type": "AudioMixer"}, )" + groups + "}");
  Step();
  EXPECT_TRUE(Same(AudioManager::Instance(), audio));
  EXPECT_TRUE(TakeErrors().empty());
  audio->Play("Music", sea, true);
  EXPECT_TRUE(audio->IsPlaying("Music", sea));
}

}  // namespace
}  // namespace toolkit

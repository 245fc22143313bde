#include "display/audio/sound.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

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

}  // namespace
}  // namespace project

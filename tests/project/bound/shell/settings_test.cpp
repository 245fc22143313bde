/*
 * Tests the language and sound settings as the player changes them. Running DRLanguageSetting with
 * a language's shown name stores the choice in Preferences and quits the application; an unknown
 * name or a failed save leaves both as they were. The sound providers read SoundSetting for the
 * group whose tid they are given and follow changes to that group and to the tid itself.
 */
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "engine/frame/application.h"
#include "orvanta/localization/localization_config.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/base/error_handler.h"
#include "project/base/sound_setting.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/tables.h"

namespace project {
namespace {

class Settings : public BindingTest {
 protected:
  void SetUp() override {
    Start<TransactionManager, BindingDriver, LocalizationManager>();
    LocalizationConfig::Languages = {{LocalizationLanguage::English, "English"},
                                     {LocalizationLanguage::ChineseSimplified, "简体中文"}};
  }
  void TearDown() override {
    // The language table is static, so it is emptied for the tests that follow.
    LocalizationConfig::Languages.clear();
    BindingTest::TearDown();
  }
  static Ptr<DataRenderer> LanguageSetting(std::string name) {
    return AddBound<DataRenderer>("Project.Tarnwick.DataProvider.DRLanguageSetting",
                                  {{"dataProvider", Given(String::New(name))}});
  }
};

TEST_F(Settings, AnUnknownLanguageChangesNothing) {
  LanguageSetting("Klingon")->Do();
  Step();
  EXPECT_EQ(Preferences::GetString(LocalizationConfig::kPreferenceKey), "");
  EXPECT_FALSE(Application::IsQuitting());
}

TEST_F(Settings, AChosenLanguageIsStoredForTheNextStartAndTheGameEnds) {
  LanguageSetting("简体中文")->Do();
  // What is stored is the name of the enumerator, not the shown name the renderer was given. No
  // frame is stepped: the choice is stored and the quit requested within Do.
  EXPECT_EQ(Preferences::GetString(LocalizationConfig::kPreferenceKey), "ChineseSimplified");
  EXPECT_TRUE(Application::IsQuitting());
}

// A choice that cannot be kept is told, and the game stays open in the language it shows.
TEST_F(Settings, ALanguageThatCannotBeSavedIsToldAndTheGameRunsOn) {
  const engine::TempContent device;
  // An earlier choice is saved first, so that the test can tell keeping the old language from
  // storing nothing.
  Preferences::SetString(LocalizationConfig::kPreferenceKey, "English");
  Preferences::SaveNow();
  std::filesystem::remove(engine::Device::DataFolder() / "preferences.json");
  // A folder under the file's name makes the write fail. The file that SaveNow left there has to
  // be removed first, or the folder could not be created.
  std::filesystem::create_directories(engine::Device::DataFolder() / "preferences.json");
  // The text is static; once emptied, anything found in it below was reported by this attempt.
  ErrorHandler::_text.clear();
  LanguageSetting("简体中文")->Do();
  EXPECT_EQ(Preferences::GetString(LocalizationConfig::kPreferenceKey), "English");
  EXPECT_FALSE(Application::IsQuitting());
  EXPECT_FALSE(ErrorHandler::_text.empty());
  // Takes the empty folder away again so that it no longer blocks saving.
  std::filesystem::remove(engine::Device::DataFolder() / "preferences.json");
}

TEST_F(Settings, ASoundGroupsSwitchAndVolumeFollowOnlyThatGroup) {
  InstallGameContent(R"(
table SoundSettingTable
  1  default_state=true default_volume=0.5 max_volume=1 min_volume=0
  2  default_state=false default_volume=0.2 max_volume=1 min_volume=0)");
  const Ref<Int64> group = Int64::New(1);
  const Ptr<DataProvider> enabled =
      AddBound("Project.Tarnwick.DataProvider.DPSoundEnableState", {{"dpSoundSettingTid", Given(group)}});
  const Ptr<DataProvider> volume =
      AddBound("Project.Tarnwick.DataProvider.DPSoundVolume", {{"dpSoundSettingTid", Given(group)}});
  // The expected values come from SoundSetting and not from the table, so the check holds whatever
  // is in force for the group at the start.
  EXPECT_EQ(Shown<Boolean>(enabled), SoundSetting::GetEnableState(1));
  EXPECT_EQ(Shown<Double>(volume), SoundSetting::GetVolume(1));
  // Changes the group that is not shown: the volume of group 1 must stay as it is.
  SoundSetting::SetVolumeTemp(2, 0.9);
  Step();
  EXPECT_EQ(Shown<Double>(volume), SoundSetting::GetVolume(1));
  SoundSetting::SetVolumeTemp(1, 0.7);
  SoundSetting::SetEnableStateTemp(1, false);
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(volume), 0.7);
  EXPECT_FALSE(Shown<Boolean>(enabled));
  // The same providers now follow group 2 and show 0.9, which was set while they were still
  // showing group 1.
  group->SetValue(2);
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(volume), 0.9);
  EXPECT_EQ(Shown<Boolean>(enabled), SoundSetting::GetEnableState(2));
}

}  // namespace
}  // namespace project

/*
 * Exercises sound settings that combine defaults and limits from a table, values stored as JSON in
 * the preferences, and temporary changes held in memory. Temporary changes show in the getters at
 * once but reach the preferences through Save. The table has to be installed before saving, and
 * stored values have to be in place before the settings are first read from them, since that
 * happens once.
 */
#include "project/base/sound_setting.h"
#include "project/common.h"

#include "base/system/fresh_start.h"
#include "engine/assets/json.h"
#include "engine/device/preferences.h"
#include "rules/table/settings.schema.h"
#include "support/base/heard_events.h"
#include "support/engine/engine_test.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

constexpr char kVolumesKey[] = "SoundSetting-m_VolumeMap";
constexpr char kStatesKey[] = "SoundSetting-m_SoundEnableStateMap";

class SoundSettings : public EngineTest {
 protected:
  // Row 1 has a maximum of 1 and row 2 runs from 10 to 100. Row 3 has a minimum but no maximum,
  // and setting its volume is expected to throw.
  static void InstallRows() {
    InstallTable<SoundSettingTable>(R"({
        "1": {"tid": 1, "default_state": true, "default_volume": 0.5, "max_volume": 1},
        "2": {"tid": 2, "default_state": true, "default_volume": 80, "min_volume": 10, "max_volume": 100},
        "3": {"tid": 3, "min_volume": 1}})");
  }
  static Json Stored(const char* key) { return Json::Parse(Preferences::GetString(key)); }
};

TEST_F(SoundSettings, ChangesCountAtOnceAndAreStoredOnlyWhenSaved) {
  EXPECT_EQ(SoundSetting::GetVolume(1), 0) << "before the table";
  EXPECT_THROW(SoundSetting::Save(), AbsentError);
  InstallRows();
  EXPECT_EQ(SoundSetting::GetVolume(1), 0.5);

  std::vector<double> heard;
  Hear(SoundSetting::OnVolumeChanged, [&](Tid, double volume) { heard.push_back(volume); });
  // The 5 is clamped to row 1's maximum, so listeners hear 1. Tid 9 has no row and raises no
  // event.
  SoundSetting::SetVolumeTemp(1, 5);
  SoundSetting::SetVolumeTemp(9, 5);
  EXPECT_THROW(SoundSetting::SetVolumeTemp(3, 5), Error);
  SoundSetting::SetEnableStateTemp(2, false);
  EXPECT_THAT(heard, testing::ElementsAre(1));
  EXPECT_FALSE(SoundSetting::GetEnableState(2));
  // Nothing has been saved yet, so this writes no volumes. After Save, the same call puts back the
  // entries that DeleteAll removed.
  SoundSetting::RestoreToFile();
  EXPECT_FALSE(Preferences::Has(kVolumesKey));

  SoundSetting::Save();
  Preferences::DeleteAll();
  SoundSetting::RestoreToFile();
  EXPECT_EQ(Stored(kVolumesKey)["1"].Number(), 1);
  // Saving also writes values that were never changed, here row 2's default of 80.
  EXPECT_EQ(Stored(kVolumesKey)["2"].Number(), 80);
  EXPECT_TRUE(Stored(kStatesKey)["1"].Bool());
  EXPECT_FALSE(Stored(kStatesKey)["2"].Bool());
}

// The values last for the process: a return to the login screen keeps an unsaved change, and reads nothing again.
TEST_F(SoundSettings, AFreshStartKeepsTheValuesUnsavedOnesToo) {
  InstallRows();
  Preferences::SetString(kVolumesKey, R"({"2": 30})");
  EXPECT_EQ(SoundSetting::GetVolume(2), 30);
  SoundSetting::SetVolumeTemp(1, 0.75);
  SoundSetting::SetEnableStateTemp(2, false);
  Preferences::SetString(kVolumesKey, R"({"2": 60})");
  base::FreshStart::Raise();
  EXPECT_EQ(SoundSetting::GetVolume(1), 0.75);
  EXPECT_FALSE(SoundSetting::GetEnableState(2));
  EXPECT_EQ(SoundSetting::GetVolume(2), 30) << "read once";
  SoundSetting::Save();
  EXPECT_EQ(Stored(kVolumesKey)["1"].Number(), 0.75);
}

TEST_F(SoundSettings, StoredValuesAreClampedKeptOrDisregarded) {
  InstallRows();
  Preferences::SetString(kVolumesKey, R"({"2": 3, "9": 0.25})");
  Preferences::SetString(kStatesKey, R"({"1": false, "2": "no"})");
  // The stored 3 lies below row 2's minimum of 10.
  EXPECT_EQ(SoundSetting::GetVolume(2), 10);
  // The text "no" is not a boolean, and it discards the whole stored map: row 1 falls back to its
  // default of true although false was stored for it.
  EXPECT_TRUE(SoundSetting::GetEnableState(1));
  SoundSetting::Save();
  // An entry without a table row survives a save unchanged.
  EXPECT_EQ(Stored(kVolumesKey)["9"].Number(), 0.25);
}

}  // namespace
}  // namespace project

/*
 * Checks that a level-up display is shown when one particular form closes after a level has
 * changed. The screen holds a stored level, a display that notes its name when it is shown, and a
 * trigger tied to the Maker form; opening and closing forms in turn shows when the trigger fires.
 */
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using binding::NameNote;

class WeaponLevelUp : public binding::ScreenTest {
 protected:
  void OpenAndClose(const std::string& form) {
    FormManager::Open(form);
    Step();
    FormManager::Close(form);
    Step();
  }
};

TEST_F(WeaponLevelUp, ShowsOnceWhenTheMakersFormClosesAfterTheLevelChanged) {
  content.Write("ui/Maker.template", R"({"components": {"UI.Form": {}}})");
  content.Write("ui/Bag.template", R"({"components": {"UI.Form": {}}})");
  // The trigger is given its form by asset guid, which is filled in for {0}; the doubled braces
  // become single ones.
  Show(Format(R"("Level": {{"components": {{"DPStorageForInt64": {{}}}}}},
      "levelUp": {{"components": {{"NameNote": {{}}}}}},
      "Trigger": {{"components": {{"RTWeaponShowLevelUp": {{"levelDataProvider": "/Level", "formName": "{0}",
        "dataRenderer": "/levelUp"}}}}}})",
              AssetManager::AssetPathToGuid("ui/Maker.template")));
  // Reading the notes also clears them, so this drops whatever was noted while the screen was set
  // up.
  NameNote::Taken();
  OpenAndClose("Maker");
  EXPECT_EQ(NameNote::Taken(), "") << "the level has not changed";

  Store("Level", int64_t{1});
  Store("Level", int64_t{2});
  OpenAndClose("Bag");
  EXPECT_EQ(NameNote::Taken(), "") << "another form";
  OpenAndClose("Maker");
  EXPECT_EQ(NameNote::Taken(), "levelUp") << "once for both changes";
  OpenAndClose("Maker");
  EXPECT_EQ(NameNote::Taken(), "") << "the level it showed is the one it compares with now";
}

}  // namespace
}  // namespace project

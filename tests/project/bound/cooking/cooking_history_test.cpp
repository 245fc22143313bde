/*
 * Clicks a dish from the cooking history and checks which backpack stacks its control picks for
 * the two ingredients and the material. The fixture installs the tables and a form root, logs in
 * an inventory, then shows a screen whose nodes hold the wanted ids and receive the picks. The
 * control reads and writes them by path, and Outcome() sums up what it left there.
 */
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/display/pointer_input.h"
#include "support/display/ui_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

class CookingHistory : public ScreenTest {
 protected:
  // These must match the rows of the ResourceTable that SetUp installs.
  static constexpr Tid kRice = 10, kFish = 20, kSalt = 30;

  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + "table ResourceTable  db_type=2\n  10\n  20\n  30\n");
    InstallGameResources();
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, ResourceManager>();
  }
  void Hold(const CountMap& holdings) {
    // The login runs on the worker, and the step after it lets the main side take it in before a
    // screen is shown.
    OnWorker([&] { LogInInventory(holdings); });
    Step();
  }
  // Each call shows new, empty storages, so a pick never inherits the uids or triggers of the one
  // before.
  void ShowPicker(Tid first, Tid second, Tid material, Tid container = 1) {
    Show(Format(R"("First": {{"components": {{"DPDefaultForInt64": {{"value": {0}}}}}}},
        "Second": {{"components": {{"DPDefaultForInt64": {{"value": {1}}}}}}},
        "Material": {{"components": {{"DPDefaultForInt64": {{"value": {2}}}}}}},
        "FirstUid": {{"components": {{"DPStorageForInt64": {{}}}}}}, "SecondUid": {{"components": {{"DPStorageForInt64": {{}}}}}},
        "MaterialUid": {{"components": {{"DPStorageForInt64": {{}}}}}},
        "Done": {{"components": {{"DPStorageForBool": {{}}}}}}, "Failed": {{"components": {{"DPStorageForBool": {{}}}}}},
        "Dish": {{"components": {{"Image": {{}}, "DCCookingSelectHistoryFormula": {{"containerTid": {3},
          "firstIngredientResourceTid": "/First", "secondIngredientResourceTid": "/Second",
          "materialResourceTid": "/Material", "firstIngredientResourceUid": "/FirstUid",
          "secondIngredientResourceUid": "/SecondUid", "materialResourceUid": "/MaterialUid",
          "successTrigger": "/Done", "errorTrigger": "/Failed"}}}}}})",
                first, second, material, container));
  }
  // Reads as first uid, second uid, material uid, then the success and error triggers; 0 stands
  // for a stack not found.
  std::string Outcome() {
    return Format("{0} {1} {2} {3} {4}", Stored<Int64>("FirstUid"), Stored<Int64>("SecondUid"),
                  Stored<Int64>("MaterialUid"), Stored<Boolean>("Done") ? "done" : "-",
                  Stored<Boolean>("Failed") ? "failed" : "-");
  }
};

TEST_F(CookingHistory, ThePickFindsAStackOfEachIngredientOrSaysItCannot) {
  // The 20 rice end up in two stacks, uids 2 and 3, which shows below how far the search went.
  Hold({{kSalt, 1}, {kRice, 20}, {kFish, 1}});
  ShowPicker(kRice, kFish, kSalt);
  Click(Node("Dish"));
  // The backpack holds salt 1, fish 4, rice 2 and rice 3: once all three are found, the rest is not looked at.
  EXPECT_EQ(Outcome(), "2 4 1 done -");

  // One stack may serve both ingredients: rice 2 is given twice.
  ShowPicker(kRice, kRice, kFish);
  Click(Node("Dish"));
  EXPECT_EQ(Outcome(), "2 2 4 done -");

  // No stack has id 99, so the search runs to the end and rice 3 replaces rice 2. The uids found
  // stay written although the pick fails.
  ShowPicker(kRice, kFish, 99);
  Click(Node("Dish"));
  EXPECT_EQ(Outcome(), "3 4 0 - failed");  // every stack was looked at

  // No container 77 is there to search: no uid is written, but the error trigger is still set.
  ShowPicker(kRice, kFish, kSalt, 77);
  Click(Node("Dish"));
  EXPECT_EQ(Outcome(), "0 0 0 - failed");

  ShowPicker(kRice, kFish, kSalt);
  // A disabled control ignores the click, so neither trigger is set.
  Part<DataControl>("Dish").SetEnabled(false);
  Click(Node("Dish"));
  EXPECT_EQ(Outcome(), "0 0 0 - -");
}

}  // namespace
}  // namespace project

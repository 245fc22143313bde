#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_container.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/general/message_box_result.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/display/pointer_input.h"
#include "support/display/ui_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

std::string s_Played;

/// Notes the name of its object.
class PlayNote : public ValueRenderer {
  REFLECTED(PlayNote);

  void Execute() override { s_Played += Owner()->Name(); }
};
DESCRIBE(PlayNote, "Tests");

class OutsideEvents : public ScreenTest {
 protected:
  OutsideEvents() { s_Played.clear(); }
  static std::string Played() { return std::exchange(s_Played, ""); }
  static constexpr const char* kNotes = R"("y": {"components": {"PlayNote": {}}}, "n": {"components": {"PlayNote": {}}},
      "c": {"components": {"PlayNote": {}}}, )";
};

TEST_F(OutsideEvents, AMessageBoxRunsTheRenderersOfItsResultOncePerBinding) {
  Show(std::string(kNotes) + R"("Handle": {"components": {"RTMessageBoxResultHandle": {
        "drListForYes": ["/y"], "drListForNo": ["/n", "/y"], "drListForCancel": ["/c"]}}},
      "Box": {"components": {"MessageBox": {}}}, "Other": {"components": {"MessageBox": {}}})");
  auto& handle = Part<RTMessageBoxResultHandle>("Handle");
  auto& box = Part<MessageBox>("Box");
  const auto close = [&](Ptr<SceneObject> object, std::optional<MessageBox::MessageBoxResult> result) {
    object->SetActive(true);
    if (result) object->FindComponent<MessageBox>()->SetResult(*result);
    object->SetActive(false);
  };
  handle.SetMessageBox(&box);
  handle.SetMessageBox(&box);  // once
  close(Node("Box"), MessageBox::MessageBoxResult::No);
  EXPECT_EQ(Played(), "ny");
  close(Node("Box"), MessageBox::MessageBoxResult::Yes);
  EXPECT_EQ(Played(), "");  // the binding served its close

  handle.SetMessageBox(&box);
  handle.SetMessageBox(&Part<MessageBox>("Other"));
  close(Node("Box"), MessageBox::MessageBoxResult::Yes);
  EXPECT_EQ(Played(), "");
  close(Node("Other"), std::nullopt);  // closed without a press
  EXPECT_EQ(Played(), "c");

  handle.SetMessageBox(&box);
  Node("Handle")->SetActive(false);
  close(Node("Box"), MessageBox::MessageBoxResult::Yes);
  EXPECT_EQ(Played(), "");
}

class CookingHistory : public ScreenTest {
 protected:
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
    OnWorker([&] { LogInInventory(holdings); });
    Step();
  }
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
  std::string Outcome() {
    return Format("{0} {1} {2} {3} {4}", Stored<Int64>("FirstUid"), Stored<Int64>("SecondUid"),
                  Stored<Int64>("MaterialUid"), Stored<Boolean>("Done") ? "done" : "-",
                  Stored<Boolean>("Failed") ? "failed" : "-");
  }
};

TEST_F(CookingHistory, ThePickFindsAStackOfEachIngredientOrSaysItCannot) {
  Hold({{kSalt, 1}, {kRice, 20}, {kFish, 1}});
  ShowPicker(kRice, kFish, kSalt);
  Click(Node("Dish"));
  // The backpack holds salt 1, fish 4, rice 2 and rice 3: once all three are found, the rest is not looked at.
  EXPECT_EQ(Outcome(), "2 4 1 done -");

  ShowPicker(kRice, kRice, kFish);
  Click(Node("Dish"));
  EXPECT_EQ(Outcome(), "2 2 4 done -");

  ShowPicker(kRice, kFish, 99);
  Click(Node("Dish"));
  EXPECT_EQ(Outcome(), "3 4 0 - failed");  // every stack was looked at

  ShowPicker(kRice, kFish, kSalt, 77);
  Click(Node("Dish"));
  EXPECT_EQ(Outcome(), "0 0 0 - failed");

  ShowPicker(kRice, kFish, kSalt);
  Part<DataControl>("Dish").SetEnabled(false);
  Click(Node("Dish"));
  EXPECT_EQ(Outcome(), "0 0 0 - -");
}

}  // namespace
}  // namespace project

#include "project/base/global_variable.h"
#include "project/common.h"
#include "rules/table/fight.schema.h"
#include "support/binding/screen_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class BuildingAnimations : public ScreenTest {
 protected:
  static constexpr int64_t kFlag = 8102;

  BuildingAnimations() {
    binding::NameNote::Taken();
    loadedScene = "island";  // where the building is looked up by its uid
  }
  void SetUp() override {
    ScreenTest::SetUp();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    GlobalVariable::Declare(kFlag, Boolean::New(false));  // the variables last for the process
    playing = Cast<Boolean>(GlobalVariable::GetVariable(kFlag));
    playing->SetValue(false);
  }
  static std::string Played() { return binding::NameNote::Taken(); }

  /// A building of uid 7, whose animation is on a child; `trigger` is the trigger's object, shown inactive.
  void ShowBuilding(std::string_view animation, std::string_view trigger) {
    if (screen) DestroyNow(screen.Get());  // one building of that uid at a time
    Show(Format(
        R"("start": {{"components": {{"NameNote": {{}}}}}}, "end": {{"components": {{"NameNote": {{}}}}}},
        "End": {{"components": {{"DPStorageForBool": {{}}}}}}, "Over": {{"components": {{"DPStorageForBool": {{}}}}}},
        "Uid": {{"components": {{"DPDefaultForInt64": {{"value": 7}}}}}},
        "State": {{"components": {{"DPStorageForBool": {{}}}}}},
        "Building": {{"components": {{"SpriteAlive": {{"uidInScene": 7}}}},
          "children": {{"Body": {{"components": {{{0}}}}}}}}},
        "Trigger": {{"active": false, "components": {{{1}}}}})",
        animation, trigger));
  }
  void Enable(bool active) {
    Node("Trigger")->SetActive(active);
    Step();
  }

  static constexpr const char* kAnimation =
      R"("BuildAnimation": {"drHarvestAnimation": "/start", "drIdleAnimation": "/end", "endStorage": "/End"})";
  static constexpr const char* kByEnable =
      R"("RTBuildingAnimationByEnable": {"variableId": 8102, "uidDataProvider": "/Uid", "overFlag": "/Over"})";

  Ref<Boolean> playing;
};

TEST_F(BuildingAnimations, EnablingHoldsTheFlagUntilTheBuildingSaysTheAnimationIsOver) {
  ShowBuilding(kAnimation, kByEnable);
  Store("End", true);  // left over from an earlier play
  Enable(true);
  EXPECT_EQ(Played(), "start");
  EXPECT_TRUE(playing->Value());
  EXPECT_FALSE(Stored<Boolean>("End"));  // reset at the start
  EXPECT_FALSE(Stored<Boolean>("Over"));

  Store("End", false);
  EXPECT_TRUE(playing->Value());
  Store("End", true);
  EXPECT_EQ(Played(), "end");
  EXPECT_FALSE(playing->Value());
  EXPECT_TRUE(Stored<Boolean>("Over"));
  Store("End", false);
  Store("End", true);
  EXPECT_EQ(Played(), "");  // it watches no more

  Store("Over", false);
  Enable(false);
  Enable(true);  // every enable plays again
  EXPECT_EQ(Played(), "start");
  EXPECT_TRUE(playing->Value());
  Enable(false);
  EXPECT_FALSE(playing->Value());
  Store("End", true);
  EXPECT_EQ(Played(), "");  // disabled in mid-play: no end animation
  EXPECT_FALSE(Stored<Boolean>("Over"));
}

TEST_F(BuildingAnimations, WithoutAnAnimationTheWaitIsOverAtOnce) {
  for (const std::string_view animation : {R"("Image": {})", R"("BuildAnimation": {"endStorage": "/End"})"}) {
    SCOPED_TRACE(animation);
    ShowBuilding(animation, kByEnable);
    Enable(true);
    EXPECT_TRUE(Stored<Boolean>("Over"));
    EXPECT_FALSE(playing->Value());
    EXPECT_EQ(Played(), "");
  }
}

TEST_F(BuildingAnimations, WithoutAnEndStorageTheFlagStaysUntilDisabled) {
  ShowBuilding(R"("BuildAnimation": {"drHarvestAnimation": "/start", "drIdleAnimation": "/end"})", kByEnable);
  Enable(true);
  EXPECT_EQ(Played(), "start");
  EXPECT_TRUE(playing->Value());
  EXPECT_FALSE(Stored<Boolean>("Over"));
  Enable(false);
  EXPECT_FALSE(playing->Value());
}

TEST_F(BuildingAnimations, AStatePlaysTheStartAnimationEachTimeItRises) {
  ShowBuilding(kAnimation, R"("RTBuildingAnimationTriggerByState": {"stateDataProvider": "/State",
      "uidDataProvider": "/Uid"})");
  Store("State", true);
  Enable(true);
  Settle();  // the trigger hears the state only once its binding has started: before, a fall would go unheard
  EXPECT_EQ(Played(), "");  // the state it starts with plays nothing
  Store("State", false);
  EXPECT_EQ(Played(), "");
  Store("State", true);
  EXPECT_EQ(Played(), "start");
  EXPECT_FALSE(playing->Value());
  Store("End", true);
  EXPECT_EQ(Played(), "");  // no end handling
}

}  // namespace
}  // namespace project

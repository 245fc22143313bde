/*
 * Plays timelines whose clips write variables on a sprite, and reads the values back during play
 * and after the stop. The fixture first declares three variables so that their types are known;
 * each test then stages a scene in which a director drives one child sprite, bound as "actor". A
 * test sets a starting value, plays, steps in quarter seconds and compares. Errors logged on the
 * way are taken out and checked too.
 */
#include "display/timeline/timeline_director.h"
#include "engine/assets/scenes.h"
#include "engine/scene/scene.h"
#include "orvanta/data_structure/scalar.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/logic/sprite_variable.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

class SpriteVariableTracks : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    content.Write("vars.asset", R"({"$type": "Project.Asset.SpriteVariableAsset", "variables": [
      {"id": 5, "name": "target", "typeName": "orvanta|Orvanta.DataStructure.Int64"},
      {"id": 6, "name": "alert", "typeName": "orvanta|Orvanta.DataStructure.Boolean"},
      {"id": 7, "name": "mood", "typeName": "orvanta|Orvanta.DataStructure.String"}]})");
    // The component names its asset by path, so the file has to be written before this line. The
    // frames after it give the declarations time to load, and the assertion ends a test early if
    // id 5 still has no type.
    SceneObject::Create("Variables")->AddComponent<SpriteVariable>()->assets = {"vars.asset"};
    StepFrames(2);
    ASSERT_TRUE(SpriteVariable::Instance()->GetVariableType(5));
  }
  void Stage(std::string_view clips) {
    // Doubled braces come out of Format as single ones; {0} alone is a placeholder.
    content.Write("a.timeline", Format(R"({{"tracks": [{{"$type":
      "Project.Timeline.SpriteVariable.SpriteVariableTrack", "name": "actor", "clips": [{0}]}}]}})",
                                       clips));
    content.Write("a.scene", R"({"objects": {"Stage": {
      "components": {"TimelineDirector": {"timeline": "a", "bindings": [["actor", "Actor"]]}},
      "children": {"Actor": {"components": {"SpriteAlive": {}}}}}}})");
    director = Scenes::Load("a")->Roots().at(0)->FindComponent<TimelineDirector>();
    sprite = director->Owner()->Child(0)->FindComponent<SpriteAlive>();
  }
  template <class T>
  typename T::ValueType Value(int64_t id) const {
    // A variable the sprite does not hold reads as the default of its type, such as 0 or false. A
    // test that must tell absent from zero asks GetVariable itself, as is done for id 99.
    const Ref<Object> variable = sprite->GetVariable(id);
    return variable ? Cast<T>(variable)->Value() : typename T::ValueType{};
  }

  TempContent content;
  Weak<TimelineDirector> director;
  Weak<SpriteAlive> sprite;
};

TEST_F(SpriteVariableTracks, ClipsWriteTheSpritesVariablesAndTheStopGivesTheLastOneBack) {
  Stage(R"(
    {"$type": "Project.Timeline.SpriteVariable.SpriteVariableBooleanClip", "variableId": 6, "value": true,
     "duration": 2, "revertAfterOver": false},
    {"$type": "Project.Timeline.SpriteVariable.SpriteVariableStringClip", "variableId": 7, "value": "cross",
     "duration": 2, "revertAfterOver": false},
    {"$type": "Project.Timeline.SpriteVariable.SpriteVariableInt64Clip", "variableId": 99, "value": 1, "duration": 2},
    {"$type": "Project.Timeline.SpriteVariable.SpriteVariableInt64Clip", "variableId": 5,
     "value": 9007199254740993, "duration": 2})");
  sprite->SetVariable(5, Int64::New(42));
  director->Play();
  StepFrames(2, 0.25);
  // This is 2^53 + 1, which a double cannot hold: it would come back as 9007199254740992.
  EXPECT_EQ(Value<Int64>(5), 9007199254740993) << "a lone clip at full weight is written exactly";
  EXPECT_TRUE(Value<Boolean>(6));
  EXPECT_EQ(Value<String>(7), "cross");
  EXPECT_FALSE(sprite->GetVariable(99)) << "an undeclared id writes nothing";
  // Twelve frames in all reach 2.75, past the clips' 2 seconds, so the director stops by itself.
  StepFrames(10, 0.25);
  EXPECT_FALSE(director->IsPlaying());
  EXPECT_EQ(Value<Int64>(5), 42) << "the last clip's variable gets back what it had";
  EXPECT_TRUE(Value<Boolean>(6)) << "one that does not revert keeps the clip's value";
  for (const std::string& error : TakeErrors())
    EXPECT_NE(error.find("FightAttributeTypeTable"), std::string::npos) << error;
}

TEST_F(SpriteVariableTracks, TextAimedAtAVariableOfAnotherClassFailsInItsSet) {
  // Id 5 is declared as Int64 while the clip carries text, so the write fails and the 42 stays.
  Stage(R"({"$type": "Project.Timeline.SpriteVariable.SpriteVariableStringClip", "variableId": 5, "value": "cross",
            "duration": 1, "revertAfterOver": false})");
  sprite->SetVariable(5, Int64::New(42));
  director->Play();
  StepFrames(1, 0.25);
  EXPECT_EQ(Value<Int64>(5), 42);
  const std::vector<std::string> errors = TakeErrors();
  EXPECT_TRUE(std::ranges::any_of(errors, [](const std::string& error) {
    return error.find("Cannot cast") != std::string::npos;
  })) << "the content error is told, not passed over";
  director->Stop();
}

TEST_F(SpriteVariableTracks, TheStopGivesBackTheValueAfterTheDeclarationsHaveGone) {
  Stage(R"({"$type": "Project.Timeline.SpriteVariable.SpriteVariableInt64Clip", "variableId": 5, "value": 9,
            "duration": 1})");
  sprite->SetVariable(5, Int64::New(42));
  director->Play();
  StepFrames(1, 0.25);
  ASSERT_EQ(Value<Int64>(5), 9);
  Destroy(SpriteVariable::Instance()->Owner());
  // The destruction has to go through before the stop, so that the value is given back with no
  // declaration left to look up.
  StepFrames(1);
  ASSERT_FALSE(SpriteVariable::Instance());
  director->Stop();
  EXPECT_EQ(Value<Int64>(5), 42) << "the sprite still holds the variable";
  for (const std::string& error : TakeErrors())
    EXPECT_NE(error.find("FightAttributeTypeTable"), std::string::npos) << error;
}

}  // namespace
}  // namespace project

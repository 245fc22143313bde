/*
 * Loads sprite variable declarations from asset files and checks which type each id ends up with.
 * The assets are written to temporary content, listed on a component, and read asynchronously, so
 * lookups answer null until `Settle` has let the loading finish. Where two assets declare one id,
 * the asset listed earlier decides the type and the later declaration is reported as an error.
 */
#include "rules/logic/sprite_variable.h"
#include "orvanta/data_structure/scalar.h"
#include "rules/common.h"
#include "support/engine/temp_content.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

class SpriteVariableTest : public GameLogicTest {
 protected:
  TempContent content;
};

TEST_F(SpriteVariableTest, TheFirstDeclarationOfAnIdWinsOnceItsAssetHasLoaded) {
  content.Write("first.asset", R"({"$type": "Project.Asset.SpriteVariableAsset", "variables": [
      {"id": 5, "name": "hit", "typeName": "orvanta|Orvanta.DataStructure.Boolean"},
      {"id": 6, "name": "untyped", "typeName": ""},
      {"id": 7, "name": "unknown", "typeName": "orvanta|Orvanta.DataStructure.Nothing"},
      {"id": 10, "name": "nomodule", "typeName": "Orvanta.DataStructure.Boolean"},
      {"id": 11, "name": "lostmodule", "typeName": "Nowhere|Orvanta.DataStructure.Boolean"},
      {"id": 12, "name": "emptymodule", "typeName": "|Orvanta.DataStructure.Boolean"},
      {"id": 13, "name": "anycase", "typeName": "Orvanta|Orvanta.DataStructure.Boolean"}]})");
  content.Write("second.asset", R"({"$type": "Project.Asset.SpriteVariableAsset", "variables": [
      {"id": 5, "name": "count", "typeName": "orvanta|Orvanta.DataStructure.Int64"},
      {"id": 8, "name": "score", "typeName": "orvanta|Orvanta.DataStructure.Int64"}]})");
  const Ptr<SpriteVariable> variables = SceneObject::Create("variables")->AddComponent<SpriteVariable>();
  // The missing asset sits in the middle on purpose: id 8 from the asset after it must still
  // resolve.
  variables->assets = {"first.asset", "missing.asset", "second.asset"};
  EXPECT_TRUE(Same(SpriteVariable::Instance(), variables));
  EXPECT_EQ(variables->GetVariableType(5), nullptr);

  Settle();
  EXPECT_EQ(variables->GetVariableType(5), &TypeOf<Boolean>());
  EXPECT_EQ(variables->GetVariableType(8), &TypeOf<Int64>());
  EXPECT_EQ(variables->GetVariableType(13), &TypeOf<Boolean>());
  // Id 9 is declared nowhere; the others are declared, but with type names that do not resolve. Id
  // 13 above differs from them by having a module that matches once case is ignored.
  for (const int64_t id : {6, 7, 9, 10, 11, 12}) EXPECT_EQ(variables->GetVariableType(id), nullptr) << id;
  const auto errors = TakeErrors();
  EXPECT_EQ(std::ranges::count(errors, "精灵变量[count<5>]编号重复！"), 1);

  // The last one created is the one in use.
  const Ptr<SpriteVariable> later = SceneObject::Create("later")->AddComponent<SpriteVariable>();
  EXPECT_TRUE(Same(SpriteVariable::Instance(), later));
}

}  // namespace
}  // namespace rules::logic

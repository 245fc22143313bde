/*
 * Holds the parts of the scene fixture that need the protobuf and fight headers, and describes the
 * stub player for scene files.
 */
#include "support/project/scene_world.h"
#include "project/common.h"

#include "rules/structure/protobuf_utility.h"
#include "rules/table/fight.schema.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {

pb::any_value scene_world::Encoded(Ptr<Object> value) {
  return ProtobufUtility::Encode(ProtobufUtility::ToCode(value), value);
}

void SceneWorldTest::WritePlayerScene(const std::string& name, int64_t tid, std::string_view others, Vec2 at) {
  InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
  CompleteFightAttributeTypes();
  InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
  // Doubled braces are literal ones to Format. `others` lands right after Hero's entry, which is
  // why each of its entries brings its own leading comma.
  content.Write(name + ".scene",
                Format(R"({{"objects": {{"Marker": {{"components": {{"SceneTid": {{"sceneTid": {0}}}}}}},
      "Ground": {{"components": {{"NavMeshModifier": {{}}, "TilemapColliderCombine2D": {{}}}}}},
      "Hero": {{"position": [{1}, {2}], "components": {{"BoxCollider": {{}},
        "SpritePlayer": {{"waitRevertPosition": false}}}}}}{3}}}}})",
                       tid, at.x, at.y, others));
}

// Described fields can be set from a scene file, as rock.scene does with "safe": false.
DESCRIBE(ScenePlayerStub, "Test.Scene").Field(FIELD(safe)).Field(FIELD(shownByParent));

}  // namespace project

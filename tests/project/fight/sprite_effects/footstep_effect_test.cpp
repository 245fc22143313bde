#include "project/fight/sprite_effects/footstep_effect.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "fight_scene/fight.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite/sprite_fight.h"
#include "rules/table/fight.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class FootstepTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 3, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 2}, "2": {"tid": 2, "value": 1.5}})");
  }
  static Ptr<SceneObject> Floor(Vec3 position, int64_t tag) {
    const Ptr<SceneObject> floor = SceneObject::Create("floor");
    floor->GetTransform()->SetPosition(position);
    floor->AddComponent<BoxCollider>()->SetSize({1, 1});
    floor->AddComponent<InteractionTag>()->interactionTagId = tag;
    return floor;
  }
  void Run() {
    for (int i = 0; i < 3; ++i) {
      Physics::Step(0.02f);
      Step();
    }
  }
  static int64_t Attribute(const Ref<fight::AttributeMap>& map, int64_t id) {
    const Ref<Int64> value = map->GetItem(id);
    return value ? value->Value() : -1;
  }
};

TEST_F(FootstepTest, TheSurfaceUnderTheSpriteHasItsAttributeAtOneInEveryMap) {
  Floor({0, 0, 0}, 6);
  const Ptr<SceneObject> walker = SceneObject::Create("walker");
  walker->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  walker->AddComponent<BoxCollider>([](BoxCollider& box) {
    box.SetSize({0.5f, 0.5f});
    box.SetTrigger(true);
  });
  walker->AddComponent<fight_scene::component::TriggerAttach2D>();
  const Ptr<SpriteFight> sprite = walker->AddComponent<SpriteFight>();
  Run();
  ASSERT_TRUE(sprite->Fight()->IsInitialized());
  ASSERT_TRUE(sprite->Attach2D());

  auto ability = Make<fight_scene::container::Ability>();
  ability->id = 1;
  auto effect = Make<FightEffectAudioForFootstep>();
  effect->id = 2;
  effect->events = {{.tag = 5, .attributeType = 9001}, {.tag = 6, .attributeType = 9002}};
  ability->AddChild(effect);
  ability->AddToTarget(sprite->Fight());
  ability->DoInitialize();
  Settle();
  const fight_scene::Fight::Attribute& attr = sprite->Fight()->Attr();
  for (const auto& map : {attr.BaseAttributeMap, attr.AttributeMap, attr.MaxAttributeMap}) {
    EXPECT_EQ(Attribute(map, 9002), 1) << "standing on the surface tagged 6";
    EXPECT_EQ(Attribute(map, 9001), 0);
  }
  walker->GetTransform()->SetPosition({20, 0, 0});
  Run();
  for (const auto& map : {attr.BaseAttributeMap, attr.AttributeMap, attr.MaxAttributeMap}) {
    EXPECT_EQ(Attribute(map, 9002), 0) << "off every surface";
    EXPECT_EQ(Attribute(map, 9001), 0);
  }
  ability->DoDispose();
}

}  // namespace
}  // namespace project

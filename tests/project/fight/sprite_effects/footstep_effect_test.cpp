/*
 * Checks that a footstep effect marks the surface under a walking sprite by setting that surface's
 * attribute to 1 and the others it knows to 0. Floors carry an interaction tag, and the effect's
 * events map tag 5 to attribute 9001 and tag 6 to 9002. Contacts come from the walker's trigger
 * box through physics, so Run has to follow each change of floor or position before the attributes
 * are read. The tests cover entering and leaving a floor, the choice between overlapping floors,
 * and an effect that is reused by a second fight.
 */
#include "project/fight/sprite_effects/footstep_effect.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "display/render/components/sprite_renderer.h"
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
  // The box is 1 by 1 around the position, so it reaches 0.5 to each side. It has no body; the
  // walker brings the kinematic one.
  static Ptr<SceneObject> Floor(Vec3 position, int64_t tag) {
    const Ptr<SceneObject> floor = SceneObject::Create("floor");
    floor->GetTransform()->SetPosition(position);
    floor->AddComponent<BoxCollider>()->SetSize({1, 1});
    floor->AddComponent<InteractionTag>()->interactionTagId = tag;
    return floor;
  }
  // Each round steps physics first and the engine after it, so that contacts found by the one can
  // be handled in the other.
  void Run() {
    for (int i = 0; i < 3; ++i) {
      Physics::Step(0.02f);
      Step();
    }
  }
  /// A walker at `position` whose footsteps know the surfaces tagged 5 (attribute 9001) and 6 (attribute 9002).
  struct Walker {
    Ptr<SpriteFight> sprite;
    Ref<fight_scene::container::Ability> ability;
    Ref<FightEffectAudioForFootstep> effect;
  };
  /// With `effect`, that one is used again, as the pool hands out an effect that another fight disposed.
  Walker Walk(Vec3 position, Ref<FightEffectAudioForFootstep> effect = nullptr) {
    // The sprite is built and run before the ability is attached, because the ability needs the
    // sprite's fight. Floors that already lie at the position are in contact by then.
    const Ptr<SceneObject> walker = SceneObject::Create("walker");
    walker->GetTransform()->SetPosition(position);
    walker->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    walker->AddComponent<BoxCollider>([](BoxCollider& box) {
      box.SetSize({0.5f, 0.5f});
      box.SetTrigger(true);
    });
    walker->AddComponent<fight_scene::component::TriggerAttach2D>();
    // The effect is left null here and filled in below, once it is known whether one was passed
    // in.
    Walker made{walker->AddComponent<SpriteFight>(), Make<fight_scene::container::Ability>()};
    Run();
    made.ability->id = 1;
    // An effect passed in keeps its id and events, so only a new one is given them.
    if (!effect) {
      effect = Make<FightEffectAudioForFootstep>();
      effect->id = 2;
      effect->events = {{.tag = 5, .sSwitch = "stone", .attributeType = 9001},
                        {.tag = 6, .sSwitch = "grass", .attributeType = 9002}};
    }
    made.effect = effect;
    made.ability->AddChild(effect);
    made.ability->AddToTarget(made.sprite->Fight());
    made.ability->DoInitialize();
    // Lets the attached effect finish its work before the caller reads an attribute.
    Settle();
    return made;
  }
  // Answers -1 for an attribute the map does not hold, which keeps a missing entry apart from a
  // written 0.
  static int64_t Attribute(const Ref<fight::AttributeMap>& map, int64_t id) {
    const Ref<Int64> value = map->GetItem(id);
    return value ? value->Value() : -1;
  }
};

TEST_F(FootstepTest, TheSurfaceUnderTheSpriteHasItsAttributeAtOneInEveryMap) {
  // The walker's box of 0.5 stands wholly inside this floor of 1 by 1.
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
  // Both have to hold before an ability is attached: the fight it is added to, and the trigger
  // component that reports contacts.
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
  // The walker never touches a surface tagged 5, yet 9001 has to read 0 and not -1: the effect
  // writes the surfaces it is not on as well.
  for (const auto& map : {attr.BaseAttributeMap, attr.AttributeMap, attr.MaxAttributeMap}) {
    EXPECT_EQ(Attribute(map, 9002), 1) << "standing on the surface tagged 6";
    EXPECT_EQ(Attribute(map, 9001), 0);
  }
  // Far outside the floor's half width of 0.5. The run after it lets the contact end.
  walker->GetTransform()->SetPosition({20, 0, 0});
  Run();
  for (const auto& map : {attr.BaseAttributeMap, attr.AttributeMap, attr.MaxAttributeMap}) {
    EXPECT_EQ(Attribute(map, 9002), 0) << "off every surface";
    EXPECT_EQ(Attribute(map, 9001), 0);
  }
  ability->DoDispose();
}

// A later contact takes over only with a renderer drawn strictly higher than the best so far; the first tagged contact
// is taken even without one.
TEST_F(FootstepTest, TheFloorIsTheFirstContactUnlessALaterOneIsDrawnHigher) {
  // An order left empty means a floor without a renderer; chosen is the attribute expected to be
  // 1.
  struct Case {
    std::optional<int> first, second;
    int64_t chosen;
  };
  // With orders 3 then 5 the second floor wins, as 5 is higher; with 4 then 4 the first stays, as
  // equal is not higher. A first floor without a renderer yields to a later order of 1, while a
  // later one without a renderer never takes over from 2.
  const Case cases[] = {
      {3, 5, 9002},           {5, 3, 9001}, {4, 4, 9001}, {std::nullopt, 1, 9002}, {std::nullopt, std::nullopt, 9001},
      {2, std::nullopt, 9001}};
  float x = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(Format("orders {0} then {1}", each.first.value_or(-1), each.second.value_or(-1)));
    // Floors of earlier cases are left standing, so each case moves 10 units on, well clear of
    // boxes 1 wide.
    x += 10;
    const Walker walker = Walk({x, 0, 0});
    ASSERT_TRUE(walker.sprite->Fight()->IsInitialized());
    for (const auto& [tag, order] : {std::pair{5, each.first}, std::pair{6, each.second}}) {
      const Ptr<SceneObject> floor = Floor({x, 0, 0}, tag);
      // The renderer is in place before the run below, so the contact is judged with its order.
      if (order) floor->AddComponent<SpriteRenderer>()->sortingOrder = *order;
      Run();  // one contact at a time, in this order
    }
    const Ref<fight::AttributeMap>& map = walker.sprite->Fight()->Attr().AttributeMap;
    EXPECT_EQ(Attribute(map, each.chosen), 1);
    EXPECT_EQ(Attribute(map, each.chosen == 9001 ? 9002 : 9001), 0);
    walker.ability->DoDispose();
  }
}

// What an effect knew of the floor of its last fight is gone with it: the next fight gets its surface written, even
// the same one.
TEST_F(FootstepTest, AnEffectUsedAgainWritesTheFloorOfItsNewFight) {
  // Both floors carry the same tag on purpose. An effect that still remembered surface 6 would see
  // no change on the second one and write nothing.
  Floor({0, 0, 0}, 6);
  Floor({30, 0, 0}, 6);
  const Walker first = Walk({0, 0, 0});
  ASSERT_EQ(Attribute(first.sprite->Fight()->Attr().AttributeMap, 9002), 1);
  // Disposed first and then taken out of its ability, so that the effect can become the child of
  // another one.
  first.ability->DoDispose();
  first.ability->DelChild(first.effect);

  // A new sprite has fresh maps, so the 1 read below must have been written for this fight.
  const Walker second = Walk({30, 0, 0}, first.effect);
  const fight_scene::Fight::Attribute& attr = second.sprite->Fight()->Attr();
  for (const auto& map : {attr.BaseAttributeMap, attr.AttributeMap, attr.MaxAttributeMap}) {
    EXPECT_EQ(Attribute(map, 9002), 1) << "standing on the surface tagged 6";
    EXPECT_EQ(Attribute(map, 9001), 0);
  }
  second.ability->DoDispose();
}

}  // namespace
}  // namespace project

#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_body.h"
#include "orvanta/resource/resource.h"
#include "project/physics/interaction_tag.h"
#include "project/table/sprites.schema.h"
#include "project/table/workshop.schema.h"
#include "task_fixture.h"

namespace project::behaviour {
namespace {

using ActionConditionalTest = TaskTest;

TEST_F(ActionConditionalTest, FacingTheTargetByTheWayTheArtFaces) {
  struct Case {
    std::string_view directions;
    Vec3 target;
    Vec3 scale;
  };
  const std::vector<Case> cases = {
      {R"("xDirection": "Left")", {-1, 0, 0}, {1, 2, 1}},
      {R"("xDirection": "Left")", {1, 0, 0}, {-1, 2, 1}},
      {R"("xDirection": "Left")", {0, 3, 0}, {-1, 2, 1}},  // straight above: -1
      {R"("xDirection": "Right")", {1, 0, 0}, {1, 2, 1}},
      {R"("yDirection": "Up")", {0, -1, 0}, {2, -1, 1}},
      {R"("xDirection": "Right", "yDirection": "Down")", {1, -1, 0}, {1, 1, 1}},
      {R"("xDirection": "None")", {-1, 0, 0}, {2, 2, 1}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.directions);
    const Ptr<SpriteFight> self = AddSprite<SpriteFight>("self");
    self->GetTransform()->SetLocalScale({2, 2, 1});
    const Ptr<SpriteFight> target = AddSprite<SpriteFight>("target", each.target);
    const Ptr<engine::BehaviourTree> tree =
        Run(self, Format(R"({{"$type": "SpriteFaceToTarget", {0}}})", each.directions));
    SetTarget(tree, target);
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_EQ(self->GetTransform()->LocalScale(), each.scale);
    DestroyNow(tree->Owner());
    DestroyNow(self->Owner());
    DestroyNow(target->Owner());
  }
}

TEST_F(ActionConditionalTest, TheHeldToolFiresItsAbilityAndWaitsForIt) {
  InstallTable<UtensilTable>(R"({"500": {"tid": 500, "ability": 7}})");
  const Ptr<SpritePlayer> player = AddSprite<SpritePlayer>("player");
  const Ptr<Ability> axe = AddAbility(player, 7, {"Fight.Effect.FightEffectForever"});
  const Ptr<Ability> bare = AddAbility(player, 0, {"Fight.Effect.FightEffectForever"});
  const Ptr<engine::BehaviourTree> tree = Run(player, R"({"$type": "SpriteFireAbilityForWaitOverForUtensil"})");
  EXPECT_EQ(Tick(tree), TaskStatus::Running) << "holding nothing: the ability with id 0";
  EXPECT_TRUE(bare->FireState());
  bare->Over();
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  player->Resource = orvanta::Resource::New(1, 500, 1);
  EXPECT_EQ(Tick(tree), TaskStatus::Running) << "the tool's ability, looked up at the start";
  EXPECT_TRUE(axe->FireState());
}

class TouchTest : public TaskTest {
 protected:
  /// A sprite whose interaction trigger is a 2 by 2 box round its place.
  template <class T = SpriteFight>
  Ptr<T> Toucher(std::string name, Vec3 position = {}, int64_t spriteId = 0) {
    const Ptr<SceneObject> object = SceneObject::Create(std::move(name));
    object->GetTransform()->SetPosition(position);
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    object->AddComponent<BoxCollider>()->SetSize({2, 2});
    const Ptr<T> sprite = object->AddComponent<T>([&](T& each) { each.spriteId = spriteId; });
    sprite->InteractionAttach2D();
    return sprite;
  }
  /// A solid box there, with that interaction tag.
  static Ptr<SceneObject> Ground(Vec3 position, int64_t tag) {
    const Ptr<SceneObject> object = SceneObject::Create("ground");
    object->GetTransform()->SetPosition(position);
    object->AddComponent<BoxCollider>()->SetSize({1, 1});
    object->AddComponent<InteractionTag>()->interactionTagId = tag;
    return object;
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      Step();
      Physics::Step(0.02f);
    }
  }
};

TEST_F(TouchTest, AnInteractionTagIsFoundAmongTheTouchedColliders) {
  const Ptr<SpriteFight> sprite = Toucher("sprite");
  Ground({0.5f, 0, 0}, 77);
  Ground({20, 0, 0}, 78);
  Settle();
  const Ptr<engine::BehaviourTree> near = Run(sprite, R"({"$type": "AssertInteractionTag", "interactionTagId": 77})");
  const Ptr<engine::BehaviourTree> far = Run(sprite, R"({"$type": "AssertInteractionTag", "interactionTagId": 78})");
  EXPECT_EQ(Tick(near), TaskStatus::Success);
  EXPECT_EQ(Tick(far), TaskStatus::Failure);
  EXPECT_EQ(Tick(Run(nullptr, R"({"$type": "AssertInteractionTag", "interactionTagId": 77})")), TaskStatus::Running);
}

TEST_F(TouchTest, TheNearestTouchedSpriteOfAKindBecomesTheTargetOrAKeptOneStays) {
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 3}})");
  const Ptr<SpriteFight> sprite = Toucher("sprite");
  const Ptr<SpriteFight> farther = Toucher("farther", {1.5f, 0, 0}, 7);
  const Ptr<SpriteFight> nearer = Toucher("nearer", {-1, 0, 0}, 7);
  Toucher("other", {0.5f, 0, 0}, 0);
  Settle();
  const Ptr<engine::BehaviourTree> any = Run(sprite, R"({"$type": "AssertSpriteTargetTypeNearest", "spriteType": 3})");
  EXPECT_EQ(Tick(any), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(any), nearer));
  const Ptr<engine::BehaviourTree> keeping =
      Run(sprite, R"({"$type": "AssertSpriteTargetTypeNearest", "spriteType": 3, "workMode": "DontChangeTarget"})");
  SetTarget(keeping, farther);
  EXPECT_EQ(Tick(keeping), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(keeping), farther)) << "still touched, so it stays";
  nearer->SetActive(false);
  EXPECT_EQ(Tick(any), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(any), farther)) << "the inactive one is passed over";
}

}  // namespace
}  // namespace project::behaviour

/*
 * Checks providers that answer from a sprite's current state: alive or dead, the way it faces, and
 * what its body touches. Two of the tests bind their providers before the sprite exists, so the
 * answers must start false and catch up later. Contacts change only when the physics runs, so the
 * trigger test advances with StepPhysics instead of Step alone.
 */
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "project/common.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "rules/table/sprites.schema.h"
#include "sprite_fixture.h"

namespace project {
namespace {

class SpriteState : public SpriteProviderTest {
 protected:
  /// A sprite with a round body at that place.
  Ptr<SpriteAlive> AddBodySprite(int32_t uid, Vec3 position, int64_t spriteId = 0) {
    const Ptr<SceneObject> object = SceneObject::Create(Format("Body{0}", uid));
    object->GetTransform()->SetPosition(position);
    // Kinematic bodies are not pushed apart or pulled down, so they go on overlapping where the
    // test puts them.
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    object->AddComponent<CircleCollider>()->SetRadius(0.5f);
    const Ptr<SpriteAlive> sprite = AddSprite(uid, spriteId, object);
    Step();  // registered before the physics sees it
    return sprite;
  }
  void StepPhysics(int frames = 2) {
    for (int i = 0; i < frames; ++i) {
      // The physics runs before the step, so each step sees the contacts of the round it belongs
      // to.
      Physics::Step(0.02f);
      Step();
    }
  }
};

TEST_F(SpriteState, AliveAndDeadFollowTheSpriteAndAreBothFalseWithoutOne) {
  const auto uid = Given(Int64::New(4));
  const auto alive = Of("DPSpriteActive", {{"spriteDataProvider", uid}});
  // Dead is not simply the opposite of alive: with no sprite for the uid, both are false.
  const auto dead = Of("DPSpriteInactive", {{"spriteDataProvider", uid}});
  EXPECT_FALSE(Shown<Boolean>(alive));
  EXPECT_FALSE(Shown<Boolean>(dead));

  const Ptr<SpriteAlive> sprite = AddSprite(4);
  Step();
  EXPECT_TRUE(Shown<Boolean>(alive));
  EXPECT_FALSE(Shown<Boolean>(dead));
  sprite->SetActive(false);
  Step();
  EXPECT_FALSE(Shown<Boolean>(alive));
  EXPECT_TRUE(Shown<Boolean>(dead));

  Destroy(sprite->Owner());
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(alive));
  EXPECT_FALSE(Shown<Boolean>(dead)) << "a sprite that has left is not dead";
}

TEST_F(SpriteState, DirectionIsTheSignOfEachAxisOfTheScale) {
  const Ptr<SpriteAlive> sprite = AddSprite(6);
  // Only the sign counts: -1.5 gives -1 and 2 gives 1, while 0 counts as positive and gives 1.
  sprite->Owner()->GetTransform()->SetLocalScale({-1.5f, 0, 2});
  Step();
  const auto direction = Of("DPSpriteDirection", {{"spriteDataProvider", Given(Int64::New(6))}});
  EXPECT_EQ(Shown<Vector3>(direction), (Vec3{-1, 1, 1}));
  EXPECT_FALSE(Of("DPSpriteDirection", {{"spriteDataProvider", Given(Int64::New(7))}})->Value());

  // A sprite turns by its root, which may lie above its own object.
  const Ptr<SceneObject> root = SceneObject::Create("Root8");
  const Ptr<SpriteAlive> turned = AddSprite(8, 0, SceneObject::Create("Body8", root));
  turned->SetCustomRoot(root);
  // Only the root is mirrored and the body keeps its own scale, so the -1 can come from nowhere
  // else.
  root->GetTransform()->SetLocalScale({-1, 1, 1});
  Step();
  EXPECT_EQ(Shown<Vector3>(Of("DPSpriteDirection", {{"spriteDataProvider", Given(Int64::New(8))}})), (Vec3{-1, 1, 1}));
}

TEST_F(SpriteState, TriggerTestsWaitForTheSpriteAndMoveWithEnterAndExit) {
  // With {3, 7} listed, tid 61 matches by its type 7 and tid 62, of type 5, does not.
  InstallTable<SpriteTable>(R"({"61": {"tid": 61, "type": 7}, "62": {"tid": 62, "type": 5}})");
  const auto uid = Given(Int64::New(1));
  const auto unarmed = Of("DPSpriteCollectUnarmedState", {{"spriteDataProvider", uid}});
  const auto byType = Of("DPSpriteColliderByTagAndType",
                         {{"spriteDataProvider", uid}, {"spiteTypes", std::vector<Any>{int64_t{3}, int64_t{7}}}});
  EXPECT_FALSE(Shown<Boolean>(unarmed));
  EXPECT_FALSE(Shown<Boolean>(byType));

  AddBodySprite(1, {0, 0, 0});
  StepPhysics();
  const Ptr<SpriteAlive> bush = AddBodySprite(2, {0.2f, 0, 0}, 61);
  bush->Owner()->AddComponent<SpriteUnarmedOutput>();
  StepPhysics();
  EXPECT_TRUE(Shown<Boolean>(unarmed));
  EXPECT_TRUE(Shown<Boolean>(byType));

  // This body overlaps the first as well and stays after the bush has gone. Both answers must turn
  // false although a contact remains.
  AddBodySprite(3, {-0.2f, 0, 0}, 62);
  StepPhysics();
  // Each radius is 0.5, so centres less than 1 apart overlap: 0.2 did, 9 does not.
  bush->Owner()->GetTransform()->SetPosition({9, 0, 0});
  StepPhysics();
  EXPECT_FALSE(Shown<Boolean>(unarmed)) << "the rock is not gathered by hand";
  EXPECT_FALSE(Shown<Boolean>(byType)) << "nor of a listed type";
}

}  // namespace
}  // namespace project

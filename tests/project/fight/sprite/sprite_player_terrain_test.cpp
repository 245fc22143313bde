#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "engine/device/preferences.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "rules/table/fight.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/ground_layer.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Ground = TilemapColliderCombineForPolygonCollider2D;

class TerrainLayers : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Start<>();
    // What a player's fight reads as it starts.
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}})");
  }

  /// A stair of the layer, a trigger apart from its ground, on the layer's physics layer; the layer takes it in.
  static Ptr<SceneObject> AddStair(const Ptr<Ground>& layer, Contour outline) {
    const Ptr<SceneObject> ground = layer->Owner()->Child(0);
    ground->FindComponent<PhysicsBody>()->SetType(BodyType::Static);
    const Ptr<SceneObject> stair = SceneObject::Create("Stair", ground);
    stair->SetLayer(8);
    stair->AddComponent<PolygonCollider>()->SetPaths({std::move(outline)});
    layer->Initialize();
    return stair;
  }
};

TEST_F(TerrainLayers, ThePositionFindsTheLastLayerWhoseGroundHoldsItOutsideItsHoles) {
  const Ptr<Ground> low = AddGroundLayer({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
  const Ptr<Ground> high =
      AddGroundLayer({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}}, low);
  ASSERT_TRUE(low->TriggerPolygons() && high->TriggerPolygons());
  const int32_t scene = high->SceneHandle();
  struct Case {
    Vec3 position;
    Ptr<Ground> layer;
  };
  for (const Case& each : {Case{{0, 0, 3}, low}, Case{{1.5f, 0, 0}, high}, Case{{4, 4, 0}, low}, Case{{7, 0, 0}, {}}}) {
    SCOPED_TRACE(Format("{0} {1}", each.position.x, each.position.y));
    EXPECT_TRUE(Same(SpritePlayer::CalcCombine(scene, each.position), each.layer));
  }
  EXPECT_FALSE(SpritePlayer::CalcCombine(scene + 1000, {1.5f, 0, 0})) << "another scene's ground";
}

TEST_F(TerrainLayers, OnlyTriggersStillOnTheLayersMaskHoldThePlayerOnItAsItLeavesTheLayerBelow) {
  const Ptr<Ground> low = AddGroundLayer({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
  const Ptr<Ground> high = AddGroundLayer({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}}, low);
  // A stair off the upper ground: it belongs to the upper layer, but the player on it stands on no upper ground.
  const Ptr<SceneObject> stair = AddStair(high, Contour{{2, -1}, {4, -1}, {4, 1}, {2, 1}});
  ASSERT_EQ(high->TriggerColliderList().size(), 2u);

  const Ptr<SceneObject> object = SceneObject::Create("Hero");
  object->GetTransform()->SetPosition({3, 0, 0});
  object->AddComponent<CircleCollider>()->SetRadius(0.2f);
  object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>();
  StepFrames(2);
  Physics::Step(0.02f);
  const Ptr<Collider> below = low->TriggerColliderList().at(0).Get();
  player->SetCombine2D(high);
  player->OnBlockExit(below);
  EXPECT_TRUE(Same(player->Combine2D(), high)) << "the stair holds it on the upper layer";

  stair->SetLayer(9);
  Physics::Step(0.02f);
  player->SetCombine2DInitialized(false);  // as while a look-up of its layer is queued
  player->OnBlockExit(below);
  EXPECT_TRUE(Same(player->Combine2D(), low)) << "a stair off the trigger layers holds nothing";
  // The layer that it falls to is found: its last position may come back at once, with no look-up to wait for.
  player->RevertLastPosition();
  EXPECT_TRUE(player->Combine2DInitialized());
}

TEST_F(TerrainLayers, PlayersQueuedInOneFrameEachFindTheLayerThatHoldsThem) {
  const Ptr<Ground> low = AddGroundLayer({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
  const Ptr<Ground> high = AddGroundLayer({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}}, low);
  const auto player = [](Vec3 at) {
    const Ptr<SceneObject> object = SceneObject::Create("Hero");
    object->GetTransform()->SetPosition(at);
    return object->AddComponent<SpritePlayer>();
  };
  const Ptr<SpritePlayer> below = player({4, 4, 0}), above = player({1.5f, 0, 0}), gone = player({-4, 4, 0});
  Step();
  below->ResetCombine(true);
  gone->ResetCombine(true);
  above->ResetCombine(true);
  DestroyNow(gone->Owner());  // while queued: the queue lets it go
  Settle();
  EXPECT_TRUE(Same(below->Combine2D(), low));
  EXPECT_TRUE(Same(above->Combine2D(), high));
}

TEST_F(TerrainLayers, ARestoredPlayerCountsAsOnItsGroundOnceItsQueuedLookUpFindsIt) {
  const Ptr<Ground> ground = AddGroundLayer({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
  const Ptr<SceneObject> object = SceneObject::Create("Hero");
  object->GetTransform()->SetPosition({1, 1, 0});
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>();
  StepFrames(3);
  engine::Preferences::Delete(player->DeathPrefsKey());
  player->RevertLastPosition();
  player->ResetCombine(true);
  EXPECT_FALSE(player->Combine2DInitialized()) << "while its layer is looked for";
  Settle();
  EXPECT_TRUE(Same(player->Combine2D(), ground));
  EXPECT_TRUE(player->Combine2DInitialized());
}

/// A restored player left on no ground goes back to its birth position a frame later, unless it finds ground again
/// within that frame; being enabled again is no loss of ground.
TEST_F(TerrainLayers, APlayerLeftOnNoGroundGoesBackToItsBirthPosition) {
  const Ptr<Ground> ground = AddGroundLayer({{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}});
  const Ptr<SceneObject> object = SceneObject::Create("Hero");
  object->GetTransform()->SetPosition({3, 4, 0});
  object->AddComponent<CircleCollider>()->SetRadius(0.2f);
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>();
  StepFrames(3);
  engine::Preferences::Delete(player->DeathPrefsKey());
  player->SetCombine2DInitialized(true);
  player->RevertLastPosition();
  ASSERT_TRUE(player->RevertPosition());
  const Vec3 birth = player->BirthPosition();
  ASSERT_EQ(birth, (Vec3{3, 4, 0}));
  const Vec3 away{10, 10, 0};
  player->SetPosition(away);
  player->SetCombine2D(nullptr);
  player->SetCombine2D(ground);
  StepFrames(2);
  EXPECT_EQ(player->Position(), away) << "ground found again within the frame";
  object->SetActive(false);
  object->SetActive(true);
  StepFrames(2);
  EXPECT_EQ(player->Position(), away) << "enabled again";
  player->SetCombine2D(nullptr);
  StepFrames(2);
  EXPECT_EQ(player->Position(), birth) << "no ground";
}

TEST_F(TerrainLayers, ALowerLayerEnteredWhileInAnUpperOnesTriggerLeavesThePlayerOnTheUpper) {
  const Ptr<Ground> low = AddGroundLayer({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
  const Ptr<Ground> high = AddGroundLayer({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}}, low);
  // A stair of the upper layer, off its ground: the one trigger that the player stands in.
  AddStair(high, Contour{{2, -1}, {4, -1}, {4, 1}, {2, 1}});

  const Ptr<SceneObject> object = SceneObject::Create("Hero");
  object->GetTransform()->SetPosition({3, 0, 0});
  object->AddComponent<CircleCollider>()->SetRadius(0.2f);
  object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  const Ptr<fight_scene::component::TriggerAttach2D> triggers =
      object->AddComponent<fight_scene::component::TriggerAttach2D>();
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>();
  StepFrames(2);
  Physics::Step(0.02f);
  ASSERT_EQ(triggers->TriggerList().size(), 1u);
  player->SetCombine2D(nullptr);
  player->SetCombine2DInitialized(false);  // as while a look-up of its layer is queued
  player->OnBlockEnter(low->TriggerColliderList().at(0).Get());
  EXPECT_TRUE(Same(player->Combine2D(), high)) << "the highest layer of the triggers that it is in";
  // The layer is found: its last position may come back at once, with no look-up to wait for.
  player->RevertLastPosition();
  EXPECT_TRUE(player->Combine2DInitialized());
}
// Entering the trigger of a layer above while standing on its ground takes the player up to it, though it still
// stands in a trigger of its own layer.
TEST_F(TerrainLayers, ALayerAboveEnteredOnItsGroundTakesThePlayerUp) {
  const Ptr<Ground> low = AddGroundLayer({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
  const Ptr<Ground> high = AddGroundLayer({{{-2, -2}, {8, -2}, {8, 2}, {-2, 2}}}, low);
  ASSERT_GT(high->LayerIndex(), low->LayerIndex());
  // A stair of the lower layer, where the player stands on the upper ground.
  AddStair(low, Contour{{6, -1}, {7, -1}, {7, 1}, {6, 1}});

  const Ptr<SceneObject> object = SceneObject::Create("Hero");
  object->GetTransform()->SetPosition({6.5f, 0, 0});
  object->AddComponent<CircleCollider>()->SetRadius(0.2f);
  object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>();
  StepFrames(2);
  Physics::Step(0.02f);
  player->SetCombine2D(low);
  player->OnBlockEnter(high->TriggerColliderList().at(0).Get());
  EXPECT_TRUE(Same(player->Combine2D(), high));
}

// Entering the trigger of a layer above off its ground, while standing in a trigger of its own layer, leaves the
// player where it is, and its layer counts as found.
TEST_F(TerrainLayers, ALayerAboveEnteredOffItsGroundKeepsThePlayerOnItsOwnLayerAsFound) {
  const Ptr<Ground> low = AddGroundLayer({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
  const Ptr<Ground> high = AddGroundLayer({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}}, low);
  AddStair(low, Contour{{6, -1}, {7, -1}, {7, 1}, {6, 1}});

  const Ptr<SceneObject> object = SceneObject::Create("Hero");
  object->GetTransform()->SetPosition({6.5f, 0, 0});
  object->AddComponent<CircleCollider>()->SetRadius(0.2f);
  object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>();
  StepFrames(2);
  Physics::Step(0.02f);
  player->SetCombine2D(low);
  player->SetCombine2DInitialized(false);  // as while a look-up of its layer is queued
  player->OnBlockEnter(high->TriggerColliderList().at(0).Get());
  EXPECT_TRUE(Same(player->Combine2D(), low));
  player->RevertLastPosition();
  EXPECT_TRUE(player->Combine2DInitialized());
}

// Only a layer above lifts the player: entering a trigger of its own layer, under an upper ground, keeps it below.
TEST_F(TerrainLayers, ATriggerOfItsOwnLayerEnteredUnderALayerAboveKeepsThePlayerBelow) {
  const Ptr<Ground> low = AddGroundLayer({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
  const Ptr<Ground> high = AddGroundLayer({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}}, low);
  // A stair of the lower layer, under the upper ground.
  const Ptr<SceneObject> stair = AddStair(low, Contour{{0.5f, -1}, {1.5f, -1}, {1.5f, 1}, {0.5f, 1}});
  ASSERT_TRUE(Same(SpritePlayer::CalcCombine(high->SceneHandle(), {1, 0, 0}), high));

  const Ptr<SceneObject> object = SceneObject::Create("Hero");
  object->GetTransform()->SetPosition({1, 0, 0});
  object->AddComponent<CircleCollider>()->SetRadius(0.2f);
  object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>();
  StepFrames(2);
  Physics::Step(0.02f);
  player->SetCombine2D(low);
  player->OnBlockEnter(stair->FindComponent<Collider>());
  EXPECT_TRUE(Same(player->Combine2D(), low));
}

}  // namespace
}  // namespace project

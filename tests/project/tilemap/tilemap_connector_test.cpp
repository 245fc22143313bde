#include "project/tilemap/tilemap_connector.h"
#include "project/common.h"

#include "display/physics/colliders.h"
#include "engine/scene/transform.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using Polygon = TilemapConnector2D::Polygon;
using Outlines = OrderedMap<int32_t, std::vector<Polygon>>;

Polygon Box(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

/// The unit square, points 0 and 1 at the bottom.
const Polygon kArea = Box(0, 0, 1, 1);

class Connector : public RuntimeTest {};

TEST_F(Connector, EachLayerGetsABandFromItsFirstPointBackToTheOtherLayer) {
  Outlines outlines;
  outlines.Add(8, {Box(-0.5f, -0.5f, 1.5f, 0.2f)});  // points 0 and 1
  outlines.Add(9, {Box(-0.5f, 0.8f, 1.5f, 1.5f)});   // points 2 and 3
  const auto walls = TilemapConnector2D::WallsOf(kArea, outlines);
  ASSERT_TRUE(walls);
  ASSERT_EQ(walls->size(), 2u);
  // Layer 8: from point 0 back to point 3, widened along 0 -> 1 (inwards, since the nudged middle lies inside).
  EXPECT_EQ((*walls)[0], (Polygon{{0, 0}, {0, 1}, {-0.05f, 1}, {-0.05f, 0}}));
  // Layer 9: from point 2 back to point 1, along 2 -> 3.
  EXPECT_EQ((*walls)[1], (Polygon{{1, 1}, {1, 0}, {1.05f, 0}, {1.05f, 1}}));
}

TEST_F(Connector, TheWalkStartsAtTheLastPointWhenALayerHoldsTheFirstAndTheLast) {
  Outlines outlines;
  outlines.Add(8, {Box(-0.5f, -0.5f, 0.2f, 1.5f)});  // points 0 and 3
  outlines.Add(9, {Box(0.8f, -0.5f, 1.5f, 1.5f)});   // points 1 and 2
  const auto walls = TilemapConnector2D::WallsOf(kArea, outlines);
  ASSERT_TRUE(walls);
  EXPECT_EQ((*walls)[0].front(), (Vec2{0, 1})) << "point 3";
  EXPECT_EQ((*walls)[0][1], (Vec2{1, 1})) << "then back to point 2, in the other layer";
}

TEST_F(Connector, APointInTwoLayersGoesToTheOneWithFewerAndOneLayerAloneJoinsNothing) {
  const Polygon pentagon{{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 2}};
  Outlines outlines;
  outlines.Add(8, {Box(-0.5f, -0.5f, 2.5f, 1.2f)});  // points 0, 1, 2
  outlines.Add(9, {Box(-0.5f, -0.5f, 0.5f, 2.5f)});  // points 0 and 4
  const auto walls = TilemapConnector2D::WallsOf(pentagon, outlines);
  ASSERT_TRUE(walls);
  ASSERT_EQ(walls->size(), 2u);
  EXPECT_EQ((*walls)[0].front(), pentagon[1]) << "point 0 went to the layer with two";
  EXPECT_EQ((*walls)[0].size(), 4u) << "from point 1 back to point 0, and back";
  EXPECT_EQ((*walls)[1].front(), pentagon[4]);
  EXPECT_EQ((*walls)[1].size(), 6u) << "points 4, 3 and 2";

  Outlines single;  // a layer that holds one point is no layer: the walk passes over its point
  single.Add(8, {Box(-0.5f, -0.5f, 1.5f, 0.5f)});  // points 0 and 1
  single.Add(9, {Box(0.8f, 0.8f, 2.5f, 2.5f)});    // points 2 and 3
  single.Add(10, {Box(-0.5f, 1.8f, 0.5f, 2.5f)});  // point 4 alone
  const auto passed = TilemapConnector2D::WallsOf(pentagon, single);
  ASSERT_TRUE(passed);
  ASSERT_EQ(passed->size(), 2u);
  EXPECT_EQ((*passed)[0].size(), 6u) << "points 0, 4 and 3";
  EXPECT_EQ((*passed)[0][2], pentagon[3]);
  EXPECT_EQ((*passed)[1].size(), 4u) << "points 2 and 1";

  Outlines alone;
  alone.Add(8, {Box(-0.5f, -0.5f, 1.5f, 0.2f)});
  EXPECT_FALSE(TilemapConnector2D::WallsOf(kArea, alone));
  Outlines same;
  same.Add(8, {Box(-0.5f, -0.5f, 1.5f, 0.2f)});
  same.Add(9, {Box(-0.5f, -0.5f, 1.5f, 0.2f)});
  EXPECT_EQ(TilemapConnector2D::WallsOf(kArea, same)->size(), 2u) << "equal lists drop nothing";
}

// Run after some of the layer tests in one process, its layer finds only one of its two outlines: it runs in a process
// of its own.
using ConnectorInItsOwnProcess = Connector;

TEST_F(ConnectorInItsOwnProcess, TheRoutineBuildsWallsFromTheBlockLayersOrLogsWhenTheyDoNotMeet) {
  const auto addBlock = [](int32_t layer, const Polygon& outline) {
    const Ptr<SceneObject> block = SceneObject::Create("Block");
    block->SetLayer(layer);
    block->AddComponent<PolygonCollider>()->SetPaths({outline});
  };
  addBlock(8, Box(-0.5f, -0.5f, 1.5f, 0.2f));
  addBlock(9, Box(-0.5f, 0.8f, 1.5f, 1.5f));
  addBlock(10, Box(-9, -9, 9, 9));        // not a block layer
  addBlock(8, {{5, 5}, {6, 5}, {5, 6}});  // far off, but an outline of its layer
  addBlock(8, {{7, 7}, {8, 8}});          // no outline
  const Ptr<SceneObject> object = SceneObject::Create("Ladder");
  object->AddComponent<BoxCollider>();
  const Ptr<PolygonCollider> scope = SceneObject::Create("Scope")->AddComponent<PolygonCollider>();
  scope->SetPaths({kArea});
  object->AddComponent<TilemapConnector2D>([&](TilemapConnector2D& connector) {
    connector.ladderScope = scope;
    connector.wallLayer = 12;
    connector.blockLayer = (1 << 8) | (1 << 9);
  });
  EXPECT_TRUE(object->FindComponent<BoxCollider>()->IsTrigger());
  Step(3);
  std::vector<Ptr<SceneObject>> walls;
  for (const Ptr<SceneObject>& child : object->Children()) {
    if (child->Name() == "Wall") walls.push_back(child);
  }
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_EQ(walls[0]->Layer(), 12);
  EXPECT_EQ(walls[0]->FindComponent<PolygonCollider>()->GetPaths().size(), 1u);
  EXPECT_EQ(TilemapConnector2D::PolygonsMap().Size(), 2u);
  EXPECT_EQ(TilemapConnector2D::PolygonsMap().Find(8)->size(), 2u) << "the box and the triangle";

  const Ptr<SceneObject> lonely = SceneObject::Create("Lonely");
  const Ptr<PolygonCollider> lonelyScope = SceneObject::Create("Scope2")->AddComponent<PolygonCollider>();
  lonelyScope->SetPaths({Box(5, 5, 6, 6)});
  lonely->AddComponent<BoxCollider>();
  lonely->AddComponent<TilemapConnector2D>([&](TilemapConnector2D& connector) {
    connector.ladderScope = lonelyScope;
    connector.blockLayer = 1 << 8;
  });
  Step(3);
  const std::vector<std::string> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("]没有连接的地形！"), std::string::npos);
  EXPECT_TRUE(lonely->Children().empty());
}

// The walls are built once every active ground layer has its outlines, so that none is built from half the ground.
TEST_F(Connector, TheWallsWaitForEveryGroundLayerToHaveItsOutlines) {
  const auto addBlock = [](int32_t layer, const Polygon& outline) {
    const Ptr<SceneObject> block = SceneObject::Create("Block");
    block->SetLayer(layer);
    block->AddComponent<PolygonCollider>()->SetPaths({outline});
  };
  addBlock(8, Box(-0.5f, -0.5f, 1.5f, 0.2f));
  addBlock(9, Box(-0.5f, 0.8f, 1.5f, 1.5f));
  const auto ground = SceneObject::Create("Ground")->AddComponent<TilemapColliderCombineForPolygonCollider2D>();
  const Ptr<SceneObject> object = SceneObject::Create("Ladder");
  object->AddComponent<BoxCollider>();
  const Ptr<PolygonCollider> scope = SceneObject::Create("Scope")->AddComponent<PolygonCollider>();
  scope->SetPaths({kArea});
  object->AddComponent<TilemapConnector2D>([&](TilemapConnector2D& connector) {
    connector.ladderScope = scope;
    connector.blockLayer = (1 << 8) | (1 << 9);
  });
  Step(3);
  ASSERT_FALSE(ground->TriggerPolygons());
  EXPECT_EQ(object->ChildCount(), 0) << "no wall yet";
  ground->Initialize();
  Step(3);
  EXPECT_EQ(object->ChildCount(), 2);
}

// What enters the zone is drawn on the sprite layer while it stays, and takes its own layer back on leaving.
TEST_F(Connector, WhatEntersTheZoneTakesTheSpriteLayerUntilItLeaves) {
  const Ptr<SceneObject> zone = SceneObject::Create("Zone");
  const Ptr<BoxCollider> own = zone->AddComponent<BoxCollider>();
  ContactListener& connector =
      *zone->AddComponent<TilemapConnector2D>([](TilemapConnector2D& each) { each.spriteLayer = 5; });
  const Ptr<SceneObject> walker = SceneObject::Create("Walker");
  walker->SetLayer(3);
  const Ptr<BoxCollider> body = walker->AddComponent<BoxCollider>();
  connector.OnTriggerEntered({own, body});
  EXPECT_EQ(walker->Layer(), 5);
  connector.OnTriggerExited({own, body});
  EXPECT_EQ(walker->Layer(), 3);
  walker->SetLayer(4);
  connector.OnTriggerExited({own, body});
  EXPECT_EQ(walker->Layer(), 4) << "gone from the zone, its layer is its own";
}

// A player sprite in the zone finds its ground again as it enters, at every late update while it stays, and as it
// leaves; anything else that passes through is only lifted onto the sprite layer.
TEST_F(Connector, APlayerInTheZoneFindsItsGroundAgainUntilItLeaves) {
  static std::vector<std::string> resets;
  resets.clear();
  struct PlayersByName {
    decltype(TilemapConnector2D::PlayerOf) playerOf =
        std::exchange(TilemapConnector2D::PlayerOf, [](Ptr<const Collider> collider) -> Ptr<Component> {
          return collider->Owner()->Name() == "Player" ? collider->Owner()->FindComponent<BoxCollider>() : nullptr;
        });
    decltype(TilemapConnector2D::ResetCombine) resetCombine = std::exchange(
        TilemapConnector2D::ResetCombine, [](Ptr<Component> player) { resets.push_back(player->Owner()->Name()); });
    ~PlayersByName() {
      TilemapConnector2D::PlayerOf = playerOf;
      TilemapConnector2D::ResetCombine = resetCombine;
    }
  } players;
  const Ptr<SceneObject> zone = SceneObject::Create("Zone");
  const Ptr<BoxCollider> own = zone->AddComponent<BoxCollider>();
  ContactListener& connector = *zone->AddComponent<TilemapConnector2D>();
  const Ptr<BoxCollider> player = SceneObject::Create("Player")->AddComponent<BoxCollider>();
  const Ptr<BoxCollider> crate = SceneObject::Create("Crate")->AddComponent<BoxCollider>();
  Step();
  connector.OnTriggerEntered({own, crate});
  Step();
  EXPECT_TRUE(resets.empty()) << "not a player";
  connector.OnTriggerEntered({own, player});
  connector.OnTriggerEntered({own, player});
  EXPECT_EQ(resets.size(), 2u) << "at each entry";
  resets.clear();
  Step(2);
  EXPECT_EQ(resets, (std::vector<std::string>{"Player", "Player"}))
      << "once a frame while it stays, though it entered twice";
  connector.OnTriggerExited({own, player});
  EXPECT_EQ(resets.size(), 3u) << "as it leaves";
  Step(2);
  EXPECT_EQ(resets.size(), 3u) << "and no more";
}

}  // namespace
}  // namespace project

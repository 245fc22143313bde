#include <set>

#include "base/system/clock.h"
#include "display/physics/colliders.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/sprite_fight_kinds.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/scene/region.h"
#include "project/scene/scene_tid.h"
#include "rules/fight/fight_calculate.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "support/project/whole_client.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

/// Remembers what it is asked, and answers with the point it is given.
class RegionForTest : public Region {
  REFLECTED(RegionForTest);

 public:
  // One request to the region. The centre is nullopt when the request came through the overload
  // that has no point to stay near, which is how a test sees that no neighbour was found.
  struct Asked {
    std::optional<Vec2> centre;
    Vec2i size;
    std::vector<Vec2i> points, sizes;
  };
  // With nullopt, RandomPoint returns false and leaves the caller's point untouched, which means
  // that there is no free place.
  std::optional<Vec2> answer;
  std::vector<Asked> asked;

  // This overload and the next record nothing and offer no place, so a request that arrives
  // through them shows up as an entry lacking in the record.
  Vec2 RandomPoint(float) override { return {}; }
  bool RandomPoint(Vec2, float, float, const std::vector<Vec2>&, Vec2&) override { return false; }
  bool RandomPoint(Vec2 cellSize, Vec2i size, const std::vector<Vec2i>& excludePoints,
                   const std::vector<Vec2i>& excludeSizes, Vec2& randomPoint) override {
    asked.push_back({std::nullopt, size, excludePoints, excludeSizes});
    return Answer(randomPoint);
  }
  bool RandomPoint(Vec2 point, float minDistance, float maxDistance, Vec2 cellSize, Vec2i size,
                   const std::vector<Vec2i>& excludePoints, const std::vector<Vec2i>& excludeSizes,
                   Vec2& randomPoint) override {
    asked.push_back({point, size, excludePoints, excludeSizes});
    return Answer(randomPoint);
  }

 private:
  bool Answer(Vec2& point) const {
    if (answer) point = *answer;
    return answer.has_value();
  }
};
DESCRIBE(RegionForTest, "Tests.Fight");

namespace {

constexpr int64_t kIsland = 1001110101;
constexpr Uid kCapsule = 90;

// The type code is taken from the value itself, so code and content cannot disagree.
pb::any_value Encoded(Ptr<Object> value) { return ProtobufUtility::Encode(ProtobufUtility::ToCode(value), value); }

/// An island scene with a house of footprint (2, 1) at (1.2, 0.6), and an area whose region the test answers for.
class RegionGeneration : public WholeClientTest {
 protected:
  void SetUp() override {
    // Sprite 7 has flush times and is therefore one that the area places; sprite 8 has none and is
    // left alone. Resource 400 has the size [2, 1], which becomes the footprint of the house.
    StartGame(R"(
      table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
        1  base_capacity=6
      table ResourceDBTypeTable
        2  container=1 repeat_num=10
      table ResourceTable  db_type=2
        400
      table ResourceSceneEditTable
        400  size=[2, 1]
      table FightAttributeTypeTable  base_value=1 calc=1
        3001007
        3001008
        3001009
        1001001  calc=2
      table FightConstantTable  value=1
        1
        2
      table FightAttributeTable
        40  attributes=[1001001] values=[10]
      table FightSpriteTable  attribute=40
        7  min_flush_time=1 max_flush_time=5
        8
      entity House = 10  infinitely
        flow Build = 11
          CLIENT_PARAM_INT64
    )",
              {&TypeOf<FightPersistenceDataManager>()});
    pb::entity& house = (*saved.logic.mutable_entity_map())[1];
    house.set_uid(1);
    house.set_tid(10);
    house.set_index(1);
    using Code = logic::DynamicPropertyCode;
    auto& properties = *house.mutable_dynamic_property();
    properties[tarnwick::table::DynamicPropertyCode::LEVEL] = Encoded(Int64::New(1));
    properties[Code::SHOW_IN_SCENE] = Encoded(Boolean::New(true));
    properties[Code::SCENE_TID] = Encoded(Int64::New(kIsland));
    // The position and the mesh offset below add up: (1 + 0.2, 0.5 + 0.1) = (1.2, 0.6) is the
    // point at which the house blocks the ground.
    properties[Code::POSITION_IN_SCENE] = Encoded(Vector3::New(Vec3{1.0f, 0.5f, 0}));
    properties[Code::OFFSET_IN_SCENE_FOR_MESH] = Encoded(Vector3::New(Vec3{0.2f, 0.1f, 0}));
    // Links the house to the capsule in the bag. Its tid of 400 leads to the size in the table.
    properties[Code::CAPSULE_RESOURCE_UID] = Encoded(Int64::New(kCapsule));
    auto& bag = (*saved.resources.mutable_resource_container_map())[1];
    bag.set_capacity(6);
    pb::resource& capsule = *bag.add_resources();
    capsule.set_uid(kCapsule);
    capsule.set_tid(400);
    capsule.set_count(1);
    LogIn();

    SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& marker) { marker.sceneTid = kIsland; });
    // The ship's state comes first, then the island's.
    while (Expect(Cmd::SceneGetInfo).scene_id() != kIsland) server.Reply(request, pb::net_scene_get_info_back());
    // The reply is empty, so no sprite has a stored position unless a test sets one.
    server.Reply(request, pb::net_scene_get_info_back());
    Await([this] {
      Settle();
      return FightPersistenceDataManager::Instance()->FlushSceneInfo(kIsland);
    });
  }

  /// A sprite in the area, dormant until the area is made active.
  Ptr<SpriteFight> Sprite(int32_t uid, Tid spriteId, Vec3 position, int32_t gridSize = 0) {
    const Ptr<SceneObject> object = SceneObject::Create(Format("Sprite{0}", uid), area);
    object->GetTransform()->SetPosition(position);
    object->AddComponent<CircleCollider>();
    // With the default of 0 the sprite gets no grid, and its request to the region carries the
    // size (0, 0).
    if (gridSize > 0) {
      SceneObject::Create("Grid", object)->AddComponent<SpriteGridForIsometric>([&](SpriteGridForIsometric& grid) {
        grid.size = gridSize;
      });
    }
    // A uid of 1 or more makes the sprite one that the area can place. The tests use 0 and
    // negative uids for sprites that count as neighbours but never ask for a place themselves.
    return object->AddComponent<SpriteFightIntelligent>([&](SpriteFightIntelligent& sprite) {
      sprite.uidInScene = uid;
      sprite.spriteId = spriteId;
    });
  }
  void MakeArea(std::optional<Vec2> answer) {
    area = SceneObject::Create("Area");
    // Switched off before anything is added, so that the generator does not start until the test
    // has added its sprites and activates the area.
    area->SetActive(false);
    region = area->AddComponent<RegionForTest>([&](RegionForTest& made) { made.answer = answer; });
    area->AddComponent(*TypeRegistry::Find("Project.Fight.FightSpriteGenerateForRegion"));
  }
  // Takes the next position request off the server. Tests also call it just to clear a request, so
  // that a later call meets the one they mean.
  pb::net_scene_sprite_set_position Stored() { return Expect(Cmd::SceneSetPosition); }

  Ptr<SceneObject> area;
  Ptr<RegionForTest> region;
};

TEST_F(RegionGeneration, AFirstStartTakesAFreePlaceNearANeighbourAndStoresIt) {
  MakeArea(Vec2{1, 1});
  const Ptr<SpriteFight> managed = Sprite(1, 7, {3, 3, 0}, 3);
  Sprite(0, 7, {0.5f, 0.5f, 0}, 3);  // a neighbour only
  Sprite(2, 8, {-3, -3, 0});         // never reborn: not the area's
  area->SetActive(true);
  StepFrames(2);

  ASSERT_EQ(region->asked.size(), 1u) << "only the managed sprite asks";
  const RegionForTest::Asked& asked = region->asked[0];
  EXPECT_EQ(asked.centre, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(asked.size, (Vec2i{3, 3}));
  // The house in fine cells, both its point and its size; then the neighbour's grid, its bottom cell at its position.
  EXPECT_EQ(asked.points, (std::vector<Vec2i>{{12, 12}, {5, 7}}));
  // The numbers fit fine cells of 0.1 by 0.05. The house gives 1.2 / 0.1 = 12 and 0.6 / 0.05 = 12,
  // and its footprint counts six fine cells a side: 12 by 6. The neighbour's bottom cell lies 3 *
  // 0.05 = 0.15 below it, so 0.5 / 0.1 = 5 and 0.35 / 0.05 = 7.
  EXPECT_EQ(asked.sizes, (std::vector<Vec2i>{{12, 6}, {3, 3}}));

  // The region answered (1, 1) for the bottom cell. The sprite itself stands three fine cells
  // higher, at 1 + 0.15.
  const Vec3 place = managed->Position();
  EXPECT_NEAR(place.x, 1, 1e-5);
  EXPECT_NEAR(place.y, 1.15, 1e-5) << "the grid's bottom cell stands at the point";
  const auto stored = Stored();
  EXPECT_EQ(stored.sprite_id(), 1);
  EXPECT_NEAR(stored.position().y(), 1.15, 1e-5);

  // A death picks the next place, which waits for the rebirth.
  region->answer = Vec2{2, 2};
  managed->SetActive(false);
  // The dead sprite stays where it was, while the server hears of the new place at once.
  EXPECT_NEAR(managed->Position().x, 1, 1e-5);
  EXPECT_NEAR(Stored().position().x(), 2, 1e-5);
}

// A sprite that leaves the area for another is the other's: it is no longer a neighbour to grow near here.
TEST_F(RegionGeneration, ASpriteMovedToAnotherAreaIsNoLongerANeighbourHere) {
  MakeArea(Vec2{1, 1});
  const Ptr<SpriteFight> managed = Sprite(1, 7, {3, 3, 0});
  const Ptr<SpriteFight> moving = Sprite(3, 7, {-2, 0.5f, 0});
  const Ptr<SceneObject> other = SceneObject::Create("Other");
  other->AddComponent<RegionForTest>([](RegionForTest& made) { made.answer = Vec2{-5, -5}; });
  other->AddComponent(*TypeRegistry::Find("Project.Fight.FightSpriteGenerateForRegion"));
  area->SetActive(true);
  StepFrames(2);

  // The sprite changes parents while it is inactive and wakes under the new area, which then has
  // charge of it.
  moving->Owner()->SetActive(false);
  moving->Owner()->SetParent(other);
  moving->Owner()->SetActive(true);
  StepFrames(2);
  // Drops the requests made so far, such as those of the first start, so that what follows is the
  // managed sprite's death alone.
  region->asked.clear();
  managed->SetActive(false);
  ASSERT_EQ(region->asked.size(), 1u);
  EXPECT_EQ(region->asked[0].centre, std::nullopt) << "no neighbour is left in the area";
}

TEST_F(RegionGeneration, AStoredPlaceIsTakenAndWithNoFreePlaceTheSpriteWaitsDead) {
  // Storing a position sends a request of its own, which the next line takes off.
  FightPersistenceDataManager::Instance()->SetSpritePosition(1, {4, 5, 0});
  Stored();
  MakeArea(std::nullopt);
  const Ptr<SpriteFight> stored = Sprite(1, 7, {0, 0, 0});
  const Ptr<SpriteFight> crowded = Sprite(2, 7, {0, 0, 0});
  area->SetActive(true);
  StepFrames(2);
  EXPECT_EQ(stored->Position(), (Vec3{4, 5, 0}));
  EXPECT_TRUE(stored->Active());
  EXPECT_FALSE(crowded->Active()) << "no free place";
  // The sprite with a stored place does not ask. The other one is refused at its start and
  // switched off, and that counts as a death, which asks again.
  ASSERT_EQ(region->asked.size(), 2u) << "the crowded one asks once alive, once dead";
  EXPECT_EQ(region->asked[0].centre, (Vec2{4, 5})) << "the other sprite is its neighbour";
  EXPECT_EQ(region->asked[0].size, (Vec2i{0, 0}));
}

TEST_F(RegionGeneration, AnAreaWithoutARegionHasNoPlaceToGiveAndItsSpriteWaitsDead) {
  area = SceneObject::Create("Area");
  area->SetActive(false);
  area->AddComponent(*TypeRegistry::Find("Project.Fight.FightSpriteGenerateForRegion"));
  const Ptr<SpriteFight> managed = Sprite(1, 7, {3, 3, 0});
  area->SetActive(true);
  StepFrames(2);
  EXPECT_FALSE(managed->Active());
  // With no place to give, the sprite keeps the position it was created with.
  EXPECT_EQ(managed->Position(), (Vec3{3, 3, 0}));
}

TEST_F(RegionGeneration, TheNeighbourToGrowNearIsTheOneThatTheTicksDrawPicks) {
  MakeArea(Vec2{1, 1});
  const Ptr<SpriteFight> managed = Sprite(1, 7, {3, 3, 0});
  Sprite(0, 7, {0.5f, 0.5f, 0});  // neighbours only
  Sprite(-4, 7, {-2, 0.5f, 0});
  area->SetActive(true);
  StepFrames(2);
  Stored();

  // In the order in which the sprites were created, so that the drawn index picks the same
  // neighbour here as in the area.
  const Vec2 neighbours[] = {{0.5f, 0.5f}, {-2, 0.5f}};
  std::set<int32_t> picked;
  // Goes on until both neighbours have been drawn. The limit of 64 deaths keeps an unvarying draw
  // from looping for ever; the last check then fails.
  for (int death = 0; death < 64 && picked.size() < 2; ++death) {
    // The draw follows the clock, so without this step it would repeat itself. As the clock then
    // stands still, the draw made here and the one made at the death agree.
    Clock::Advance(100e-9);  // a tick
    const int32_t index = FightCalculate::Draw(0, 2);
    picked.insert(index);
    managed->SetActive(false);
    Stored();
    ASSERT_FALSE(region->asked.empty());
    EXPECT_EQ(region->asked.back().centre, neighbours[index]) << death;
    // Brought back to life so that the next round has a death to cause.
    managed->SetActive(true);
  }
  EXPECT_EQ(picked.size(), 2u);
}

}  // namespace
}  // namespace project

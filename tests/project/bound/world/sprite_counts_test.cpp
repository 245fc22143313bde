/*
 * Tests two maps from sprite id to count: the fighters that a scene's table configures, and the
 * inactive SpriteFight components present in the current scene. The first provider depends only on
 * tables and a scene id, and makes a new map when the id changes. The second follows live objects
 * and keeps updating one map as fighters fall, leave, sleep, wake and revive. That test also sets
 * the current scene and a presence hook, both static state, and clears them itself.
 */
#include "project/common.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "support/rules/fight_attribute_types.h"
#include "world_fixture.h"

namespace project {
namespace {

using Counts = std::vector<std::pair<int64_t, int64_t>>;

/// Sprite 7 fights, 8 fights but is of the ignored type 2, 9 does not fight.
class SpriteCounts : public WorldTest {
 protected:
  void SetUp() override {
    // In scene 5, rows 1 to 3 count as three of sprite 7 and row 5 as one of sprite 8. Row 4 drops
    // out for its uid of 0 and row 6 because sprite 9 has no FightSpriteTable row.
    StartSingletons(R"(
table FightAttributeTypeTable
  3001009  base_value=1 calc=1
table FightConstantTable
  2  value=1
table SpriteTable
  7  type=1
  8  type=2
  9  type=1
table FightSpriteTable
  7
  8
table SceneSpriteTable
  1  scene=5 uid=1 sprite=7
  2  scene=5 uid=2 sprite=7
  3  scene=5 uid=3 sprite=7
  4  scene=5 uid=0 sprite=7
  5  scene=5 uid=4 sprite=8
  6  scene=5 uid=5 sprite=9
  7  scene=6 uid=6 sprite=7
)");
    CompleteFightAttributeTypes();
    LogIn();
    Step();
  }
  static Ptr<SpriteFight> AddFighter(int32_t uid, int64_t spriteId) {
    return Cast<SpriteFight>(AddComponentByName("SpriteFight", {{"uidInScene", uid}, {"spriteId", spriteId}},
                                                SceneObject::Create(Format("Fighter{0}", uid))));
  }
  static Counts CountsOf(Ptr<DataProvider> provider) {
    Counts counts;
    // The pairs keep the map's own order and are compared in that order, so expectations must list
    // 7 before 8.
    for (const auto& [tid, count] : *Cast<Dictionary<int64_t, Int64>>(provider->Value())) {
      counts.emplace_back(tid, count->Value());
    }
    return counts;
  }
};

TEST_F(SpriteCounts, TheFightSpritesThatASceneConfigures) {
  const Ref<Int64> scene = Int64::New(5);
  const auto all = AddBound("DPSceneSpriteFightCountMap", {{"dataProvider", Given(scene)}});
  const auto ignoring = AddBound("DPSceneSpriteFightCountMap",
                                 {{"dataProvider", Given(scene)}, {"ignoreSpriteTypes", std::vector<int64_t>{2}}});
  EXPECT_EQ(CountsOf(all), (Counts{{7, 3}, {8, 1}})) << "uid 0 and a sprite that does not fight are left out";
  EXPECT_EQ(CountsOf(ignoring), (Counts{{7, 3}}));
  const Ptr<Object> first = all->Value();
  scene->SetValue(6);
  Step();
  EXPECT_EQ(CountsOf(all), (Counts{{7, 1}}));
  EXPECT_FALSE(Same(first, all->Value())) << "another scene makes a new map";
}

TEST_F(SpriteCounts, TheDeadOfTheCurrentScene) {
  const std::vector<Ptr<SpriteFight>> fighters = {AddFighter(1, 7), AddFighter(2, 7), AddFighter(3, 7)};
  SceneManager::SetCurrentScene(fighters[0]->SceneHandle());
  fighters[0]->SetActive(false);
  const auto dead = AddBound("DPSceneSpriteActiveCountMap");
  EXPECT_EQ(CountsOf(dead), (Counts{{7, 1}}));
  // The events are watched on the map object taken here, so they are seen only if the recount
  // refills it in place.
  const Ptr<Dictionary<int64_t, Int64>> map = Cast<Dictionary<int64_t, Int64>>(dead->Value());
  int added = 0;
  int deleted = 0;
  const Subscription adding = map->OnItemAdd.Subscribe([&] { ++added; });
  const Subscription deleting = map->OnItemDeleted.Subscribe([&] { ++deleted; });
  fighters[1]->SetActive(false);
  Step();
  EXPECT_EQ(CountsOf(dead), (Counts{{7, 2}}));
  EXPECT_EQ(std::pair(deleted, added), std::pair(1, 1)) << "a recount empties the map and fills it again";
  const Ptr<SpriteFight> late = AddFighter(4, 8);
  late->SetActive(false);
  Step();
  EXPECT_EQ(CountsOf(dead), (Counts{{7, 2}, {8, 1}}));
  // Leaving takes one off the count but keeps the key, so 8 stays with 0. The recount after the
  // revival at the end drops such kinds altogether.
  DestroyNow(late->Owner());
  Step();
  EXPECT_EQ(CountsOf(dead), (Counts{{7, 2}, {8, 0}})) << "a dead sprite that leaves lowers its count";
  // Woken again, a sprite is as its scene's kept state says: here, still dead, with no change to recount on.
  SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 5; });
  // The hook answers "not present" for whichever sprite is asked about, so the fighter woken below
  // stays dead.
  SpriteAlive::SetPresenceInState([](int64_t, int64_t, bool) -> std::optional<bool> { return false; });
  // This switches off the owning scene object, not the fight component, and takes the count of 7
  // from 2 to 1.
  fighters[0]->Owner()->SetActive(false);
  Step();
  EXPECT_EQ(CountsOf(dead), (Counts{{7, 1}, {8, 0}})) << "a dead sprite switched off leaves the count";
  fighters[0]->Owner()->SetActive(true);
  Step();
  EXPECT_EQ(CountsOf(dead), (Counts{{7, 2}, {8, 0}})) << "switched on again, it is counted again";
  // The hook goes before the fighters are revived, so its answer of false can no longer bear on
  // them.
  SpriteAlive::SetPresenceInState(nullptr);
  for (const Ptr<SpriteFight>& fighter : fighters) fighter->SetActive(true);
  Step();
  EXPECT_EQ(CountsOf(dead), Counts{}) << "revived, the kind goes";
  SceneManager::SetCurrentScene(0);
}

}  // namespace
}  // namespace project

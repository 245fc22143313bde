/*
 * Follows a minimap marker from registration through filtering and movement to removal. The
 * fixture writes a ship scene with a marked buoy and a character, and the test listens to
 * MiniMapTrackerManager before booting so that it sees the state of each tracker at the moment it
 * is added. After that it changes the filter, moves the buoy and hides it, comparing the marker's
 * vector and open state with the positions of the sprites.
 */
#include "project/fight/sprite_marks/sprite_show_in_minimap.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "rules/table/settings.schema.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

class MinimapPresence : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    // Doubled braces come out of Format as single ones, and {0} becomes the ITEM code, which makes
    // the buoy an item for the filter.
    WritePlayerScene("ship", SceneCode::SHIP,
                     Format(R"(,
        "Buoy": {{"position": [3, 4, 0], "components": {{"SpriteBase": {{}}, "SpriteShowInMinimap": {{"mapType": {0}}}}}}},
        "Pilot": {{"position": [-2, 1, 0], "components": {{"SpriteNpc": {{}}}}}})",
                            MiniMapInfoTypeTableCode::ITEM));
  }
};

TEST_F(MinimapPresence, AMarkerRegistersWithThePlayerAndFollowsTheFilter) {
  // What the minimap hears of as a tracker is added: a character is measured and filtered first, a marker after.
  std::vector<std::pair<Vec3, bool>> added, character;
  const Subscription heard = MiniMapTrackerManager::OnMiniMapTrackerAdded.Subscribe([&](Ptr<IMiniMapTracker> tracker) {
    if (As<SpriteShowInMinimap>(tracker)) added.emplace_back(tracker->TrackerVector(), tracker->IsOpen());
    if (As<SpriteNpc>(tracker)) character.emplace_back(tracker->TrackerVector(), tracker->IsOpen());
  });
  // The filter is set before the boot to a kind other than the buoy's, so the marker has to be
  // closed once it has settled.
  MiniMapTrackerManager::SetSortType(MiniMapInfoTypeTableCode::TASK);
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<SpritePlayer> hero = As<SpritePlayer>(PlayerOf("ship.scene"));
  ASSERT_TRUE(hero);
  Ptr<SpriteShowInMinimap> marker;
  ASSERT_TRUE(StepUntil([&]() -> bool {
    for (const Weak<IMiniMapTracker>& each : MiniMapTrackerManager::MiniMapTrackerSet())
      if (const Ptr<SpriteShowInMinimap> found = As<SpriteShowInMinimap>(Ptr<IMiniMapTracker>(each))) marker = found;
    return static_cast<bool>(marker);
  }));
  EXPECT_TRUE(Same(marker->TargetSprite(), hero));
  // A tracker's vector is its sprite's position relative to the player, so the expected value is
  // taken from live positions and does not depend on where the hero stands.
  const Vec3 offset = marker->SelfSprite()->Position() - hero->Position();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].first, Vec3{}) << "registered before it is measured";
  EXPECT_TRUE(added[0].second);
  EXPECT_FALSE(marker->IsOpen()) << "another kind is filtered in";
  ASSERT_EQ(character.size(), 1u);
  Ptr<SpriteNpc> pilot;
  for (const Weak<IMiniMapTracker>& each : MiniMapTrackerManager::MiniMapTrackerSet())
    if (const Ptr<SpriteNpc> found = As<SpriteNpc>(Ptr<IMiniMapTracker>(each))) pilot = found;
  ASSERT_TRUE(pilot);
  EXPECT_NEAR((character[0].first - (pilot->Position() - hero->Position())).LengthSquared(), 0, 1e-6f);
  // Guards the comparison above: an unmeasured zero vector must not pass as a measured one.
  EXPECT_GT(character[0].first.LengthSquared(), 1.f);
  EXPECT_FALSE(character[0].second) << "a character is filtered before it registers";
  MiniMapTrackerManager::SetSortType(MiniMapInfoTypeTableCode::ALL);
  EXPECT_NEAR((marker->TrackerVector() - offset).LengthSquared(), 0, 1e-6f);
  EXPECT_TRUE(marker->IsOpen());

  int moves = 0;
  std::vector<bool> opens;
  marker->OnPositionChanged().Add(marker, [&](Ptr<IMiniMapTracker>, Vec3) { ++moves; });
  marker->OnOpenStateChanged().Add(marker, [&](Ptr<IMiniMapTracker>, bool open) { opens.push_back(open); });
  const Ptr<SpriteBase> buoy = marker->SelfSprite();
  buoy->SetPosition(buoy->Position() + Vec3{1e-6f, 0, 0});
  buoy->ResetPosition();
  EXPECT_EQ(moves, 0) << "too small a move";
  buoy->SetPosition(buoy->Position() + Vec3{1, 0, 0});
  buoy->ResetPosition();
  EXPECT_EQ(moves, 1);
  EXPECT_NEAR(marker->TrackerVector().x, offset.x + 1, 1e-5f);

  MiniMapTrackerManager::SetSortType(MiniMapInfoTypeTableCode::TASK);
  MiniMapTrackerManager::SetSortType(MiniMapInfoTypeTableCode::ITEM);
  buoy->SetRenderState(false);
  // The filter was at ALL with the marker open, so TASK closes it, ITEM opens it again, and
  // switching off the buoy's rendering closes it although the filter still matches.
  EXPECT_EQ(opens, (std::vector<bool>{false, true, false}));

  marker->SetEnabled(false);
  EXPECT_FALSE(MiniMapTrackerManager::MiniMapTrackerSet().Contains(Ptr<IMiniMapTracker>(marker)));
}

}  // namespace
}  // namespace project

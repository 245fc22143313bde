/*
 * Checks the distance from an object to a sprite, the distance from a sprite to the shore of the
 * ground, the outline copies the latter is measured on, and the thread that measures it. Shore
 * distances come from scans on another thread, so tests step until a result shows instead of
 * expecting it after a fixed number of frames. JoinSeaScans waits for the posted scans.
 */
#include <pthread.h>

#include "base/system/this_thread.h"
#include "display/physics/colliders.h"
#include "project/bound/sprites/sea_distance.h"
#include "project/common.h"
#include "sprite_fixture.h"
#include "support/project/ground_layer.h"

namespace project {
namespace {

using Ground = TilemapColliderCombineForPolygonCollider2D;

class SpriteDistances : public SpriteProviderTest {
 protected:
  // Scans are joined first so that none is still running while the base class takes the scene
  // apart.
  void TearDown() override {
    JoinSeaScans();
    SpriteProviderTest::TearDown();
  }
};

TEST_F(SpriteDistances, TheDistanceInTheLevelFromThisObjectFollowsTheSpriteOnceItMoves) {
  const Ptr<SpriteAlive> sprite = AddSprite(1);
  sprite->SetPosition({4, 5, 9});
  Step();
  const auto distance =
      Of("DPSpriteDistance", {{"spriteDataProvider", Given(Int64::New(1))}, {"offset", Vec3{0, -1, 0}}});
  distance->GetTransform()->SetPosition({1, 0, 0});
  // The offset is added to the sprite's place: (4, 4) seen from (1, 0) is 3 across and 4 up, hence
  // 5. The height of 9 doesn't count.
  EXPECT_EQ(Shown<Double>(distance), 5);
  sprite->SetPosition({7, 5, 0});
  Step();
  // Now 6 across and 4 up, 36 + 16 = 52. The root is taken as a float and then widened, because
  // the comparison is exact and a double root would differ in its last digits.
  EXPECT_EQ(Shown<Double>(distance), static_cast<double>(std::sqrt(52.f)));
  EXPECT_FALSE(Of("DPSpriteDistance", {{"spriteDataProvider", Given(Int64::New(2))}})->Value());

  // Once the sprite has left where it stood at the start, the distance is written again every frame, also while it
  // stays the same.
  int assigned = 0;
  // The event tells of each Double that is set anywhere, so only those of this provider's own
  // value object are counted.
  const Subscription sets = Double::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<double>> target, double, double) { assigned += Same(target, distance->Value()); });
  Step(3);
  EXPECT_EQ(assigned, 3);
  sprite->SetPosition({4, 5, 0});
  Step(3);
  EXPECT_EQ(Shown<Double>(distance), 5);
  EXPECT_EQ(assigned, 6);
}

TEST_F(SpriteDistances, TheShoreIsTheNearestEdgeOfAnOuterOutlineMeasuredWhenTheSpriteMoves) {
  // A square from -5 to 5 with a hole from x = 2 to 3. From (1, 0) the hole is 1 away and the
  // outer edge 4, so a result of 4 shows that the hole was left out.
  AddGroundLayer({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, {{2, -1}, {2, 1}, {3, 1}, {3, -1}}});
  const Ptr<SpriteAlive> sprite = AddSprite(1);
  sprite->SetPosition({1, 0, 0});
  Step();
  const Ref<Int64> uid = Int64::New(1);
  const auto sea = Of("DPSpriteDistanceToSea", {{"spriteDataProvider", Given(uid)}});
  // The largest double stands until the first scan has answered, and the wait below relies on
  // that.
  EXPECT_EQ(Shown<Double>(sea), std::numeric_limits<double>::max());
  ASSERT_TRUE(StepUntil([&] { return Shown<Double>(sea) < 100; }));
  EXPECT_NEAR(Shown<Double>(sea), 4, 1e-4) << "the hole beside it is no shore";
  // No sprite has uid 2, so looking the sprite up again would lose the distance.
  uid->SetValue(2);
  Step(3);
  EXPECT_NEAR(Shown<Double>(sea), 4, 1e-4) << "the sprite is found once";
  sprite->SetPosition({-4.5f, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return Shown<Double>(sea) < 1; }));
  EXPECT_NEAR(Shown<Double>(sea), 0.5, 1e-4);

  // Made again while the sprite stands still, it scans again for its new value.
  uid->SetValue(1);
  Step();
  // Initializing again looks up the sprite anew, so the uid had to be set back to 1 first.
  sea->ReDoInitialize();
  EXPECT_EQ(Shown<Double>(sea), std::numeric_limits<double>::max());
  ASSERT_TRUE(StepUntil([&] { return Shown<Double>(sea) < 1; })) << "the last position of the old value is forgotten";
  EXPECT_NEAR(Shown<Double>(sea), 0.5, 1e-4);

  const auto away = Of("DPSpriteDistanceToSea", {{"spriteDataProvider", Given(Int64::New(2))}});
  Step(3);
  EXPECT_EQ(Shown<Double>(away), std::numeric_limits<double>::max()) << "no sprite";
}

TEST_F(SpriteDistances, AnOutlineCopyIsImmutableAndTakenAgainOnlyWhenTheGroundChanges) {
  const Ptr<Ground> ground = AddGroundLayer({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}});
  Step();
  const auto copy = SeaOutlines::Of(ground);
  ASSERT_TRUE(copy);
  EXPECT_NEAR(copy->NearestDistance({1, 2}), 1, 1e-3);
  Step();
  EXPECT_EQ(SeaOutlines::Of(ground), copy) << "unchanged, so shared";
  // Moved up only, the same xs: another outline.
  const std::vector<Vec2> raised{{0, 1}, {4, 1}, {4, 5}, {0, 5}};
  // Changing the collider's paths is not enough by itself here: the ground is initialized again
  // and a frame passes before the new outline is asked for.
  ground->Owner()->FindInChildren<PolygonCollider>()->SetPaths({Contour(raised.begin(), raised.end())});
  Step();
  ground->Initialize();
  Step();
  ASSERT_NE(SeaOutlines::Of(ground), copy);
  // The lower edge is now at y = 1, so (2, 1.2) is 0.2 from it.
  EXPECT_NEAR(SeaOutlines::Of(ground)->NearestDistance({2, 1.2f}), 0.2, 1e-3);
  EXPECT_FALSE(SeaOutlines::Of(nullptr));
  EXPECT_EQ(SeaOutlines{}.NearestDistance({0, 0}), std::numeric_limits<double>::max());

  // An outline of three corners: each edge is shore, the one that closes it from the last corner to the first too.
  ground->Owner()->FindInChildren<PolygonCollider>()->SetPaths({{{0, 0}, {6, 0}, {0, 6}}});
  Step();
  ground->Initialize();
  Step();
  // (1, 3) is nearest to the closing edge along x = 0. The last point, (2.5, 2.5), lies beside the
  // slanted edge x + y = 6, at 1 / sqrt(2), which is sqrt(0.5).
  EXPECT_NEAR(SeaOutlines::Of(ground)->NearestDistance({1, 3}), 1, 1e-3);
  EXPECT_NEAR(SeaOutlines::Of(ground)->NearestDistance({3, 1}), 1, 1e-3);
  EXPECT_NEAR(SeaOutlines::Of(ground)->NearestDistance({2.5f, 2.5f}), std::sqrt(0.5), 1e-3);
}

TEST_F(SpriteDistances, ScansRunOnTheirOwnThreadAtTheLowestPriority) {
  int niceness = 0;
  char name[16] = {};
  // The scan writes into locals of this test, so it must be joined before they are read or go out
  // of scope. Linux thread names take at most 16 bytes with the closing zero, which is the size of
  // the buffer.
  PostSeaScan([&] {
    niceness = ThisThread::Niceness();
    pthread_getname_np(pthread_self(), name, sizeof name);
  });
  JoinSeaScans();
  EXPECT_STREQ(name, "SpriteBase");
  EXPECT_EQ(niceness, 19);
}

}  // namespace
}  // namespace project

/*
 * Checks the tasks that choose a target sprite or a target position and leave it in a variable of
 * the tree. Each test places sprites in the scene, ticks a tree and reads the variable back, often
 * ticking again after moving something to see whether the choice is kept or replaced. For
 * fighters, choosing a target also enters the chooser in that target's attacker list, so the list
 * shows whether a selection was really made. The order in which sprites are created matters,
 * because among several matches the later one wins.
 */
#include "project/common.h"
#include "rules/table/sprites.schema.h"
#include "task_fixture.h"

namespace project::behaviour {
namespace {

class SelectTargetTest : public TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
    // Rows 7 and 8 have different types, so a filter by id and a filter by type can be told apart.
    // Any other id has no row.
    InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 3}, "8": {"tid": 8, "type": 4}})");
  }
  /// Gives the sprite a view radius, in attribute units (100 a world unit).
  static void SetViewRadius(Ptr<SpriteAlive> sprite, int64_t radius) {
    // The view is read from the map of maximum attributes. A radius of 500 here means 5 world
    // units.
    sprite->Fight()->Attr().MaxAttributeMap->SetItem(FightAttributeTypeCode::VIEW_RADIUS, Int64::New(radius));
  }
};

TEST_F(SelectTargetTest, ASpriteSelectsTheLastPlayerInItsViewAndOnlyPlayers) {
  const Ptr<SpriteFight> slime = AddSprite<SpriteFight>("slime");
  SetViewRadius(slime, 500);
  const Ptr<SpriteFight> other = AddSprite<SpriteFight>("other", {1, 0, 0});
  const Ptr<display::BehaviourTree> tree = Run(slime, R"({"$type": "SpriteSelectTargetByDistance"})");
  // Puts in a target that the task would not choose itself, to show that the check for a kept
  // target looks at the distance and not at the kind of sprite.
  SetTarget(tree, other);
  EXPECT_EQ(Tick(tree), TaskStatus::Success) << "a kept target within view stands, whatever it is";
  SetTarget(tree, nullptr);
  EXPECT_EQ(Tick(tree), TaskStatus::Failure) << "only non-players in view";
  EXPECT_FALSE(TargetOf(tree));

  // Created from nearest to farthest: at 1, on the edge at 5, and outside at 6. Taking the nearest
  // would give the first, and ignoring the radius would give the last.
  const Ptr<SpritePlayer> near = AddSprite<SpritePlayer>("near", {1, 0, 0});
  const Ptr<SpritePlayer> far = AddSprite<SpritePlayer>("far", {5, 0, 0});
  AddSprite<SpritePlayer>("beyond", {6, 0, 0});
  SetTarget(tree, nullptr);
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(tree), far))
      << "the later in the scene's list within 5, the edge included, not the nearest";
  EXPECT_EQ(far->AttackerList().size(), 1u);
  EXPECT_TRUE(near->AttackerList().empty());
}

TEST_F(SelectTargetTest, AKeptTargetInViewStaysWithoutBeingSetAgainAndOneThatLeftIsReplaced) {
  const Ptr<SpriteFight> slime = AddSprite<SpriteFight>("slime");
  SetViewRadius(slime, 300);
  const Ptr<SpritePlayer> kept = AddSprite<SpritePlayer>("kept", {2, 0, 0});
  // Nearer than the kept target and later in the list, so a fresh search would choose this one;
  // the kept target stays only because no search is made.
  const Ptr<SpritePlayer> other = AddSprite<SpritePlayer>("other", {0, 1, 0});
  const Ptr<display::BehaviourTree> tree = Run(slime, R"({"$type": "SpriteSelectTargetByDistance"})");
  SetTarget(tree, kept);
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(tree), kept));
  EXPECT_TRUE(kept->AttackerList().empty()) << "SetTarget was not called";

  // At 4 units the kept target is outside the radius of 3, while the other, one unit away, is
  // still inside.
  kept->Owner()->GetTransform()->SetPosition({4, 0, 0});
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(tree), other));
  // Now both players are out of view, so the task fails and also empties the variable instead of
  // leaving the old target in it.
  other->Owner()->GetTransform()->SetPosition({0, 9, 0});
  EXPECT_EQ(Tick(tree), TaskStatus::Failure);
  EXPECT_FALSE(TargetOf(tree));
  EXPECT_TRUE(other->AttackerList().empty()) << "clearing the target leaves its attackers";
}

TEST_F(SelectTargetTest, WithoutAViewRadiusTheViewReachesFar) {
  const Ptr<SpriteFight> slime = AddSprite<SpriteFight>("slime");
  // No radius is set on this slime, and a missing one must not be read as a view of zero.
  const Ptr<SpritePlayer> player = AddSprite<SpritePlayer>("player", {90000, 0, 0});
  const Ptr<display::BehaviourTree> tree = Run(slime, R"({"$type": "SpriteSelectTargetByDistance"})");
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(tree), player));
}

TEST_F(SelectTargetTest, APlayerSelectsAnySpriteAndTheRowFiltersSelectByTidAndType) {
  const Ptr<SpritePlayer> player = AddSprite<SpritePlayer>("player");
  const Ptr<SpriteAlive> seven = AddSprite<SpriteAlive>("seven", {1, 0, 0}, 7);
  const Ptr<SpriteAlive> eight = AddSprite<SpriteAlive>("eight", {2, 0, 0}, 8);
  const Ptr<SpriteAlive> rowless = AddSprite<SpriteAlive>("rowless", {3, 0, 0}, 99);
  struct Case {
    std::string_view task;
    Ptr<SpriteAlive> expected;
  };
  // With no filter the last sprite in the list wins. Type 0 matches nothing, so a sprite whose id
  // has no row is not treated as having type 0.
  const std::vector<Case> cases = {
      {R"({"$type": "SpriteSelectTargetByDistance"})", rowless},
      {R"({"$type": "SpriteSelectTargetByDistanceForTid", "spriteId": 7})", seven},
      {R"({"$type": "SpriteSelectTargetByDistanceForType", "spriteType": 4})", eight},
      {R"({"$type": "SpriteSelectTargetByDistanceForType", "spriteType": 0})", nullptr},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.task);
    // A new tree for each case, so that a target kept from the case before can't pass for a
    // selection.
    const Ptr<display::BehaviourTree> tree = Run(player, each.task);
    EXPECT_EQ(Tick(tree), each.expected ? TaskStatus::Success : TaskStatus::Failure);
    EXPECT_TRUE(Same(TargetOf(tree), each.expected));
  }
}

TEST_F(SelectTargetTest, SelectingMovesTheFighterAmongItsTargetsAttackers) {
  const Ptr<SpritePlayer> player = AddSprite<SpritePlayer>("player");
  const Ptr<SpriteFight> a = AddSprite<SpriteFight>("a", {1, 0, 0}, 7);
  const Ptr<SpriteFight> b = AddSprite<SpriteFight>("b", {1, 0, 0}, 8);
  const Ptr<display::BehaviourTree> tree =
      Run(player, R"({"$type": "SpriteSelectTargetByDistanceForTid", "spriteId": 7})");
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_EQ(a->AttackerList().size(), 1u);
  // Swapping the ids makes b the only match for 7, and the move below takes a far away, so the
  // next tick has to give a up. The player must then leave a's attacker list as it joins b's, or
  // it would be counted at both.
  a->spriteId = 0;
  b->spriteId = 7;
  a->Owner()->GetTransform()->SetPosition({1e7f, 0, 0});
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(tree), b));
  EXPECT_TRUE(a->AttackerList().empty());
  ASSERT_EQ(b->AttackerList().size(), 1u);
  EXPECT_TRUE(Same(b->AttackerList()[0], player));
}

TEST_F(SelectTargetTest, APointOnTheLineThroughTheTarget) {
  const Ptr<SpriteAlive> self = AddSprite("self");
  const Ptr<SpriteAlive> target = AddSprite("target", {3, 4, 2});
  // The offset is measured from the target, away from the sprite. The target at (3, 4) is 5 units
  // off in the plane, so an offset of 5 gives (6, 8) and one of -5 comes back to (0, 0). Depth
  // takes no part in the length, and z stays the target's 2.
  const auto onLine = [](float distance) {
    return Format(R"({{"$type": "SpriteSelectTargetPositionByLineToTarget", "offsetDistance": {0}}})", distance);
  };
  for (const auto& [task, expected] :
       {std::pair{onLine(0), Vec3{3, 4, 2}}, std::pair{onLine(5), Vec3{6, 8, 2}}, std::pair{onLine(-5), Vec3{0, 0, 2}},
        std::pair{std::string(R"({"$type": "SpriteSelectTargetPositionByTarget"})"), Vec3{3, 4, 2}}}) {
    SCOPED_TRACE(task);
    const Ptr<display::BehaviourTree> tree = Run(self, task);
    EXPECT_EQ(Tick(tree), TaskStatus::Failure) << "no target yet: the variable was made empty";
    SetTarget(tree, target);
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    const Vec3 at = TargetPositionOf(tree);
    EXPECT_NEAR(at.x, expected.x, 1e-5);
    EXPECT_NEAR(at.y, expected.y, 1e-5);
    EXPECT_EQ(at.z, expected.z);
  }
}

TEST_F(SelectTargetTest, ACircleStaysWhereItFirstRanOrFollowsTheParent) {
  const Ptr<SceneObject> parent = SceneObject::Create("parent");
  const Ptr<SpriteAlive> sprite = AddSprite("sprite", {2, 0, 1});
  // The parent is at the origin, so the sprite's offset from it is (2, 0).
  sprite->Owner()->SetParent(parent);
  const Ptr<display::BehaviourTree> fixed =
      Run(sprite, R"({"$type": "SpriteSelectTargetPositionByCircle", "radius": 0.5})");
  const Ptr<display::BehaviourTree> anchored =
      Run(sprite, R"({"$type": "SpriteSelectTargetPositionByCircle", "radius": 0.5, "anchoringParent": true})");
  // Only the fixed tree is ticked before the move, which settles its centre at (2, 0). The
  // anchored one is first ticked after it and must still use the offset from when it was started:
  // 100 + 2 = 102, where the sprite's later offset would give 110.
  EXPECT_EQ(Tick(fixed), TaskStatus::Success);
  sprite->Owner()->GetTransform()->SetPosition({10, 0, 1});
  parent->GetTransform()->SetPosition({100, 0, 0});
  // The chosen point may differ from tick to tick, so the bound is checked over several of them.
  for (int i = 0; i < 20; ++i) {
    Tick(fixed);
    const Vec3 at = TargetPositionOf(fixed);
    EXPECT_LE(PlanarDistance(at, {2, 0, 1}), 0.5f + 1e-5f) << "round the first place";
    EXPECT_EQ(at.z, 1);
    Tick(anchored);
    EXPECT_LE(PlanarDistance(TargetPositionOf(anchored), {102, 0, 0}), 0.5f + 1e-5f)
        << "round the parent, at the offset the sprite had at the start";
  }
}

}  // namespace
}  // namespace project::behaviour

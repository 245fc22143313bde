/*
 * Checks that ending an area's unlock task takes that area's cells off the map grid, and that a
 * frame animation shows and hides its sprite renderer around playback. In the map tests the tables
 * tie area 10 to task 5; the tests log in with the task running, draw the grid, bind the renderer
 * to island 1 and then push the task as over from the worker. The cells go once the unlock has
 * played, so the tests step the engine until they are gone.
 */
#include "project/common.h"
#include "project/map/map_grid_fixture.h"
#include "support/binding/binding_test.h"
#include "toolkit/frame_animation/frame_animation.h"

namespace project {
namespace {

using binding::Given;
using MapItemUnlock = MapGridLocks;

TEST_F(MapItemUnlock, AnAreaPlaysItsUnlockWhenItsTaskEndsAndTheOthersStayLocked) {
  InstallGameContent(
      "table IslandAreaTable\n  10  unlock_task=5\n  20  unlock_task=6\n"
      "table IslandTable\n  1  island_area=10\n  2  island_area=20\n");
  catalogue->hasServer = true;
  LogIn({orvanta::MakeTask(5), orvanta::MakeTask(6)});
  const Ptr<MapGridManager> manager = AddManager({300, 200});
  manager->scrollViewBase = AddIslands({{1, {10, 10}}, {2, {150, 100}}});
  manager->Reload();
  ASSERT_TRUE(manager->GetMapGrids());
  // Looks the area up again on each call, so a check after the unlock sees the cells that are left
  // then.
  const auto cells = [&](Tid area) { return manager->GetMapGrids()->At(area)->grids; };
  // Both areas must have cells at the start: `all_of` passes on an empty range, and an empty area
  // 10 would end the wait below at once.
  ASSERT_FALSE(cells(10).empty());
  ASSERT_FALSE(cells(20).empty());
  binding::AddListening("DRMapItemUnlock", {{"conditionDataProvider", Given(Boolean::New(false))},
                                            {"islandDataProvider", Given(Int64::New(1))}});
  Settle();
  EXPECT_TRUE(std::ranges::all_of(cells(10), [](const auto& grid) { return grid->active(); })) << "still locked";

  OnWorker([&] { catalogue->push({{orvanta::MakeTask(5, TaskState::Over)}}); });
  Settle();
  ASSERT_TRUE(engine::StepUntil([&] { return cells(10).empty(); })) << "the unlock plays and takes the area's cells";
  EXPECT_FALSE(cells(20).empty());
  EXPECT_TRUE(std::ranges::all_of(cells(20), [](const auto& grid) { return grid->active(); }));
}

// Used again under a map that has not drawn its grid yet, it builds its task list when the grid comes.
TEST_F(MapItemUnlock, UsedAgainBeforeTheGridIsDrawnItStillUnlocksTheArea) {
  InstallGameContent("table IslandAreaTable\n  10  unlock_task=5\ntable IslandTable\n  1  island_area=10\n");
  catalogue->hasServer = true;
  LogIn({orvanta::MakeTask(5)});
  // Made apart from the manager, so that the second manager can be given the same islands after
  // the first is destroyed.
  const Ptr<forms::ScrollViewForFree> islands = AddIslands({{1, {10, 10}}});
  Ptr<MapGridManager> manager = AddManager({300, 200}, islands);
  manager->Reload();
  const Ptr<DataRenderer> renderer = binding::AddListening(
      "DRMapItemUnlock",
      {{"conditionDataProvider", Given(Boolean::New(false))}, {"islandDataProvider", Given(Int64::New(1))}});
  Settle();
  // The order makes the case: the renderer is off while the map is swapped, and comes back on
  // under a manager whose grid is still null. Reloading before that would give it a grid at once.
  renderer->SetEnabled(false);
  DestroyNow(manager->Owner());
  manager = AddManager({300, 200}, islands);
  ASSERT_FALSE(manager->GetMapGrids());
  renderer->SetEnabled(true);
  Settle();
  manager->Reload();
  ASSERT_TRUE(manager->GetMapGrids());
  ASSERT_FALSE(manager->GetMapGrids()->At(10)->grids.empty());

  OnWorker([&] { catalogue->push({{orvanta::MakeTask(5, TaskState::Over)}}); });
  Settle();
  EXPECT_TRUE(engine::StepUntil([&] { return manager->GetMapGrids()->At(10)->grids.empty(); }))
      << "the unlock plays on the second map";
}

using FrameAnimations = binding::BindingTest;

// A one-shot animation that hides when over is hidden until it plays and once it ends; a looping one never hides.
TEST_F(FrameAnimations, AOneShotAnimationHiddenWhenOverShowsOnlyWhilePlaying) {
  for (const bool isLoop : {false, true}) {
    SCOPED_TRACE(isLoop ? "looping" : "one-shot");
    const Ptr<SceneObject> object = SceneObject::Create("Effect");
    const Ptr<SpriteRenderer> renderer = object->AddComponent<SpriteRenderer>();
    const auto animation = object->AddComponent<toolkit::FrameAnimationRenderer>();
    binding::AddListening("DRFrameAnimationByCustomName", {{"frameAnimation", Ptr<Component>(animation)},
                                                           {"animationName", std::string("burst")},
                                                           {"isLoop", isLoop},
                                                           {"hideOnOver", true}});
    Settle();
    EXPECT_TRUE(renderer->Enabled()) << "shown as it plays";
    EXPECT_EQ(animation->AnimationName(), "burst");
    EXPECT_EQ(animation->isLoop, isLoop);
    // Raised by hand to end the playback without waiting for frames. The expected state equals
    // `isLoop`: true keeps the looping one shown, false hides the one-shot.
    animation->OnCompleted.Raise(1.0f);
    EXPECT_EQ(renderer->Enabled(), isLoop) << "over";
  }
}

}  // namespace
}  // namespace project

/*
 * Boots into the ship scene and checks that the bound DPSceneTid reports its tid, then exits to
 * the shore and checks that the same provider follows once that scene has settled.
 */
#include "project/common.h"
#include "project/scene/scene_manager.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Shown;

using CurrentSceneTid = SceneWorldTest;

TEST_F(CurrentSceneTid, TheTidFollowsTheSceneThatHasLoaded) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<DataProvider> tid = AddBound("DPSceneTid");
  EXPECT_EQ(Shown<Int64>(tid), SceneCode::SHIP);
  SceneManager::Exit(nullptr);
  Settle(kShore);
  EXPECT_EQ(Shown<Int64>(tid), kShore);
}

}  // namespace
}  // namespace project

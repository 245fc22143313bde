/*
 * Checks that a ship exit and a ship enter with the same custom position report different landing
 * places: {3, 4} stays as given ashore, while on the ship its x becomes 3 + 100 = 103. The path
 * and place of each load are collected in order of arrival through a callback.
 */
#include "binding/renderer/scene_load.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

using binding::DRSceneLoad;

/// The ship lies 100 to the right of where it was authored (the manager's offset).
using ShipSceneMoves = SceneWorldTest;

TEST_F(ShipSceneMoves, AnArrivalAtAChosenPlaceLandsThereOnTheShipAndAsGivenAshore) {
  Boot();
  Settle(SceneCode::SHIP);
  std::vector<std::string> arrivals;
  DRSceneLoad::LoadSceneSuccess = [&](const std::string& path, Vec3 at) {
    arrivals.push_back(Format("{0} {1} {2}", path, at.x, at.y));
  };
  const Ptr<SceneObject> doors = SceneObject::Create("Doors");
  const FieldValues place = {{"customPosition", true}, {"position", Vec3{3, 4, 0}}};
  const auto exit = binding::AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRShipSceneExit", place, doors);
  const auto enter = binding::AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRShipSceneEnter", place, doors);

  exit->Do();
  Settle(kShore);
  enter->Do();
  Settle(SceneCode::SHIP);
  // The callback is static and refers to the local arrivals, so it is cleared before the test
  // returns.
  DRSceneLoad::LoadSceneSuccess = nullptr;
  EXPECT_THAT(arrivals, testing::ElementsAre("shore.scene 3 4", "ship.scene 103 4"));
}

}  // namespace
}  // namespace project

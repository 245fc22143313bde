// What the fight persistence's files share: the ship's scene, positions off the wire, and the markers of loaded scenes.
#pragma once

#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/table/scenes.schema.h"

namespace project {

inline constexpr Tid kShip = table::SceneCode::SHIP;

inline FightPersistenceDataManager::Vector3f Narrowed(const pb::vector3& position) {
  return {static_cast<float>(position.x()), static_cast<float>(position.y()), static_cast<float>(position.z())};
}

/// The first loaded marker that names the scene.
inline Ptr<SceneTid> LoadedMarker(int64_t sceneTid) {
  for (const Weak<SceneTid>& marker : SceneTid::Instances())
    if (marker && marker->sceneTid == sceneTid) return marker;
  return nullptr;
}

}  // namespace project

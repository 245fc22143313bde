// What a report of hits to the server says of the scene they happened in.
#pragma once

#include "project/common.h"

namespace project {

class SceneTid;
class SpriteBase;

/// The first marker in the sprite's scene; none, and logged, when the scene has none. While the scene is being taken
/// down its marker may be gone before the sprite: then none, and nothing is logged.
Ptr<SceneTid> ReportSceneOf(Ptr<SpriteBase> sprite);
/// The shown position of the main ship, given the ship scene's ship display; set by the ship display.
inline bool (*MainShipReportPosition)(Ptr<Component> shipDisplay, Vec3& position) = nullptr;
/// The sprite's position as the server keeps it for that scene: in the ship scene, from the main ship.
Vec3 ReportPositionOf(Ptr<SpriteBase> sprite, Ptr<SceneTid> marker);
/// A number that no other report of hits of this game has had, nor one of a game run before it: by it the server knows
/// a report that a cut makes the game send again, and does not take it twice.
int64_t NextHitId();

}  // namespace project

// What a fighting sprite has around it in the game: the fight rows it reads as it starts, the fight's updater and a
// main camera.
#pragma once

#include "display/render/components/camera.h"
#include "project/common.h"

namespace project {

/// FightAttributeTypeTable: the hit points (1001001) and the damage's spread (3001009); FightConstantTable: the
/// player's and the monsters' spread, 1 each; FightAttributeTable 40: 500 hit points.
void InstallFightRows();
/// The fight's updater and a main camera.
Ptr<Camera> AddFightStage();

}  // namespace project

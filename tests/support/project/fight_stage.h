// What a fighting sprite has around it in the game: the fight rows it reads as it starts, the fight's updater and a
// main camera.
#pragma once

#include "display/render/components/camera.h"
#include "project/common.h"

namespace project {

/// FightAttributeTypeTable: the hit points (1001001) and the damage's spread (3001009); FightConstantTable: the
/// player's and the monsters' spread, 1 each; FightAttributeTable 40: 500 hit points.
void InstallFightRows();
/// The same attribute types, counted in units, and both spreads, as a feature test's content.
inline constexpr std::string_view kFightRowsContent = R"(
table FightAttributeTypeTable
  AttrHp = 1001001  base_value=1  calc=2
  AttrOffset = 3001009  base_value=1  calc=1
table FightConstantTable
  ConstOne = 1  value=1
  ConstTwo = 2  value=1
)";
/// The fight's updater, unless the game has made its own (the fight persistence manager does), and a main camera.
Ptr<Camera> AddFightStage();

}  // namespace project

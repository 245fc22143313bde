/*
 * Describes the component's three id fields to reflection, each under its own C++ name.
 */
#include "project/fight/sprite/global_variable_serialization.h"

namespace project {

DESCRIBE(GlobalVariableSerialization, "Project.Runtime.Function")
    .Field(FIELD(npcMeetIslandListMap))
    .Field(FIELD(monsterEliteFightingUidList))
    .Field(FIELD(spriteUidInInteract));

}  // namespace project

// The life-state markers of the staged activation: what each sleeping object, and each player, is to be once woken.
// Main thread.
#pragma once

#include "project/common.h"

namespace toolkit {
class EngineLifeStateUtility;
}

namespace project {

/// The player's life-state marker, added when it has none; none without a player.
Ptr<toolkit::EngineLifeStateUtility> LifeState(Ptr<Component> player);
/// Switches a dormant tree off, noting what each object is to be: the staged activation wakes them a few a frame. An
/// object that already carries a note keeps it, and is left as it is: the activation skips it if it is active, and
/// wakes it to its note if not.
void PutToSleep(Ptr<SceneObject> object);

}  // namespace project

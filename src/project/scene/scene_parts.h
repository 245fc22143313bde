// What the scene manager's files share: the scene rows' paths, the dynamic properties that choose the scene, the
// players' life-state markers, and the wait for the worker's hand-offs. Main thread.
#pragma once

#include "project/common.h"

namespace core {
class EngineLifeStateUtility;
}

namespace project::scene_parts {

/// The logic runtime's dynamic property of that code as a number; 0 without a runtime or an Int64 there.
int64_t Int64Property(Tid tid);
/// The engine scene of that scene row; empty without the row.
std::string SceneGuid(int64_t sceneTid);
/// The asset path of the ship scene.
std::string ShipPath();
/// The handle of the component's scene; 0 without either.
int32_t HandleOf(Ptr<Component> component);
/// The path of the component's scene; empty without either.
std::string ScenePathOf(Ptr<Component> component);
/// Whether the task of that TaskTidReferenceTable row is over; false without the row's task or the task manager.
bool IsTaskOver(int64_t referenceTid);
/// The player's life-state marker, added when it has none; none without a player.
Ptr<core::EngineLifeStateUtility> LifeState(Ptr<Component> player);
/// Whether what the worker handed to the main thread is all done; true without a thread manager.
bool WorkerHandOffsDone();
/// Switches a dormant tree off, noting what each object is to be: the staged activation wakes them a few a frame. An
/// object that already carries a note keeps it, and is left as it is: the activation skips it if it is active, and
/// wakes it to its note if not.
void PutToSleep(Ptr<SceneObject> object);

}  // namespace project::scene_parts

// The scenes' manager that the view check of sprites asks for, for tests that have no game around their sprites.
#pragma once

#include "project/common.h"
#include "project/scene/scene_manager.h"

namespace project {

/// A disabled scene manager in a scene of its own, as in the game, with the active scene as the current one. The
/// current scene goes back to none before the next test.
Ptr<SceneManager> StandInSceneManager();

}  // namespace project

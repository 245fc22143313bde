// Which scene: a scene row's engine scene and its path, and the scene that a component stands in. Main thread.
#pragma once

#include "project/common.h"

namespace project {

/// The engine scene of that scene row; empty without the row.
std::string SceneGuidOfRow(int64_t sceneTid);
/// The asset path of that scene row's engine scene; empty without the row.
std::string ScenePathOfRow(int64_t sceneTid);
/// The asset path of the ship scene.
std::string ShipPath();
/// The handle of the component's scene; 0 without either.
int32_t SceneHandleOf(Ptr<Component> component);
/// The path of the component's scene; empty without either.
std::string ScenePathOf(Ptr<Component> component);

}  // namespace project

/*
 * Keeps a list of the ordinary displays of each kind so that other code can find the one in a
 * given scene. Displays enter it in OnCreated and leave it in OnDestroyed, and InScene searches it
 * through FirstInScene. The building display also publishes the edit switch that Editing reads.
 */
#include "project/isometric/building_display.h"

#include "base/system/fresh_start.h"
#include "engine/scene/scene.h"
#include "project/logic/global_variable.h"

namespace project {
namespace {

// The switch is static and OnDestroyed leaves it set, so it is cleared here.
ON_FRESH_START(BuildDisplaySwitches) { BuildDisplayForIsometric::SetEditState(nullptr); }

template <class Display>
Ptr<Display> FirstInScene(const std::vector<Weak<Display>>& displays, int32_t sceneHandle) {
  // Entries whose display is gone, or that have no scene, are passed over; with two in one scene
  // the earlier created wins.
  for (const Weak<Display>& each : displays) {
    if (!each) continue;
    const Ptr<Scene> scene = each->GetScene();
    if (scene && scene->Handle() == sceneHandle) return each.Get();
  }
  return nullptr;
}

}  // namespace

Ptr<BuildDisplayForIsometric> BuildDisplayForIsometric::InScene(int32_t sceneHandle) {
  return FirstInScene(s_Instances, sceneHandle);
}

void BuildDisplayForIsometric::OnCreated() {
  // Read at creation only: setting onlyBase later does not take a display off the list.
  if (onlyBase) return;
  std::erase_if(s_Instances, [](const auto& each) { return !each; });
  s_Instances.emplace_back(this);
  // Replaces the switch of an earlier display; while it is null, Editing answers false.
  s_EditState = As<Boolean>(GlobalVariable::GetVariable(editGlobalVariableId));
}

void BuildDisplayForIsometric::OnDestroyed() {
  std::erase_if(s_Instances, [this](const auto& each) { return !each || each.Is(this); });
}

Ptr<DecorationDisplayForIsometric> DecorationDisplayForIsometric::InScene(int32_t sceneHandle) {
  return FirstInScene(s_Instances, sceneHandle);
}

void DecorationDisplayForIsometric::OnCreated() {
  if (onlyBase) return;
  std::erase_if(s_Instances, [](const auto& each) { return !each; });
  s_Instances.emplace_back(this);
}

void DecorationDisplayForIsometric::OnDestroyed() {
  std::erase_if(s_Instances, [this](const auto& each) { return !each || each.Is(this); });
}

DESCRIBE(BuildDisplayForIsometric, "Project.Scene")
    .Field(FIELD(editGlobalVariableId), "编辑全局变量")
    .Field(FIELD(selectBuildingGlobalVariableId), "选中建筑全局变量")
    .Field(FIELD(onlyBase));
DESCRIBE(DecorationDisplayForIsometric, "Project.Scene").Field(FIELD(onlyBase));

}  // namespace project

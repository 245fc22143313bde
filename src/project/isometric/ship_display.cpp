#include "project/isometric/ship_display.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "project/isometric/footprint_grid.h"
#include "project/logic/global_variable.h"
#include "project/scene/scene_tid.h"

namespace project {

void ShipDisplayForIsometric::OnCreated() {
  if (onlyBase) return;
  std::erase_if(s_Instances, [](const Weak<ShipDisplayForIsometric>& each) { return !each; });
  s_Instances.emplace_back(this);
  s_EditState = As<Boolean>(GlobalVariable::GetVariable(simpleLoadVariableId));
  for (const Weak<SceneTid>& marker : SceneTid::Instances()) {
    if (marker && Same(marker->GetScene(), GetScene())) {
      marker->BuildShipDisplay();
      break;
    }
  }
}

void ShipDisplayForIsometric::OnDestroyed() {
  std::erase_if(s_Instances, [this](const Weak<ShipDisplayForIsometric>& each) { return !each || each.Is(this); });
}

bool ShipDisplayForIsometric::GetPosition(Uid uid, Vec3& position) const {
  const Weak<SceneObject>* found = m_EntityMap.Find(uid);
  if (!found || !*found) {
    position = Vec3{};
    return false;
  }
  position = GetShipPosition(*found);
  return true;
}

Vec3 ShipDisplayForIsometric::GetShipPosition(Ptr<SceneObject> ship) {
  const Ptr<ShipMultipleGridForIsometric> grid = ship->FindInChildren<ShipMultipleGridForIsometric>(Inactive::Include);
  if (!grid) return ship->GetTransform()->Position();
  const Vec2 cell = grid->GridSize();
  const Vec2i size = grid->Size();
  const int hx = size.x / 2, hy = size.y / 2;
  const Vec3 origin = grid->GetTransform()->Position();
  return origin + Vec3{cell.x * static_cast<float>(hx - hy), cell.y * static_cast<float>(hx + hy), 0};
}

DESCRIBE(ShipDisplayForIsometric, "Project.Scene").Field(FIELD(simpleLoadVariableId)).Field(FIELD(onlyBase));

}  // namespace project

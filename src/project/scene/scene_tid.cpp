#include "project/scene/scene_tid.h"

namespace project {

Ptr<SceneTid> SceneTid::Of(Ptr<const SceneItem> item) {
  const Ptr<Scene> scene = item ? item->GetScene() : nullptr;
  if (!scene) return nullptr;
  for (const Weak<SceneTid>& marker : Instances()) {
    if (marker && Same(marker->GetScene(), scene)) return marker;
  }
  return nullptr;
}

int64_t SceneTid::TidOf(Ptr<const SceneItem> item) {
  const Ptr<SceneTid> marker = Of(item);
  return marker ? marker->sceneTid : 0;
}

void SceneTid::OnCreated() {
  std::erase_if(s_Instances, [](const Weak<SceneTid>& marker) { return !marker; });
  s_Instances.push_back(this);
  BuildShipDisplay();
}

void SceneTid::BuildShipDisplay() {
  if (m_ShipDisplay || !ShipDisplayIn) return;
  if (const Ptr<Component> display = ShipDisplayIn(GetScene())) {
    m_ShipDisplay = display;
    ShipDisplayBuildEvent.Raise();
  }
}

// A routine ends when its object is switched off, which the staged activation of a loaded scene does: each enable
// starts the wait again until the state is there.
void SceneTid::OnEnabled() {
  if (!m_FlushSceneInfoDone) StartRoutine(FlushSceneInfo(this));
}

Routine SceneTid::FlushSceneInfo(Ref<SceneTid> marker) {
  // Asked once a frame until the state is there; with nobody to keep it, nothing waits.
  while (SceneInfoReady && !SceneInfoReady(marker->sceneTid)) co_await Wait::NextFrame();
  marker->m_FlushSceneInfoDone = true;
}

void SceneTid::OnDestroyed() {
  m_ShipDisplay = nullptr;
  std::erase_if(s_Instances, [this](const Weak<SceneTid>& marker) { return !marker || Same(marker.Get(), this); });
  OnSceneTidDestroyed.Raise(sceneTid);
}

DESCRIBE(SceneTid, "Project.Scene").Field(FIELD(sceneTid), RowOf{"SceneTable"});

}  // namespace project

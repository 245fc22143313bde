/*
 * Moves the renderers of highlighted buildings to the TransparentFX layer and back. Each
 * BuildHighlightId follows a bound number and publishes it in the shared s_IdList, with events for
 * adding and removing. Each LayerControllerForBuildHighlight listens to them and compares its own
 * id with the list, but only in the current sprite scene. The layers it replaces are remembered in
 * m_InitialLayerMap until RevertLayer restores them.
 */
#include "project/fight/sprite_marks/sprite_build_highlight.h"

#include "base/system/fresh_start.h"
#include "binding/base/data_provider.h"
#include "display/render/components/renderer.h"
#include "display/ui/canvas.h"
#include "engine/scene/scene.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite/sprite_scene.h"

namespace project {

DESCRIBE(BuildHighlightId, "Project.Runtime.Scene").Field(FIELD(dpHighlightId));
DESCRIBE(LayerControllerForBuildHighlight, "Project.Runtime.Scene");
DESCRIBE(SpriteBuildHighlightExt, "Project.Runtime.Scene").Field(FIELD(canvasList));

ON_FRESH_START(BuildHighlightId) { BuildHighlightId::Reset(); }

Ptr<Int64> BuildHighlightId::Id() const {
  const Ptr<binding::DataProvider> provider = dpHighlightId;
  // A provider value of another type counts as no id.
  return provider ? As<Int64>(provider->Value()) : nullptr;
}

void BuildHighlightId::OnEnabled() {
  const Ptr<binding::DataProvider> provider = dpHighlightId;
  if (!provider) return;
  provider->RegisterDoInitialize(this);
  Follow(Id());
}

void BuildHighlightId::OnDisabled() {
  if (const Ptr<binding::DataProvider> provider = dpHighlightId) provider->UnRegisterDoInitialize(this);
  Follow(nullptr);
}

void BuildHighlightId::ReDoInitializeFrom(Ptr<binding::DataProvider>) {
  // A rebuild while disabled is left alone; OnEnabled reads the fresh value anyway.
  if (IsRunning()) Follow(Id());
}

// A provider rebuilt with another value object moves this publisher's one entry to the new value, and stops hearing
// the old object: an entry left behind, or a hook on an object that no longer feeds it, would keep a building lit
// after its publisher went.
void BuildHighlightId::Follow(Ptr<Int64> id) {
  const Ptr<Int64> heard = m_Heard;
  const int64_t now = id ? id->Value() : 0;
  // Both must match: the same object can hold a new number, and a new object the same number.
  if (id.Get() == heard.Get() && now == m_Published) return;
  if (heard) heard->OnValueChanged.Remove(this, &Self::OnValueChanged);
  m_Heard = id;
  if (id) id->OnValueChanged.Add(this, &Self::OnValueChanged);
  // Going from 7 to 9 removes 7 and adds 9; a null id counts as 0 and only removes.
  Publish(m_Published, now);
}

void BuildHighlightId::Reset() {
  // The list is emptied before the events, so each listening controller finds no ids and reverts.
  for (const int64_t id : std::exchange(s_IdList, {})) OnHighlightIdRemove(id);
}

void BuildHighlightId::Publish(int64_t old, int64_t now) {
  if (old != 0) {
    // Reset may already have taken the entry, and then no removal is told. Just one entry is
    // erased: when two publishers hold 7, the other 7 stays and keeps the building lit.
    if (const auto found = std::ranges::find(s_IdList, old); found != s_IdList.end()) {
      s_IdList.erase(found);
      OnHighlightIdRemove(old);
    }
  }
  m_Published = now;
  if (now != 0) {
    s_IdList.push_back(now);
    OnHighlightIdAdd(now);
  }
}

int LayerControllerForBuildHighlight::TransparentFXLayer() {
  // Looked up on first use and kept for all controllers.
  if (!s_TransparentFXLayer) s_TransparentFXLayer = Layers::Find("TransparentFX");
  return *s_TransparentFXLayer;
}

void LayerControllerForBuildHighlight::SetHighlightId(int64_t id, bool updateNow) {
  m_HighlightId = id;
  if (updateNow) UpdateLayer();
}

void LayerControllerForBuildHighlight::OnEnabled() {
  m_InitialLayerMap.Clear();
  SceneManager::SceneChange.Add(this, &Self::UpdateLayer);
  BuildHighlightId::OnHighlightIdAdd.Add(this, &Self::OnAdd);
  BuildHighlightId::OnHighlightIdRemove.Add(this, &Self::OnRemove);
  UpdateLayer();
}

void LayerControllerForBuildHighlight::OnDisabled() {
  // Comes first, while the remembered layers are still there. The id is dropped as well, so the
  // controller needs a new SetHighlightId after it is enabled again.
  RevertLayer();
  m_HighlightId = 0;
  m_HighlightStat = false;
  SceneManager::SceneChange.Remove(this, &Self::UpdateLayer);
  BuildHighlightId::OnHighlightIdAdd.Remove(this, &Self::OnAdd);
  BuildHighlightId::OnHighlightIdRemove.Remove(this, &Self::OnRemove);
}

void LayerControllerForBuildHighlight::OnRemove(int64_t) {
  // The removed id may still be published by someone else, so the list is checked again rather
  // than reverting at once.
  if (!BuildHighlightId::IdList().empty()) {
    UpdateLayer();
  } else {
    RevertLayer();
  }
}

void LayerControllerForBuildHighlight::UpdateLayer() {
  const Ptr<Scene> scene = GetScene();
  if (scene && scene->Handle() == CurrentSpriteScene()) {
    // Id 0 matches nothing, because Publish does not put 0 in the list.
    m_HighlightStat = std::ranges::find(BuildHighlightId::IdList(), m_HighlightId) != BuildHighlightId::IdList().end();
    if (m_HighlightStat) return SetLayer();
  }
  // Reached for an id that is not listed and for an object outside the current scene.
  RevertLayer();
}

std::vector<Ptr<SceneObject>> LayerControllerForBuildHighlight::GetObjects() {
  std::vector<Ptr<SceneObject>> objects;
  for (const Ptr<Renderer>& renderer : Owner()->FindAllInChildren<Renderer>())
    if (renderer) objects.push_back(renderer->Owner());
  return objects;
}

void LayerControllerForBuildHighlight::SetLayer() {
  const int layer = TransparentFXLayer();
  for (const Ptr<SceneObject>& object : GetObjects()) {
    // Lets SetLayer run repeatedly as parts arrive: an object already moved is skipped, so its
    // remembered layer is not overwritten with the highlight layer.
    if (object->Layer() == layer) continue;
    m_InitialLayerMap.Set(object, object->Layer());
    object->SetLayer(layer);
  }
}

void LayerControllerForBuildHighlight::RevertLayer() {
  m_HighlightStat = false;
  // Objects destroyed since then are passed over.
  for (const auto& [weak, layer] : m_InitialLayerMap)
    if (const Ptr<SceneObject> object = weak) object->SetLayer(layer);
  m_InitialLayerMap.Clear();
}

std::vector<Ptr<SceneObject>> SpriteBuildHighlightExt::GetObjects() {
  std::vector<Ptr<SceneObject>> objects;
  if (const Ptr<SpriteBase> sprite = Owner()->FindComponent<SpriteBase>()) {
    for (const Ptr<Renderer> renderer : sprite->Renderers())
      if (renderer) objects.push_back(renderer->Owner());
  }
  // An object with both a renderer and a listed canvas appears twice, which is harmless since
  // SetLayer skips it the second time.
  for (const Weak<display::Canvas>& each : canvasList)
    if (const Ptr<display::Canvas> canvas = each) objects.push_back(canvas->Owner());
  return objects;
}

}  // namespace project

/*
 * Loads the scene manager's template asynchronously and places a copy of its root in the
 * requesting scene, with s_Loading holding back a second request until the first one has answered.
 */
#include "project/initialize/scene_manager_load.h"

#include "base/system/fresh_start.h"
#include "engine/assets/template.h"
#include "engine/scene/instantiate.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/scene/scene_manager.h"

namespace project {

DESCRIBE(DRSceneManagerLoad, "Project.DataRenderer").Field(FIELD(template_));

ON_FRESH_START(DRSceneManagerLoad) { DRSceneManagerLoad::Load({}, nullptr); }

void DRSceneManagerLoad::Execute() {
  if (template_.empty()) return Log::Error("{0} names no template of the scene manager", BaseUtility::GetPath(Owner()));
  Load(template_, GetScene());
}

void DRSceneManagerLoad::Load(const std::string& templateName, Ptr<Scene> into) {
  if (templateName.empty()) {
    s_Loading = false;  // the reset
    return;
  }
  if (SceneManager::Instance() || s_Loading || !into) return;
  s_Loading = true;
  // The renderer's form may close before the template is there, so the load names only the scene.
  AssetManager::LoadAssetAsync<Template>(templateName, [templateName, scene = Weak<Scene>(into)](Ref<Template> found) {
    // Cleared before the checks, so that a failed load leaves the way open for another try.
    s_Loading = false;
    if (!found) return Log::Error("There is no template {0} of the scene manager", templateName);
    // Both may have changed while the load ran: a manager may have appeared, or the scene may have
    // gone.
    if (SceneManager::Instance() || !scene) return;
    const Ref<SceneObject> root = CloneDormant(found->Root());
    root->SetName(found->Root()->Name());
    root->MoveToScene(scene.Get());
  });
}

}  // namespace project

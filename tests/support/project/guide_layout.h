// The layout that a guide's manager draws on: a raycast canvas "UI" over the root "Guide", which holds the cover
// "Mask" and the "Region" whose "Hole" lets the step's target through.
#pragma once

#include "display/ui/canvas_raycaster.h"
#include "display/ui/graphics/image.h"
#include "project/bound/guide/guide_manager.h"
#include "project/common.h"

namespace project {

inline Ptr<GuideManager> AddGuideLayout() {
  const Ptr<SceneObject> ui = SceneObject::Create("UI");
  ui->AddComponent<CanvasRaycaster>();
  const Ptr<SceneObject> root = SceneObject::Create("Guide", ui);
  root->FindOrAddComponent<RectTransform>();
  const Ptr<SceneObject> cover = SceneObject::Create("Mask", root);
  cover->FindOrAddComponent<RectTransform>();
  const Ptr<SceneObject> region = SceneObject::Create("Region", root);
  region->FindOrAddComponent<RectTransform>();
  const Ptr<SceneObject> hole = SceneObject::Create("Hole", region);
  hole->FindOrAddComponent<RectTransform>();
  return root->AddComponent<GuideManager>([&](GuideManager& each) {
    each.mask = cover->AddComponent<Image>();
    each.hole = hole->AddComponent<Image>();
  });
}

}  // namespace project

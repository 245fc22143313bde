// Renderers that show, hide and destroy objects.
#include "binding/renderer/activation.h"

#include "display/ui/canvas.h"
#include "display/ui/graphic.h"
#include "engine/scene/scene.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace binding {

DESCRIBE(DRSceneObjectActive, "Tarnwick.DataRenderer").Field(FIELD(engineObject)).Field(FIELD(hideOnDefault));

// Constant initialisation makes this ready before any dynamic initialiser runs, so a handler can
// be attached that early.
constinit Callback<void(Ptr<SceneObject>, bool)> DRSceneObjectActive::DoActive;

void DRSceneObjectActive::Apply(bool active) {
  if (engineObject) DoActive(engineObject, active);
  // Tested again because the handler just told may have destroyed the object.
  if (engineObject) engineObject->SetActive(active);
}

// Lifts the culling that OnCreated put on; from here on the active state does the hiding. A flag
// that is not yet known, or is false, deactivates the object at this point.
void DRSceneObjectActive::OnFirstFrame() {
  SetCulled(false);
  ApplyDefault();
  DataRenderer::OnFirstFrame();
}

void DRSceneObjectActive::OnEnabled() {
  // Before the start the object is left as it is, since deactivating it now would keep the
  // components in it from waking. OnFirstFrame applies the default later.
  if (IsStart()) ApplyDefault();
  DataRenderer::OnEnabled();
}

// A flag that loses its value while the object is shown (what it was read from has gone) is no longer known to be
// true: left shown, the object would stand over whatever took its place.
void DRSceneObjectActive::Dispose() {
  if (hideOnDefault && IsRunning()) Apply(false);
}

void DRSceneObjectActive::ApplyDefault() {
  // Initialized is asked first, so a flag that has not been read counts as false and is not
  // dereferenced.
  if (hideOnDefault) Apply(Initialized() && *dataProvider);
}

void DRSceneObjectActive::SetCulled(bool culled) {
  // Culling concerns objects that hide by default and stand under a canvas; for the rest both
  // calls do nothing. Inactive parents count too, as the canvas may itself be hidden at the time.
  if (!hideOnDefault || !engineObject || !engineObject->FindInParents<Canvas>(Inactive::Include)) return;
  for (Ptr<Graphic> graphic : engineObject->FindAllInChildren<Graphic>(Inactive::Include)) graphic->SetCulled(culled);
}

/// The same within the main thread's budget, which spreads many changes over frames.
class DRSceneObjectActiveAsync : public DRSceneObjectActive {
  REFLECTED(DRSceneObjectActiveAsync);

  void Execute() override {
    if (!engineObject) return;
    // Whether it may show is settled now, but the flag is read when the work gets its turn, so a
    // change made in between is honoured. A flag that has lost its value by then hides the object.
    const auto apply = [this, mayShow = MayShow()] { Apply(mayShow && dataProvider.Or(false)); };
    ThreadManager::Instance()->Do(this, nullptr, SceneHandle(), apply, "DRSceneObjectActiveAsync.Execute");
  }
};
DESCRIBE(DRSceneObjectActiveAsync, "Tarnwick.DataRenderer");

class DRComponentEnable : public RendererOf<Boolean> {
  REFLECTED(DRComponentEnable);

  Weak<Component> targetComponent;
  bool hideOnDefault = true;

  void OnCreated() override {
    // Keeps the component disabled from creation until the first Execute brings a flag.
    if (hideOnDefault) Apply(false);
  }
  void Execute() override { Apply(*dataProvider); }

  void Apply(bool enabled) {
    // A Transform given as the target is passed over.
    if (targetComponent && !Is<Transform>(targetComponent)) targetComponent->SetEnabled(enabled);
  }
};
DESCRIBE(DRComponentEnable, "Tarnwick.DataRenderer").Field(FIELD(targetComponent)).Field(FIELD(hideOnDefault));

class DRSceneObjectDestroy : public DataRenderer {
  REFLECTED(DRSceneObjectDestroy);

  Weak<SceneObject> engineObject;

  void Execute() override {
    // Put off to the end of the frame, so that whatever else runs in this frame still finds the
    // object.
    if (engineObject) RoutineUtility::EndOfFrameRun(this, &Self::DestroyTarget, "DRSceneObjectDestroy.Execute");
  }

  void DestroyTarget() { DestroyNow(engineObject); }
};
DESCRIBE(DRSceneObjectDestroy, "Tarnwick.DataRenderer").Field(FIELD(engineObject));

/// Inactive objects are spared.
class DRSceneObjectDestroyForTag : public DataRenderer {
  REFLECTED(DRSceneObjectDestroyForTag);

  std::string tag;

  void Execute() override {
    if (!tag.empty()) RoutineUtility::EndOfFrameRun(this, &Self::DestroyTagged, "DRSceneObjectDestroyForTag.Execute");
  }

  void DestroyTagged() {
    // The search happens at the end of the frame, so objects that gained the tag after Execute are
    // destroyed as well.
    for (Ptr<SceneObject> object : Scene::FindAllWithTag(tag)) DestroyNow(object);
  }
};
DESCRIBE(DRSceneObjectDestroyForTag, "Tarnwick.DataRenderer").Field(FIELD(tag), TagFieldAttribute{});

}  // namespace binding

// Renderers that put logic values onto UI elements: grey-outs, interactability, images, groups of objects, item counts,
// the hierarchy, and a few one-step actions.
#include "project/bound/screens/ui_elements_renderers.h"

#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "display/ui/canvas.h"
#include "display/ui/layout/layout.h"
#include "display/ui/rect_transform.h"
#include "display/ui/widgets/selectable.h"
#include "engine/scene/instantiate.h"
#include "engine/sdk/platform.h"
#include "forms/asset/sprite_loading.h"
#include "forms/touch/touch_util.h"
#include "forms/touch/triggers.h"
#include "forms/ui_extension/gray_for_image.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/singletons/tracking/tracking_list.h"
#include "project/ui/widgets/gray_custom_for_image.h"
#include "project/ui/widgets/ignore_gray.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {
namespace {

/// The game's own grey where it has one, else the shared grey material.
void GrayOut(const Ptr<Graphic>& graphic, bool isGray, bool buttonDisable, bool fallback) {
  // Callers pass the result of a component lookup straight in, so an object without a graphic ends
  // here.
  if (!graphic) return;
  // The shared grey runs only when the first call returns false and `fallback` is set. With
  // `fallback` off, a graphic the first call does not handle is left untouched.
  if (!GrayCustomForImage::SetGray(graphic, isGray, buttonDisable) && fallback) GrayForImage::SetGray(graphic, isGray);
}

/// Sprites asked to stay loaded.
[[clang::no_destroy]] OrderedSet<Ref<Sprite>> s_PersistentSprites;
// Drops the references the set holds, so sprites kept by an earlier run do not carry over into a
// fresh one.
ON_FRESH_START(PersistentUiSprites) { s_PersistentSprites.Clear(); }

}  // namespace

// Enables or disables the target and everything below it, and greys the same tree when `isGray` is
// set. A provider without a value counts as false, so the button is disabled.
class DRButtonInteractableCustom : public RendererOf<Boolean> {
  REFLECTED(DRButtonInteractableCustom);

  Weak<SceneObject> targetSceneObject;
  /// Also greys it out.
  bool isGray = false;

  void Execute() override {
    if (!targetSceneObject) return;
    m_Interactable = dataProvider.Or(false);
    // Only a target that already has its trigger can be handled at once; otherwise the work waits
    // a frame.
    if (targetSceneObject->FindComponent<BaseTrigger>()) return ApplyLatest();
    // Triggers bound in this very frame do not exist yet.
    RoutineUtility::DelayOneFrame(this, &Self::ApplyLatest, "DRButtonInteractableCustom.Execute");
  }

  // Reads the member instead of taking the value as an argument. If false and then true arrive in
  // one frame while there is no trigger, both delayed calls apply true.
  void ApplyLatest() {
    // The target is held weakly and may have gone during the frame of delay. The flag is inverted
    // because Apply takes "disabled", not "interactable".
    if (targetSceneObject) Apply(targetSceneObject, !m_Interactable);
  }
  void Apply(const Ptr<SceneObject>& object, bool gray) {
    // IgnoreGray spares only this object's look: it is still disabled below, and its children are
    // still visited. DRGraphicGrayCustom instead stops at such an object.
    if (isGray && !object->FindComponent<IgnoreGray>()) GrayOut(object->FindComponent<Graphic>(), gray, true, true);
    TouchUtil::SetButtonDisableAndInteractable(object, gray);
    for (const Ptr<SceneObject>& child : object->Children()) Apply(child, gray);
  }

  /// As of the latest execution, so that a delayed apply cannot undo a later one that went through at once.
  bool m_Interactable = true;
};
DESCRIBE(DRButtonInteractableCustom, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(targetSceneObject))
    .Field(FIELD(isGray));

// Changes the look only and leaves touch handling alone. No value means not grey.
class DRGraphicGrayCustom : public WithSourceType<WatchingRenderer, Boolean> {
  REFLECTED(DRGraphicGrayCustom);

  Input<Boolean> dpIsGray;
  Weak<SceneObject> targetSceneObject;
  bool applyChildren = false;

  void Execute() override {
    if (targetSceneObject) Apply(targetSceneObject, dpIsGray.Or(false));
  }

  void Apply(const Ptr<SceneObject>& object, bool gray) {
    if (object->FindComponent<IgnoreGray>()) return;  // nor its children
    // Every graphic on the object is greyed, not just the first, and the shared grey serves those
    // without their own.
    for (const Ptr<Graphic>& graphic : object->FindComponents<Graphic>()) GrayOut(graphic, gray, false, true);
    if (!applyChildren) return;
    for (const Ptr<SceneObject>& child : object->Children()) Apply(child, gray);
  }
};
DESCRIBE(DRGraphicGrayCustom, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dpIsGray), DataProviderBySourceDataTypeAttribute{})
    .Field(FIELD(targetSceneObject))
    .Field(FIELD(applyChildren));

/// Only the game's own greys: a graphic without one keeps its look.
class DRSpecifiedGraphicsGray : public WatchingRenderer {
  REFLECTED(DRSpecifiedGraphicsGray);

  Input<Boolean> dpIsGray;
  std::vector<Weak<Graphic>> graphics;

  void Execute() override {
    const bool gray = dpIsGray.Or(false);
    for (const Weak<Graphic>& graphic : graphics)
      if (graphic && !graphic->FindComponent<IgnoreGray>()) GrayOut(graphic, gray, false, false);
  }
};
DESCRIBE(DRSpecifiedGraphicsGray, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpIsGray)).Field(FIELD(graphics));

// Sets one Selectable and does not visit its children. Without a value it is not interactable.
class DRSelectableInteractable : public WatchingRenderer {
  REFLECTED(DRSelectableInteractable);

  Input<Boolean> dpInteractable;
  Weak<Selectable> target;

  void Execute() override {
    if (target) target->SetInteractable(dpInteractable.Or(false));
  }
};
DESCRIBE(DRSelectableInteractable, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpInteractable)).Field(FIELD(target));

DESCRIBE(DRSetImageSprite, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(targetImage))
    .Relied(FIELD(dpSprite), DataProviderBySourceDataTypeAttribute{})
    .Field(FIELD(persistent))
    .Field(FIELD(asyncLoad))
    .Field(FIELD(hideOnNull));

// Clears and disables the image before the base class goes on, so that a sprite left in the layout
// is not seen before the first name is known.
void DRSetImageSprite::OnCreated() {
  if (targetImage && hideOnNull) {
    targetImage->SetSprite(nullptr);
    targetImage->SetEnabled(false);
  }
  DataRenderer::OnCreated();
}

void DRSetImageSprite::Execute() {
  if (!targetImage) return;
  // A provider without a value is treated like an empty name: both clear the image.
  const std::string name = dpSprite.Or("");
  if (name.empty()) {
    targetImage->SetSprite(nullptr);
    targetImage->SetEnabled(!hideOnNull);
    return;
  }
  if (!asyncLoad) return Show(name, LoadSprite(name));
  // While the new sprite loads, the old one stays visible. An image that has none yet is hidden if
  // `hideOnNull` is set.
  targetImage->SetEnabled(targetImage->GetSprite() || !hideOnNull);
  // The name is compared again on arrival, so a load that ends after the name was cleared does not
  // bring the picture back either.
  LoadSpriteAsync(name, {this, [this, name](Ref<Sprite> sprite) {
                           // An older request that ends last must not show its picture.
                           if (targetImage && dpSprite.Or("") == name) Show(name, sprite);
                         }});
}

// Both loading paths end here, and callers must have checked `targetImage` first. A null sprite is
// accepted: it hides the image under `hideOnNull`, and OnSpriteSet is still raised.
void DRSetImageSprite::Show(const std::string&, const Ref<Sprite>& sprite) {
  targetImage->SetSprite(sprite);
  targetImage->SetEnabled(sprite || !hideOnNull);
  // The static set holds its own reference, so the sprite outlives this renderer and its image.
  if (sprite && persistent) s_PersistentSprites.Add(sprite);
  // Raised last, so listeners find the sprite and the enabled state already in place.
  OnSpriteSet(targetImage);
}

// An image that still has a sprite keeps showing it after disposal; only an empty one is hidden.
void DRSetImageSprite::Dispose() {
  if (targetImage && hideOnNull && !targetImage->GetSprite()) targetImage->SetEnabled(false);
}

class DRSetImageAlpha : public WatchingRenderer {
  REFLECTED(DRSetImageAlpha);

  Input<Double> dpAlpha;
  Weak<Image> image;

  void Execute() override {
    if (!image) return;
    Rgba color = image->Color();
    // Out-of-range values are clamped, so 1.5 gives 1, and no value gives 0, fully transparent.
    // Only alpha changes, because the colour was read from the image first.
    color.a = static_cast<float>(std::clamp(dpAlpha.Or(0.0), 0.0, 1.0));
    image->SetColor(color);
  }
};
DESCRIBE(DRSetImageAlpha, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpAlpha)).Field(FIELD(image));

DESCRIBE(DRSceneObjectActiveMultiple, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(sceneObjects))
    .Field(FIELD(hideOnDefault));

// One hook shared by all instances. It is empty until someone sets it, so Apply tests it before
// calling.
constinit Callback<void(Ptr<SceneObject>, bool)> DRSceneObjectActiveMultiple::DoActive;

// With `hideOnDefault`, graphics are culled here and the objects' active flags stay as they are.
// OnFirstFrame lifts the culling and sets the flags.
void DRSceneObjectActiveMultiple::OnCreated() {
  if (hideOnDefault)
    for (const Weak<SceneObject>& object : sceneObjects)
      if (UnderCanvas(object)) SetCulled(object, true);
  RendererOf::OnCreated();
}

void DRSceneObjectActiveMultiple::OnFirstFrame() {
  if (hideOnDefault && !sceneObjects.empty()) {
    // Read once before the loop, so all objects get the same state. It is false if the renderer is
    // not initialised yet.
    const bool state = DefaultState();
    for (const Weak<SceneObject>& object : sceneObjects) {
      if (!UnderCanvas(object)) continue;
      SetCulled(object, false);
      Apply(object, state);
    }
  }
  RendererOf::OnFirstFrame();
}

void DRSceneObjectActiveMultiple::OnEnabled() {
  // Before the start this is left to OnFirstFrame; on a later enabling the objects are brought
  // back in line with the provider.
  if (IsStart() && hideOnDefault && !sceneObjects.empty()) {
    const bool state = DefaultState();
    for (const Weak<SceneObject>& object : sceneObjects) Apply(object, state);
  }
  RendererOf::OnEnabled();
}

void DRSceneObjectActiveMultiple::Execute() {
  // Reads as (hideOnDefault && !IsStart()) ? false : value. Until the start, even a true provider
  // leaves the objects off.
  const bool state = hideOnDefault && !IsStart() ? false : dataProvider.Or(false);
  for (const Weak<SceneObject>& object : sceneObjects) Apply(object, state);
}

void DRSceneObjectActiveMultiple::Apply(const Ptr<SceneObject>& object, bool active) {
  if (!object) return;
  if (DoActive) DoActive(object, active);
  // Tested again because the callback has just run outside code, which may have destroyed the
  // object.
  if (object) object->SetActive(active);
}

bool DRSceneObjectActiveMultiple::UnderCanvas(const Ptr<SceneObject>& object) {
  // Also answers false for a null object, which lets callers pass list entries unchecked. Inactive
  // parents count, so a canvas that is still switched off is found.
  return object && object->FindInParents<Canvas>(Inactive::Include);
}

void DRSceneObjectActiveMultiple::SetCulled(const Ptr<SceneObject>& object, bool culled) {
  // Inactive descendants are included, so a child switched on while the culling lasts is not drawn
  // either.
  for (const Ptr<Graphic>& graphic : object->FindAllInChildren<Graphic>(Inactive::Include)) graphic->SetCulled(culled);
}

/// Keeps exactly as many items active under `root` as the count says. Items are never destroyed, and come back last
/// in, first out; the template itself is the first to be used.
class DRCreateItemsByCount : public WatchingRenderer {
  REFLECTED(DRCreateItemsByCount);

  Input<Int64> dpCount;
  Weak<SceneObject> root;
  Weak<SceneObject> element;

  // Active items in order of use; the last one is the first to be switched off.
  std::vector<Weak<SceneObject>> m_EnableElementList;
  // The pool of switched-off items, used as a stack. Entries are weak and may have died while
  // waiting.
  std::vector<Weak<SceneObject>> m_DisableElementList;
  bool m_TemplateUsed = false;

  void Execute() override {
    // Checked before anything else, so without a template even a smaller count changes nothing.
    if (!element) return Log::Warning("DRCreateItemsByCount on {0}: no element", Owner()->Name());
    const Ptr<SceneObject> parent = root ? Ptr<SceneObject>(root) : Owner();
    // A missing or negative count becomes 0. Without the clamp, -1 would turn into a huge unsigned
    // number and the loop below would go on creating items.
    const size_t count = static_cast<size_t>(std::max<int64_t>(dpCount.Or(0), 0));
    // With T, A, B active and a count of 1, B goes into the pool and then A. A later count of 2
    // takes A back first.
    while (m_EnableElementList.size() > count) {
      const Weak<SceneObject> item = m_EnableElementList.back();
      m_EnableElementList.pop_back();
      if (item) item->SetActive(false);
      m_DisableElementList.push_back(item);
    }
    // Runs once. The template is switched off and pooled even for a count of 0, so it does not
    // show as an extra item.
    if (!m_TemplateUsed) {
      m_TemplateUsed = true;
      element->SetActive(false);
      m_DisableElementList.push_back(element);
    }
    while (m_EnableElementList.size() < count) {
      Ptr<SceneObject> item;
      // Skips pooled items that were destroyed in the meantime, until a living one turns up or the
      // pool is empty.
      while (!item && !m_DisableElementList.empty()) {
        item = m_DisableElementList.back();
        m_DisableElementList.pop_back();
      }
      // Only a copy is placed under `parent`; the template stays where it is in the hierarchy.
      if (!item) item = Instantiate(element, parent);
      item->SetActive(true);
      m_EnableElementList.push_back(item);
    }
  }
};
DESCRIBE(DRCreateItemsByCount, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dpCount))
    .Field(FIELD(root))
    .Field(FIELD(element));

class DRSetTransformParent : public DataRenderer {
  REFLECTED(DRSetTransformParent);

  Weak<Transform> targetTransform;
  Weak<Transform> parent;
  bool worldPositionStays = false;

  // Does nothing unless both ends exist. Keeping the local pose moves the object along with its
  // new parent; `worldPositionStays` keeps it where it is in the world.
  void Execute() override {
    if (targetTransform && parent)
      targetTransform->Owner()->SetParent(parent->Owner(), worldPositionStays ? Keep::WorldPose : Keep::LocalPose);
  }
};
DESCRIBE(DRSetTransformParent, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(targetTransform))
    .Field(FIELD(parent))
    .Field(FIELD(worldPositionStays));

/// Drawn last among its siblings.
class DRSetTransformParentLast : public DataRenderer {
  REFLECTED(DRSetTransformParentLast);

  Weak<Transform> targetTransform;

  void Execute() override {
    // An object without a parent has no parent to count children from, so it is left alone.
    if (!targetTransform || !targetTransform->Owner()->Parent()) return;
    const Ptr<SceneObject> object = targetTransform->Owner();
    // Indices start at 0 and the count includes the object itself: among four children the last
    // place is 3.
    object->SetSiblingIndex(object->Parent()->ChildCount() - 1);
  }
};
DESCRIBE(DRSetTransformParentLast, "Project.Tarnwick.DataRenderer").Field(FIELD(targetTransform));

/// Laid out again before the next frame is drawn.
class DRRebuildeRectTransform : public DataRenderer {
  REFLECTED(DRRebuildeRectTransform);

  Weak<RectTransform> targetTransform;

  void Execute() override {
    // This only marks the layout, so sizes read right after it may still be the old ones.
    if (targetTransform) Layout::MarkDirty(targetTransform);
  }
};
DESCRIBE(DRRebuildeRectTransform, "Project.Tarnwick.DataRenderer").Field(FIELD(targetTransform));

class DRVibrate : public DataRenderer {
  REFLECTED(DRVibrate);

  void Execute() override { Platform::Get()->Vibrate(); }
};
DESCRIBE(DRVibrate, "Project.Tarnwick.DataRenderer");

/// Its provider is relied on, so the binding layer initialises it first; that is all it is for.
class DRDoNothing : public RendererOf<Object> {
  REFLECTED(DRDoNothing);

  // Replaces the base class's set-up with nothing, and value changes are ignored as well.
  void Initialize() override {}
  void OnValueChange() override {}
  // The value is read and dropped; the cast to void marks that as intended.
  void Execute() override { (void)dataProvider.Value(); }
};
DESCRIBE(DRDoNothing, "Project.Tarnwick.DataRenderer");

class DRAddTracking : public DataRenderer {
  REFLECTED(DRAddTracking);

  int64_t targetTrackingType = 0;
  Input<Int64> dpData;

  // Without a value in `dpData` the call is still made, with 0 as the data.
  void Execute() override { TrackingList::AddTracking(targetTrackingType, dpData.Or(0), true); }
};
DESCRIBE(DRAddTracking, "Project.Tarnwick.DataRenderer").Field(FIELD(targetTrackingType)).Relied(FIELD(dpData));

class DRRemoveTracking : public DataRenderer {
  REFLECTED(DRRemoveTracking);

  int64_t targetTrackingType = 0;
  Input<Int64> dpData;

  // Takes the same pair of type and data as DRAddTracking, and a missing value becomes 0 here too,
  // so the two match.
  void Execute() override { TrackingList::RemoveTracking(targetTrackingType, dpData.Or(0), true); }
};
DESCRIBE(DRRemoveTracking, "Project.Tarnwick.DataRenderer").Field(FIELD(targetTrackingType)).Relied(FIELD(dpData));

}  // namespace project

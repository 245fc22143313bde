// Renderers that say what the player can do: press, scroll, drag and choose.
#include "binding/provider/interaction/toggle_group.h"
#include "binding/renderer/renderer.h"
#include "display/ui/graphics/image.h"
#include "display/ui/widgets/scroll_rect.h"
#include "display/ui/widgets/toggle.h"
#include "forms/touch/touch_util.h"
#include "forms/touch/triggers.h"
#include "forms/ui_extension/drag.h"
#include "forms/ui_extension/gray_for_image.h"

namespace binding {

class DRButtonInteractable : public RendererOf<Boolean> {
  REFLECTED(DRButtonInteractable);

  Weak<SceneObject> targetSceneObject;
  bool isGray = false;
  bool includeChildren = true;

  void Execute() override {
    if (!targetSceneObject) return;
    m_Interactable = *dataProvider;
    // A target without a trigger of its own waits for the frame's end: whoever binds its click adds one, here or on a
    // child, and may not have started yet. The state then goes (again) to whatever triggers there are.
    if (targetSceneObject->FindComponent<BaseTrigger>()) Apply(targetSceneObject);
    ApplyOnceNoneWaits([this] { Apply(targetSceneObject); }, "DRButtonInteractable.Execute");
  }

  void Apply(Ptr<SceneObject> object) {
    if (!object) return;
    if (isGray) GrayForImage::SetGray(object->FindComponent<Image>(), !m_Interactable);
    TouchUtil::SetButtonDisableAndInteractable(object, !m_Interactable);
    if (!includeChildren) return;
    for (Ptr<SceneObject> child : object->Children()) Apply(child);
  }

  /// As of the latest execution, so that a delayed one cannot undo a later one.
  bool m_Interactable = true;
};
DESCRIBE(DRButtonInteractable, "Tarnwick.DataRenderer")
    .Field(FIELD(targetSceneObject))
    .Field(FIELD(isGray))
    .Field(FIELD(includeChildren));

class DRButtonInteractableForTrigger : public RendererOf<Boolean> {
  REFLECTED(DRButtonInteractableForTrigger);

  Weak<BaseTrigger> baseTrigger;

  void Execute() override {
    if (baseTrigger) baseTrigger->SetDisable(!*dataProvider);
  }
};
DESCRIBE(DRButtonInteractableForTrigger, "Tarnwick.DataRenderer").Field(FIELD(baseTrigger));

/// Allows or forbids scrolling.
class DRScrollRectScrolling : public RendererOf<Boolean> {
  REFLECTED(DRScrollRectScrolling);

 public:
  enum class ScrollingType { VerticalAndHorizontal, Vertical, Horizontal };

 private:
  Weak<display::ScrollRect> targetScrollRect;
  ScrollingType scrollingType = ScrollingType::VerticalAndHorizontal;

  void Execute() override {
    if (!targetScrollRect) return;
    if (scrollingType != ScrollingType::Vertical) targetScrollRect->horizontal = *dataProvider;
    if (scrollingType != ScrollingType::Horizontal) targetScrollRect->vertical = *dataProvider;
  }
};
DESCRIBE(DRScrollRectScrolling, "Tarnwick.DataRenderer")
    .With(Requires<display::ScrollRect>())
    .Field(FIELD(targetScrollRect))
    .Field(FIELD(scrollingType));
DESCRIBE_ENUM(DRScrollRectScrolling::ScrollingType, "Tarnwick.DataRenderer.DRScrollRectScrolling",
              VerticalAndHorizontal, Vertical, Horizontal);

class DRScrollRectStopMove : public DataRenderer {
  REFLECTED(DRScrollRectStopMove);

  Weak<display::ScrollRect> targetScrollRect;

  void Execute() override {
    if (targetScrollRect) targetScrollRect->StopMovement();
  }
};
DESCRIBE(DRScrollRectStopMove, "Tarnwick.DataRenderer").Field(FIELD(targetScrollRect));

/// Names the template that is dragged.
class DRDragForTemplate : public RendererOf<String> {
  REFLECTED(DRDragForTemplate);

  Weak<DragForTemplate> targetDragForTemplate;

  void Execute() override {
    if (targetDragForTemplate) targetDragForTemplate->SetTemplate(*dataProvider);
  }
};
DESCRIBE(DRDragForTemplate, "Tarnwick.DataRenderer")
    .With(Requires<DragForTemplate>())
    .Field(FIELD(targetDragForTemplate));

class DRDragGroup : public RendererOf<Boolean> {
  REFLECTED(DRDragGroup);

  Weak<Drag> targetDrag;

  void Execute() override {
    if (targetDrag) *dataProvider ? targetDrag->AddToGroup() : targetDrag->RemoveFromGroup();
  }
};
DESCRIBE(DRDragGroup, "Tarnwick.DataRenderer").Field(FIELD(targetDrag));

/// Turns a toggle on or off as the flag is.
class DRToggle : public RendererOf<Boolean> {
  REFLECTED(DRToggle);

  Weak<Toggle> targetToggle;

  void Execute() override {
    if (targetToggle) targetToggle->SetOn(*dataProvider);
  }
};
DESCRIBE(DRToggle, "Tarnwick.DataRenderer").Field(FIELD(targetToggle));

class DRToggleOn : public DataRenderer {
  REFLECTED(DRToggleOn);

  Weak<DPToggleGroup> toggleGroup;
  /// The toggle's key.
  Input<> dataProvider;

  void Execute() override { toggleGroup->SwitchOn(dataProvider->GetValue()); }
};
DESCRIBE(DRToggleOn, "Tarnwick.DataRenderer").Relied(FIELD(toggleGroup)).Relied(FIELD(dataProvider));

class DRToggleOff : public DataRenderer {
  REFLECTED(DRToggleOff);

  Weak<DPToggleGroup> toggleGroup;

  void Execute() override { toggleGroup->SwitchOff(); }
};
DESCRIBE(DRToggleOff, "Tarnwick.DataRenderer").Relied(FIELD(toggleGroup));

}  // namespace binding

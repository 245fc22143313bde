#include "display/ui/canvas_group.h"
#include "display/ui/graphics/raw_image.h"
#include "display/ui/layout/layout_group.h"
#include "display/ui/ui_text.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"
#include "orvanta/utility/routine_utility.h"
#include "project/ui/widgets/raw_image_scroller.h"

namespace project {

/// Puts its canvas group's alpha back whenever it is disabled.
class CanvasGroupResetOnDisable : public Component {
  REFLECTED(CanvasGroupResetOnDisable);

  float defaultAlpha = 0;

  void OnDisabled() override { Owner()->FindComponent<CanvasGroup>()->SetAlpha(defaultAlpha); }
};

DESCRIBE(CanvasGroupResetOnDisable, "Project.UI").With(Requires<CanvasGroup>()).Field(FIELD(defaultAlpha));

/// Lays its group out again a frame after it is enabled, and whenever one of its children's texts changes its size.
class LayoutGroupRefreshOnNextFrame : public Component {
  REFLECTED(LayoutGroupRefreshOnNextFrame);

  void OnFirstFrame() override {
    for (const Ptr<SceneObject>& child : Owner()->Children()) {
      if (const Ptr<UIText> text = child->FindComponent<UIText>()) {
        m_TextEvents.push_back(text->OnLayoutDirty.Subscribe(this, &Self::Refresh));
      }
    }
  }
  void OnEnabled() override {
    RoutineUtility::DelayOneFrame(this, &Self::Refresh, "LayoutGroupRefreshOnNextFrame.OnEnable");
  }
  void Refresh() {
    if (const Ptr<LayoutGroup> group = Owner()->FindComponent<LayoutGroup>()) {
      group->ApplyLayout(Axis::Horizontal);
      group->ApplyLayout(Axis::Vertical);
    }
  }

  std::vector<Subscription> m_TextEvents;
};

DESCRIBE(LayoutGroupRefreshOnNextFrame, "Project.UI").With(OnePerObject{});

DESCRIBE(RawImageScroller, "Project.UI").Field(FIELD(rawImage)).Field(FIELD(originalUV)).Field(FIELD(scrollSpeed));

/// Keeps its object last among its siblings, so that it is drawn over them.
class RectTransformAsLastSibling : public Component {
  REFLECTED(RectTransformAsLastSibling);

  void OnLateUpdate() override {
    const Ptr<SceneObject> parent = Owner()->Parent();
    if (parent && Owner()->SiblingIndex() != parent->ChildCount() - 1) Owner()->SetSiblingIndex(parent->ChildCount());
  }
};

DESCRIBE(RectTransformAsLastSibling, "Project.UI").With(Requires<RectTransform>());

}  // namespace project

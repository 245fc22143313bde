/*
 * Walks the objects of a canvas depth first, each parent before its children, which yields the
 * back-to-front order. CanvasState is gathered from the topmost object down to the canvas, then
 * copied and extended for each child, so one sibling's group or mask does not reach the next.
 */
#include "display/ui/canvas_walk.h"

#include "display/ui/canvas_group.h"
#include "display/ui/canvas_raycaster.h"

namespace display {
namespace {

template <class T>
const T* IfEnabled(const Weak<T>& part) {
  const T* component = part.Get();
  return component && component->Enabled() ? component : nullptr;
}

void WalkObject(const SceneObject& object, const RectTransform* rect, const CanvasState& state,
                const GraphicVisitor& visit) {
  // Enter can set `hidden` but does not clear it, so nothing further down could be presented.
  if (state.hidden) return;
  Graphic* graphic = rect ? rect->parts.graphic.Get() : nullptr;
  if (graphic && state.Presents(*graphic)) visit(*graphic, state);

  for (const Ref<SceneObject>& child : object.ChildrenView()) {
    if (!child->IsActive()) continue;
    const RectTransform* childRect = RectTransform::Of(child).Get();
    // This canvas has its own turn in the sorting order; descending into it would present its
    // graphics twice.
    if (childRect && childRect->parts.canvas && childRect->parts.canvas->overrideSorting) continue;
    CanvasState childState = state;
    if (childRect) childState.Enter(*childRect);
    WalkObject(*child, childRect, childState, visit);
  }
}

}  // namespace

CanvasState CanvasState::At(const SceneObject& object) {
  // Parents go first because Enter may replace what came from above, not just add to it.
  CanvasState state = object.Parent() ? At(*object.Parent()) : CanvasState();
  if (Ptr<RectTransform> rect = RectTransform::Of(&object)) state.Enter(*rect);
  return state;
}

void CanvasState::Enter(const RectTransform& rect) {
  if (const Canvas* canvas = rect.parts.canvas.Get()) {
    onCanvas = true;
    hidden |= !canvas->Enabled();
    // Replaced, not combined: a nested canvas without an enabled raycaster is closed to pointers
    // even if the outer one has one.
    hasRaycaster = IfEnabled(rect.parts.raycaster) != nullptr;
    // Dropped before the mask below is taken in, so a mask on the canvas's own object still cuts.
    if (canvas->overrideSorting) clip.reset();
  }
  if (const CanvasGroup* group = IfEnabled(rect.parts.group)) {
    alpha *= group->Alpha();
    blocksRaycasts &= group->BlocksRaycasts();
  }
  if (IfEnabled(rect.parts.mask)) clip = clip ? clip->Intersection(rect.WorldRect()) : rect.WorldRect();
}

bool CanvasState::Presents(const Graphic& graphic) const {
  if (!onCanvas || hidden || !graphic.IsRunning() || graphic.IsCulled()) return false;
  // Masks that do not meet leave an empty clip, which hides whatever is under them.
  return !clip || (!clip->IsEmpty() && clip->Overlaps(graphic.GetRectTransform()->WorldRect(graphic.DrawnRect())));
}

void WalkCanvas(const Canvas& canvas, const GraphicVisitor& visit) {
  const SceneObject& object = *canvas.Owner();
  WalkObject(object, canvas.GetRectTransform().Get(), CanvasState::At(object), visit);
}

}  // namespace display

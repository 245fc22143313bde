/*
 * Aligns the item at m_Index in the viewport by working out the scroll position afresh on each
 * trigger. Track does this when the index changes, when the component is enabled, and when the
 * content, the viewport or the tracked item changes size.
 */
#include "project/ui/scroll/scroll_rect_track_item.h"

#include "project/ui/layout/rect_transform_extension.h"

namespace project {

DESCRIBE_ENUM(ScrollRectTrackItem::Anchor, "Project.Runtime.UI.ScrollRectTrackItem", UpperLeft, UpperCenter, UpperRight,
              MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight);
DESCRIBE(ScrollRectTrackItem, "Project.Runtime.UI").Field(FIELD(alignment));

void ScrollRectTrackItem::SetTrackIndex(int32_t index) {
  if (std::exchange(m_Index, index) != index) Track();
}

void ScrollRectTrackItem::OnCreated() {
  m_TargetScrollRect = FindComponent<display::ScrollRect>();
  if (!HasView()) return;
  TrackOnResize(m_TargetScrollRect->content);
  TrackOnResize(m_TargetScrollRect->viewport);
}

Ptr<RectSizeChanger> ScrollRectTrackItem::TrackOnResize(Ptr<RectTransform> rect) {
  const Ptr<RectSizeChanger> watcher = rect->Owner()->FindOrAddComponent<RectSizeChanger>();
  // AddUnique lets Track call this for the same item on each run without piling up handlers.
  watcher->OnSizeChanged.AddUnique(this, &Self::Track);
  return watcher;
}

Ptr<RectTransform> ScrollRectTrackItem::Item() const {
  int32_t position = 0;
  for (const Ref<SceneObject>& child : m_TargetScrollRect->content->Owner()->ChildrenView()) {
    const Ptr<RectTransform> rect = RectTransform::Of(child);
    // The index advances only past active children with a rectangle: if A is inactive and B and C
    // are active, index 1 is C.
    if (child->ActiveSelf() && rect && position++ == m_Index) return rect;
  }
  return nullptr;
}

void ScrollRectTrackItem::Track() {
  // The size handlers stay attached while this is disabled, so calls can arrive then; OnEnabled
  // catches up.
  if (!IsRunning() || m_Index < 0 || !HasView()) return;
  const Vec2 view = m_TargetScrollRect->viewport->Size();
  const Vec2 content = m_TargetScrollRect->content->Size();
  const Ptr<RectTransform> item = content.y > 0 ? Item() : nullptr;
  if (!item) return;

  if (m_TrackingItem && !Same(m_TrackingItem->Owner(), item->Owner())) {
    m_TrackingItem->OnSizeChanged.Remove(this, &Self::Track);
  }
  m_TrackingItem = TrackOnResize(item);

  const auto anchor = static_cast<int32_t>(alignment);
  // MiddleRight is 5: 5 % 3 gives x 1, and 5 / 3 gives y 0.5. Y runs upwards, so the upper row
  // gets 1.
  const Vec2 placeInView{static_cast<float>(anchor % 3) / 2, 1 - static_cast<float>(anchor / 3) / 2};
  // In a view of 400, an item of 100 placed at 0.5 leaves 150 before it; with its edge at 500,
  // scrolled is 350.
  const Vec2 scrolled = RectTransformExtension::GetEdgeDistance(item, RectTransformExtension::Edge::LeftButton, true) -
                        (view - item->Size()) * placeInView;
  for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    if (!m_TargetScrollRect->Scrolls(axis)) continue;
    m_TargetScrollRect->SetNormalizedPosition(axis,
                                              InverseLerp(0.f, Along(content - view, axis), Along(scrolled, axis)));
  }
  // Any speed left from a drag would carry the view off the item again.
  m_TargetScrollRect->StopMovement();
}

}  // namespace project

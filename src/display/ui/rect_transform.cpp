/*
 * Turns anchors, pivot, anchored position and size delta into a local rectangle and a local
 * position, and converts points between local, world and screen space. Apart from
 * SetLocalPosition, the setters end in Apply, which resolves this rectangle and its descendants
 * first and announces afterwards. Between the two steps, changed rectangles wait in a queue shared
 * by all of them, so a component's hook sees a subtree that already agrees.
 */
#include "display/ui/rect_transform.h"

#include "display/render/components/camera.h"
#include "display/ui/canvas.h"
#include "display/ui/layout/layout_group.h"

namespace display {
namespace {

/// Components that keep resizing each other from their hooks are cut off at this depth.
constexpr int kMaxNestedAnnouncements = 32;

/// Running rectangles that have changed, and whose components have not been told yet.
std::vector<Weak<RectTransform>> s_Untold;
int s_NestedAnnouncements = 0;

}  // namespace

DESCRIBE(RectTransform, "Engine")
    .Field(FIELD_AS(m_AnchorMin, "anchorMin"))
    .Field(FIELD_AS(m_AnchorMax, "anchorMax"))
    .Field(FIELD_AS(m_Pivot, "pivot"))
    .Field(FIELD_AS(m_AnchoredPosition, "anchoredPosition"))
    .Field(FIELD_AS(m_SizeDelta, "sizeDelta"));

DESCRIBE(UIComponent, "Engine").With(Requires<RectTransform>());

Ptr<RectTransform> RectTransform::Of(Ptr<const SceneItem> item) {
  return item && item->Owner() ? As<RectTransform>(item->GetTransform()) : nullptr;
}

Ptr<RectTransform> RectTransform::ParentRect() const { return As<RectTransform>(Parent()); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  m_AnchorMin = min;
  m_AnchorMax = max;
  Apply();
}

void RectTransform::SetPivot(Vec2 pivot) {
  m_Pivot = pivot;
  Apply();
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  m_AnchoredPosition = position;
  Apply();
}

void RectTransform::SetSizeDelta(Vec2 size) {
  m_SizeDelta = size;
  Apply();
}

// Runs the usual sum backwards: the anchored position is what remains once the anchor point is
// taken off. Size and pivot stay, so there is nothing to resolve below it or to announce.
void RectTransform::SetLocalPosition(Vec3 position) {
  const Vec2 point = FiniteOrZero(position.XY());
  m_AnchoredPosition = FiniteOrZero(point - AnchorPoint());
  StoreLocalPosition(ToVec3(point, FiniteOrZero(position.z)));
}

void RectTransform::SetOffsets(Vec2 min, Vec2 max) {
  m_SizeDelta = max - min;
  // Offsets of (10, 20) and (-30, -40) give a size delta of (-40, -60) and, with a centred pivot,
  // an anchored position of (-10, -10).
  m_AnchoredPosition = min + m_SizeDelta * m_Pivot;
  Apply();
}

void RectTransform::Stretch() {
  m_AnchoredPosition = m_SizeDelta = {};
  SetAnchors({0, 0}, {1, 1});
}

// The anchors' share is taken off first: stretched across a parent 400 wide, a width of 100 is
// stored as -300.
void RectTransform::SetSize(Vec2 size) { SetSizeDelta(size - AnchorSpan()); }

void RectTransform::PlaceFromEdge(Axis axis, float inset, float size) {
  const bool horizontal = axis == Axis::Horizontal;
  const float edge = horizontal ? 0 : 1;
  // As y is up, the top edge is anchor 1 and the gap counts downwards. With a gap of 10, a size of
  // 40 and a centred pivot, the position is 30 from the left or -30 from the top.
  const float position = horizontal ? inset + size * m_Pivot.x : -inset - size * (1 - m_Pivot.y);
  // Once both anchors lie on one edge they span nothing, so the size delta is the size itself.
  m_SizeDelta = With(m_SizeDelta, axis, size);
  m_AnchoredPosition = With(m_AnchoredPosition, axis, position);
  SetAnchors(With(m_AnchorMin, axis, edge), With(m_AnchorMax, axis, edge));
}

Rect RectTransform::WorldRect(const Rect& local) const {
  const Affine& toWorld = LocalToWorld();
  const Vec2 across = toWorld.x.XY() * local.width, up = toWorld.y.XY() * local.height;
  // Adding absolute values covers any rotation: 100 by 50 turned a quarter gives (0, 100) and
  // (-50, 0), so a box of 50 by 100.
  const Vec2 size{std::abs(across.x) + std::abs(up.x), std::abs(across.y) + std::abs(up.y)};
  return Rect::FromCenter(toWorld.Point(local.Center()), size);
}

std::optional<Vec2> RectTransform::WorldToLocal(Vec2 worldPoint) const {
  const Affine& toWorld = LocalToWorld();
  const Vec2 x = toWorld.x.XY(), y = toWorld.y.XY(), offset = worldPoint - toWorld.origin.XY();
  const float area = Cross(x, y);
  // The area divides the result below, so zero, subnormal, infinite and NaN values are all turned
  // away.
  if (!std::isnormal(area)) return std::nullopt;
  return Vec2{Cross(offset, y), Cross(x, offset)} / area;
}

Vec2 RectTransform::ScreenToLocal(Vec2 screenPoint) const {
  Vec2 worldPoint = screenPoint;
  if (Ptr<Canvas> canvas = Canvas::Of(this)) {
    worldPoint = canvas->ScreenToWorld(screenPoint);
  } else if (Ptr<Camera> camera = Camera::Main()) {
    worldPoint = camera->ScreenToWorld(ToVec3(screenPoint)).XY();
  }
  // A rectangle flattened to nothing answers its own origin here, rather than no point.
  return WorldToLocal(worldPoint).value_or(Vec2());
}

Vec2 RectTransform::LocalToScreen(Vec2 localPoint) const {
  const Vec2 worldPoint = LocalToWorld().Point(localPoint);
  if (Ptr<Canvas> canvas = Canvas::Of(this)) return canvas->WorldToScreen(worldPoint);
  return Camera::Main() ? Camera::Main()->WorldToScreen(ToVec3(worldPoint)).XY() : worldPoint;
}

void RectTransform::OnEnabled() {
  OnMembershipChanged();
  AnnounceChanges();
}

void RectTransform::OnMembershipChanged() {
  Layout::MarkDirty(this);
  LayoutGroup::NoteMembershipChange(*this);
}

void RectTransform::OnFieldsChanged() {
  Transform::OnFieldsChanged();
  Apply();
}

void RectTransform::OnPlaced() {
  // Only the first placement derives the anchored position from the local position; later ones
  // keep the stored one, so the rectangle moves with its anchors.
  if (!std::exchange(m_Placed, true)) m_AnchoredPosition = LocalPosition().XY() - AnchorPoint();
  Resolve();  // the tree is not ready for hooks: OnEnabled or OnParentChanged will announce
}

Rect RectTransform::ParentBox() const {
  const Ptr<RectTransform> parent = ParentRect();
  return parent ? parent->m_Rect : Rect();
}

Vec2 RectTransform::AnchorPoint() const {
  const Rect box = ParentBox();
  // Without a parent rectangle the box is empty, so the anchors add nothing and the anchored
  // position is the local position.
  return box.Min() + box.Size() * (m_AnchorMin + (m_AnchorMax - m_AnchorMin) * m_Pivot);
}

void RectTransform::Apply() {
  for (Vec2* stored : {&m_AnchorMin, &m_AnchorMax, &m_Pivot, &m_AnchoredPosition, &m_SizeDelta}) {
    *stored = FiniteOrZero(*stored);
  }
  Resolve();
  AnnounceChanges();
}

void RectTransform::Resolve() {
  StoreLocalPosition(ToVec3(FiniteOrZero(AnchorPoint() + m_AnchoredPosition), LocalPosition().z));
  const Vec2 size = FiniteOrZero(AnchorSpan() + m_SizeDelta), corner = FiniteOrZero(-size * m_Pivot);
  const Rect rect{corner.x, corner.y, size.x, size.y};
  // The position is stored in any case, but children depend only on this rectangle, so the walk
  // ends where it is unchanged.
  if (std::exchange(m_Rect, rect) == rect || !Owner()) return;

  if (IsRunning()) s_Untold.emplace_back(this);
  for (const Ref<SceneObject>& child : Owner()->ChildrenView()) {
    if (Ptr<RectTransform> childRect = Of(child)) childRect->Resolve();
  }
}

void RectTransform::AnnounceChanges() {
  // At the depth limit the entries stay queued until a later call announces them.
  if (s_Untold.empty() || s_NestedAnnouncements == kMaxNestedAnnouncements) return;
  const ScopedValue nested(s_NestedAnnouncements, s_NestedAnnouncements + 1);
  // The queue is emptied before the loop because hooks may change rectangles, which adds to it and
  // would invalidate the iteration.
  for (const Weak<RectTransform>& rect : std::exchange(s_Untold, {})) {
    if (!rect) continue;
    Layout::MarkDirty(rect);
    for (Ptr<UIComponent> component : rect->FindComponents<UIComponent>()) {
      if (component->IsRunning()) Guarded([&] { component->OnRectChanged(); });
    }
  }
}

}  // namespace display

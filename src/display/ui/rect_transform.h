#pragma once

#include "display/common.h"
#include "display/ui/axis.h"
#include "display/ui/layout/layout.h"
#include "engine/scene/scene_object.h"

namespace display {

class Canvas;
class CanvasGroup;
class CanvasRaycaster;
class Graphic;
class LayoutGroup;
class RectMask;
class SizeFitter;

/// A transform with a rectangle, placed by two anchors in its parent's rectangle; y is up. Whatever is set, this
/// rectangle, its local position and all its descendants agree at once, active or not.
class RectTransform final : public Transform {
  REFLECTED(RectTransform);

 public:
  /// The transform of that object or component, if it is a rectangle.
  static Ptr<RectTransform> Of(Ptr<const SceneItem> item);
  Ptr<RectTransform> ParentRect() const;

  /// Fractions of the parent's rectangle, from its lower left.
  Vec2 AnchorMin() const { return m_AnchorMin; }
  Vec2 AnchorMax() const { return m_AnchorMax; }
  /// Where in the rectangle its local origin lies, as fractions from its lower left.
  Vec2 Pivot() const { return m_Pivot; }
  /// From the point that lies between the anchors as the pivot lies in the rectangle, to the pivot.
  Vec2 AnchoredPosition() const { return m_AnchoredPosition; }
  /// How much larger the rectangle is than the box between its anchors.
  Vec2 SizeDelta() const { return m_SizeDelta; }

  // Each of these leaves the other stored values as they are.
  void SetAnchorMin(Vec2 anchor) { SetAnchors(anchor, m_AnchorMax); }
  void SetAnchorMax(Vec2 anchor) { SetAnchors(m_AnchorMin, anchor); }
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 pivot);
  void SetAnchoredPosition(Vec2 position);
  void SetSizeDelta(Vec2 size);
  void SetLocalPosition(Vec3 position) override;

  /// From the lower left anchor to the lower left corner, and from the upper right anchor to that corner.
  Vec2 OffsetMin() const { return m_AnchoredPosition - m_SizeDelta * m_Pivot; }
  Vec2 OffsetMax() const { return OffsetMin() + m_SizeDelta; }
  void SetOffsetMin(Vec2 offset) { SetOffsets(offset, OffsetMax()); }
  void SetOffsetMax(Vec2 offset) { SetOffsets(OffsetMin(), offset); }
  void SetOffsets(Vec2 min, Vec2 max);
  /// Makes it cover its parent exactly.
  void Stretch();

  /// About the pivot, before scale and rotation.
  const Rect& LocalRect() const { return m_Rect; }
  Vec2 Size() const { return m_Rect.Size(); }
  /// These keep the anchors and the pivot's position.
  void SetSize(Vec2 size);
  void SetSize(Axis axis, float size) { SetSizeDelta(With(m_SizeDelta, axis, size - Along(AnchorSpan(), axis))); }
  /// Anchors it to the parent's left or top edge, with that gap to the edge and that size. The other axis stays.
  void PlaceFromEdge(Axis axis, float inset, float size);

  /// The upright box around a rectangle of its local space; around its own by default.
  Rect WorldRect() const { return WorldRect(m_Rect); }
  Rect WorldRect(const Rect& local) const;
  /// The point of its plane that is seen at a point of the world. None while it is scaled or turned to nothing.
  std::optional<Vec2> WorldToLocal(Vec2 worldPoint) const;

  // Screen points are pixels from the lower left. These go through the canvas that it is on, or else the main camera.
  Vec2 ScreenToLocal(Vec2 screenPoint) const;
  Vec2 LocalToScreen(Vec2 localPoint) const;

  /// The UI's own components on this object, which enter themselves here when they wake, to spare the walks for drawing
  /// and layout any searching. They may be disabled.
  struct Parts {
    Weak<Graphic> graphic;
    Weak<Canvas> canvas;
    Weak<CanvasGroup> group;
    Weak<CanvasRaycaster> raycaster;
    Weak<RectMask> mask;
    Weak<LayoutGroup> layoutGroup;
    Weak<SizeFitter> fitter;
  };
  Parts parts;
  /// For Layout and the layout groups.
  LayoutNote& Note(Axis axis) { return m_Notes[static_cast<size_t>(axis)]; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override { OnMembershipChanged(); }
  void OnParentChanged() override { AnnounceChanges(); }
  void OnFieldsChanged() override;
  void OnPlaced() override;

 private:
  Rect ParentBox() const;
  Vec2 AnchorSpan() const { return ParentBox().Size() * (m_AnchorMax - m_AnchorMin); }
  Vec2 AnchorPoint() const;
  /// Brings this subtree in line with the stored values, and only then tells the components.
  void Apply();
  void Resolve();
  static void AnnounceChanges();
  void OnMembershipChanged();

  Vec2 m_AnchorMin{0.5f, 0.5f};
  Vec2 m_AnchorMax{0.5f, 0.5f};
  Vec2 m_Pivot{0.5f, 0.5f};
  Vec2 m_AnchoredPosition;
  Vec2 m_SizeDelta{100, 100};

  Rect m_Rect{-50, -50, 100, 100};
  bool m_Placed = false;
  std::array<LayoutNote, 2> m_Notes;
};

/// A component that lives on a rectangle.
class UIComponent : public Component {
  REFLECTED(UIComponent);

 public:
  Ptr<RectTransform> GetRectTransform() const { return RectTransform::Of(this); }

 protected:
  UIComponent() = default;

  /// The local rectangle has another size or pivot. Reaches running components, inside the call that changed it.
  virtual void OnRectChanged() {}

 private:
  friend class RectTransform;
};

}  // namespace display

#pragma once

#include "display/common.h"
#include "display/ui/rect_transform.h"

namespace display {

enum class Alignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct Padding {
  RECORD(Padding);

  float left = 0, top = 0, right = 0, bottom = 0;
};

/// Places its active children, from the top left. It is a layout element too: it asks for the room that they need.
class LayoutGroup : public UIComponent, public ILayoutElement {
  REFLECTED(LayoutGroup);

 public:
  const Padding& GetPadding() const { return m_Padding; }
  void SetPadding(const Padding& padding);
  /// Where the children go when they leave room.
  Alignment GetAlignment() const { return m_Alignment; }
  void SetAlignment(Alignment alignment);

  /// Places the children along one axis now. The horizontal one comes first.
  virtual void ApplyLayout(Axis axis) = 0;

  /// For Layout: something about a child has changed. Returns whether that may alter what the group asks for.
  virtual bool Reconsider(RectTransform& child, Axis axis) = 0;
  /// For Layout: applies the layout if anything calls for it, and returns whether it did.
  bool ApplyIfStale(Axis axis);
  /// Children have come, gone or moved, or a setting has changed.
  void MarkStale();

  /// Whether a group on its parent would place that rectangle.
  static bool IsMember(const RectTransform& child);
  /// That answer may have changed.
  static void NoteMembershipChange(const RectTransform& child);

 protected:
  LayoutGroup() = default;

  std::vector<Ref<RectTransform>> Members() const;
  void MarkStale(Axis axis) { m_Stale[static_cast<size_t>(axis)] = true; }
  bool IsStale(Axis axis) const { return m_Stale[static_cast<size_t>(axis)]; }

  float PaddingAlong(Axis axis) const;
  /// The rectangle's size within the padding.
  float Room(Axis axis) const { return Along(GetRectTransform()->Size(), axis) - PaddingAlong(axis); }
  /// The share of spare room that the alignment puts before the content: 0, a half or 1.
  float Leaning(Axis axis) const;
  /// Where content of that size begins, from the left or top edge.
  float AlignedStart(Axis axis, float size) const;
  static void Place(RectTransform& child, Axis axis, float start, float size);

  void OnCreated() override { GetRectTransform()->parts.layoutGroup = this; }
  void OnEnabled() override { MarkStale(); }
  void OnDisabled() override { Layout::MarkDirty(GetRectTransform()); }
  void OnChildrenChanged() override { MarkStale(); }
  void OnFieldsChanged() override { MarkStale(); }

 private:
  Padding m_Padding;
  Alignment m_Alignment = Alignment::TopLeft;

  std::array<bool, 2> m_Stale{true, true};
  /// The size that it last laid its children out in.
  Vec2 m_AppliedSize;
};

}  // namespace display

#pragma once

#include "forms/common.h"
#include "forms/ui_extension/scroll_view_base.h"

namespace forms {

/// A list whose items all exist and choose their own local positions, as the islands on a chart do. It shifts them as a
/// whole into a content that leaves half a screen around them. The content's pivot and anchor belong at its lower left.
class ScrollViewForFree : public ScrollViewBase {
  REFLECTED(ScrollViewForFree);

 public:
  void ReloadData(int32_t count, bool revertPosition = false) override;
  /// It jumps there again after every later change of the layout.
  void JumpToItem(int32_t index, Vec2 positionRatioInView = {}) override;
  void SetLayoutDirty();

  /// A layout has found an item that is new or has moved. The items are not shifted yet.
  Event<> ItemPositionChangedEvent;

 protected:
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

  void ShowItems() override;
  /// Both sides, however it scrolls.
  void SetContentSize(float width, float height) override;
  Vec2 CalcItemPosition(int32_t index) const override { return m_PositionMap.GetOr(index).XY(); }
  Vec2 ContentPositionFor(int32_t index, Vec2 ratio) const override;

 private:
  bool HasMoved(const UsedItem& item) const;
  /// Fills m_PositionMap, and returns the bounds of the positions that the items chose.
  Rect MeasureItems();
  /// In canvas units, with the half screen.
  ScrollPadding Margins() const;
  /// The margins' sums across and up.
  static Vec2 Around(const ScrollPadding& margins);
  void Arrange(const Rect& bounds, const ScrollPadding& margins, Vec2 view);

  ScrollPadding m_Padding;
  /// The padding is in fractions of the screen.
  bool m_PaddingUsePercent = false;
  /// Grow the items' bounds to the viewport's shape.
  bool m_AspectRatioFitter = false;

  int32_t m_JumpIndex = -1;
  Vec2 m_JumpPositionRatioInView;
  bool m_IsDirty = false;
  int64_t m_StartFrameCount = 0;
  /// Where each item belongs in the content.
  OrderedMap<int32_t, Vec3> m_PositionMap;

  // What the last layout was made for, how far it shifted the items, and where it left them.
  Rect m_LastRect;
  /// The viewport's size, and the margins' sums across and up.
  Vec2 m_LastView, m_LastAround;
  size_t m_LastItemCount = 0;
  Vec3 m_LastOffset;
  OrderedMap<int32_t, Vec2> m_LastItemIndexMap;
};

}  // namespace forms

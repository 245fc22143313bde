#pragma once

#include "forms/common.h"
#include "forms/ui_extension/scroll_view_base.h"

namespace forms {

/// A grid of equal cells that has items only for those in sight, so that its cost does not depend on its length. The
/// content's pivot and anchor belong at its top left.
class ScrollView : public ScrollViewBase {
  REFLECTED(ScrollView);

 public:
  /// The template's size at the last reload.
  Vec2 ItemSize() const { return m_ItemSize; }
  const ScrollPadding& Padding() const { return m_Padding; }
  /// Between cells, both ways.
  float ItemMargin() const { return m_ItemMargin; }

 protected:
  void Prepare() override;
  void ShowItems() override;
  void UpdateContentSize() override;
  Vec2 CalcItemPosition(int32_t index) const override;
  Vec2 ContentPositionFor(int32_t index, Vec2 ratio) const override;

 private:
  /// The way in which the grid grows: down if it can scroll that way.
  std::optional<Axis> GrowthAxis() const;
  Vec2 CellStep() const { return m_ItemSize + Vec2{m_ItemMargin, m_ItemMargin}; }
  void UpdateGrid();
  /// Whether either of a cell's two edges along the axis is in the viewport, or within a cell of its left or top, and
  /// the cell reaches that band across the axis too.
  bool IsInSight(Axis axis, Vec2 position, const Rect& cell) const;
  /// The first index and the one past the last between which all cells in sight lie.
  std::pair<int32_t, int32_t> IndicesNearSight() const;

  ScrollPadding m_Padding;
  float m_ItemMargin = 0;

  Vec2 m_ItemSize;
  /// Columns and rows.
  Vec2i m_ItemLayout{1, 1};
};

}  // namespace forms

#pragma once

#include "display/common.h"
#include "display/ui/layout/layout_group.h"

namespace display {

/// Puts its children into equal cells, row by row; with a fixed number of rows, column by column.
class GridGroup final : public LayoutGroup {
  REFLECTED(GridGroup);

 public:
  enum class Constraint {
    /// As many columns as fit.
    Flexible,
    Columns,
    Rows,
  };

  Vec2 CellSize() const { return FiniteOrZero(m_CellSize); }
  void SetCellSize(Vec2 size);
  Vec2 Spacing() const { return FiniteOrZero(m_Spacing); }
  void SetSpacing(Vec2 spacing);
  void SetConstraint(Constraint constraint, int32_t count = 1);

  LayoutSizes MeasureLayout(Axis axis) override;
  void ApplyLayout(Axis axis) override;
  bool Reconsider(RectTransform& child, Axis axis) override;

 private:
  /// Columns and rows; at least one of each.
  Vec2i Shape(int memberCount) const;
  float Extent(Axis axis, int cells) const;

  Vec2 m_CellSize{100, 100};
  Vec2 m_Spacing;
  Constraint m_Constraint = Constraint::Flexible;
  int32_t m_Count = 1;
};

}  // namespace display

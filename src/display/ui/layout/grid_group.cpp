#include "display/ui/layout/grid_group.h"

#include "display/ui/layout/size_fitter.h"

namespace display {
namespace {

/// Keeps a rounding error from costing a column.
constexpr float kWidthTolerance = 0.001f;

int LinesFor(int cells, int perLine) { return std::max(1, (cells + perLine - 1) / perLine); }

}  // namespace

DESCRIBE_ENUM(GridGroup::Constraint, "Engine.GridGroup", Flexible, Columns, Rows);
DESCRIBE(GridGroup, "Engine")
    .Field(FIELD_AS(m_CellSize, "cellSize"))
    .Field(FIELD_AS(m_Spacing, "spacing"))
    .Field(FIELD_AS(m_Constraint, "constraint"))
    .Field(FIELD_AS(m_Count, "count"));

void GridGroup::SetCellSize(Vec2 size) {
  m_CellSize = size;
  MarkStale();
}

void GridGroup::SetSpacing(Vec2 spacing) {
  m_Spacing = spacing;
  MarkStale();
}

void GridGroup::SetConstraint(Constraint constraint, int32_t count) {
  m_Constraint = constraint;
  m_Count = count;
  MarkStale();
}

Vec2i GridGroup::Shape(int memberCount) const {
  const float fitting = (Room(Axis::Horizontal) + Spacing().x + kWidthTolerance) / (CellSize().x + Spacing().x);
  const int wanted = m_Constraint == Constraint::Flexible ? FloorToInt32(fitting) : m_Count;
  const int perLine = Clamp(wanted, 1, std::max(1, memberCount));
  const int lines = LinesFor(memberCount, perLine);
  return m_Constraint == Constraint::Rows ? Vec2i{lines, perLine} : Vec2i{perLine, lines};
}

float GridGroup::Extent(Axis axis, int cells) const {
  return Along(CellSize() + Spacing(), axis) * static_cast<float>(cells) - Along(Spacing(), axis);
}

LayoutSizes GridGroup::MeasureLayout(Axis axis) {
  const int count = static_cast<int>(Members().size());
  auto room = [&](int cells) { return PaddingAlong(axis) + (count == 0 ? 0 : Extent(axis, cells)); };
  // The columns follow the width, so the width must not follow the columns: it asks for a square.
  if (axis == Axis::Horizontal && m_Constraint == Constraint::Flexible) {
    return {room(1), room(CeilToInt32(std::sqrt(count)))};
  }
  const float size = room(axis == Axis::Horizontal ? Shape(count).x : Shape(count).y);
  return {size, size};
}

void GridGroup::ApplyLayout(Axis axis) {
  const bool horizontal = axis == Axis::Horizontal;
  if (horizontal) MarkStale(Axis::Vertical);  // with other columns come other rows
  const std::vector<Ref<RectTransform>> members = Members();
  const Vec2i shape = Shape(static_cast<int>(members.size()));
  const float start = AlignedStart(axis, Extent(axis, horizontal ? shape.x : shape.y));

  for (int i = 0; const Ref<RectTransform>& member : members) {
    const Vec2i cell =
        m_Constraint == Constraint::Rows ? Vec2i{i / shape.y, i % shape.y} : Vec2i{i % shape.x, i / shape.x};
    ++i;
    if (!member) continue;
    const Vec2 size = SizeFitter::Fits(*member, axis) ? member->Size() : CellSize();
    Place(*member, axis, start + Along(ToVec2(cell) * (CellSize() + Spacing()), axis), Along(size, axis));
  }
}

bool GridGroup::Reconsider(RectTransform& child, Axis axis) {
  if (Along(child.Size(), axis) == child.Note(axis).given) return false;
  MarkStale(axis);
  return true;
}

}  // namespace display

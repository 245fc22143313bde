/*
 * Lays equal cells out in a grid and keeps items only for those near the viewport. A reload runs
 * UpdateContentSize, which works out the grid and the content's size, and then ShowItems; a scroll
 * runs ShowItems alone. ShowItems and CalcItemPosition therefore rest on the cell size and layout
 * that the last reload stored. The scroll position gives a range of candidate indices, and each of
 * these is then tested against the visible band.
 */
#include "forms/ui_extension/scroll_view.h"

namespace forms {
namespace {

/// Cells beyond the viewport, on either side, that are worth testing. IsInSight reaches less far than this.
constexpr int kSpareCells = 3;

}  // namespace

DESCRIBE(ScrollView, "Orvanta.UI").Field(FIELD(m_Padding)).Field(FIELD(m_ItemMargin));

void ScrollView::Prepare() {
  ScrollViewBase::Prepare();
  if (!Item()) return;
  constexpr Vec2 kTopLeft{0, 1};
  RectTransform& item = ItemRect();
  // Read before the anchors change and written back after, so that the template keeps its size
  // even if its anchors were stretched.
  const Vec2 size = item.Size();
  item.SetPivot({0.5f, 0.5f});
  item.SetAnchors(kTopLeft, kTopLeft);
  item.SetSize(size);
  item.SetLocalPosition({});
}

std::optional<Axis> ScrollView::GrowthAxis() const {
  if (GetScrollRect()->vertical) return Axis::Vertical;
  return GetScrollRect()->horizontal ? std::optional(Axis::Horizontal) : std::nullopt;
}

void ScrollView::UpdateGrid() {
  m_ItemSize = ItemRect().Size();
  const std::optional<Axis> growth = GrowthAxis();
  if (!growth) return;

  const Vec2 padding{m_Padding.left + m_Padding.right, m_Padding.top + m_Padding.bottom};
  const Vec2 room = Viewport().Size() - padding + Vec2{m_ItemMargin, m_ItemMargin} * 2;
  const Vec2i fitting = FloorToVec2i(room / CellStep());
  const bool growsDown = growth == Axis::Vertical;
  // At least 1, even where no whole cell fits, because the next line divides by it and
  // CalcItemPosition divides by the layout. Ten items with 3 across give 4 lines; an empty list
  // still gets 1.
  const int32_t across = std::max(growsDown ? fitting.x : fitting.y, 1);
  const int32_t along = std::max(CeilToInt32(static_cast<double>(ItemCount()) / across), 1);
  m_ItemLayout = growsDown ? Vec2i{across, along} : Vec2i{along, across};
}

void ScrollView::UpdateContentSize() {
  const std::vector<UsedItem> items = UsedItems();
  std::vector<Vec2> oldCells;
  // Worked out before UpdateGrid replaces the layout. ShowItems passes over an index that has an
  // item, so an item whose cell changes has to be moved here: when 3 columns become 4, index 4
  // goes from column 1 to column 0 of row 1.
  for (const UsedItem& item : items) oldCells.push_back(CalcItemPosition(item.index));
  UpdateGrid();
  // A viewport of another size has another number of cells to the line.
  for (size_t i = 0; i < items.size(); ++i) {
    const Vec2 cell = CalcItemPosition(items[i].index);
    if (cell != oldCells[i]) items[i].rect->SetAnchoredPosition(cell);
  }

  const Vec2 padding{m_Padding.left + m_Padding.right, m_Padding.top + m_Padding.bottom};
  const Vec2 cells = ToVec2(m_ItemLayout);
  // No smaller than the viewport, so that an axis that scrolls has no negative overhang in
  // ContentPositionFor. Three columns of 100 with margins of 10 and paddings of 5 take 10 + 300 +
  // 20 = 330.
  const Vec2 size = Max(padding + m_ItemSize * cells + (cells - Vec2::One()) * m_ItemMargin, Viewport().Size());
  SetContentSize(size.x, size.y);
}

Vec2 ScrollView::CalcItemPosition(int32_t index) const {
  const std::optional<Axis> growth = GrowthAxis();
  Vec2i cell;
  if (growth == Axis::Vertical) cell = {index % m_ItemLayout.x, index / m_ItemLayout.x};
  if (growth == Axis::Horizontal) cell = {index / m_ItemLayout.y, index % m_ItemLayout.y};

  const Vec2 pivot = ItemRect().Pivot();
  // Measured right and down from the content's top left; y is negated on return. With 3 columns,
  // cells of 100 by 100, a margin of 10 and no padding, index 7 is in column 1, row 2: its corner
  // is (110, 220) and its centred pivot is at (160, -270).
  const Vec2 corner = Vec2{m_Padding.left, m_Padding.top} + CellStep() * ToVec2(cell);
  return {corner.x + pivot.x * m_ItemSize.x, -(corner.y + (1 - pivot.y) * m_ItemSize.y)};
}

Vec2 ScrollView::ContentPositionFor(int32_t index, Vec2 ratio) const {
  const Vec2 item = CalcItemPosition(index);
  const Vec2 inView = ratio * (Viewport().Size() - ItemRect().Size());
  const Vec2 overhang = Content().Size() - Viewport().Size();
  return {Clamp(inView.x - item.x, -overhang.x, 0), Clamp(-item.y - inView.y, 0, overhang.y)};
}

bool ScrollView::IsInSight(Axis axis, Vec2 position, const Rect& cell) const {
  const Vec2 view = Viewport().Size();
  const Vec2 pivot = position + Content().AnchoredPosition();
  // The band: the viewport, and a cell's size beyond its left and top edges.
  const Vec2 low{-m_ItemSize.x, -view.y};
  const Vec2 high{view.x, m_ItemSize.y};
  const auto inBand = [&](Axis each, float value) { return value >= Along(low, each) && value <= Along(high, each); };
  const auto edgeInBand = [&](Axis each, Vec2 edge) { return inBand(each, Along(pivot, each) + Along(edge, each)); };
  // Across the scrolling the cell counts by its centre, or by any part of it that reaches into the band: a row much
  // wider than the view has its centre beyond it, and is in sight all the same.
  const Axis across = Other(axis);
  const float from = Along(pivot, across) + Along(cell.Min(), across);
  const float to = Along(pivot, across) + Along(cell.Max(), across);
  const bool acrossInSight =
      inBand(across, Along(pivot, across)) || (from <= Along(high, across) && to >= Along(low, across));
  return acrossInSight && (edgeInBand(axis, cell.Min()) || edgeInBand(axis, cell.Max()));
}

std::pair<int32_t, int32_t> ScrollView::IndicesNearSight() const {
  const std::optional<Axis> growth = GrowthAxis();
  const double step = growth ? Along(CellStep(), *growth) : 0;
  // Without a growth axis or a positive step there is nothing to divide by, so every index is a
  // candidate.
  if (step <= 0) return {0, ItemCount()};

  const Vec2 shift = Content().AnchoredPosition();
  const bool growsDown = growth == Axis::Vertical;
  const double scrolled = growsDown ? shift.y - m_Padding.top : -shift.x - m_Padding.left;
  const double spare = kSpareCells * Along(m_ItemSize, *growth);
  const double across = growsDown ? m_ItemLayout.x : m_ItemLayout.y;
  // With 3 columns, cells of 100, a margin of 10, no padding, a view 400 high and 1000 scrolled,
  // the lines run from floor(700 / 110) = 6 to ceil(1700 / 110) = 16, which gives the indices from
  // 18 up to, but not including, 51.
  const double firstLine = std::floor((scrolled - spare) / step);
  const double lastLine = std::ceil((scrolled + Along(Viewport().Size(), *growth) + spare) / step);
  return {std::max(ToInt32(firstLine * across), 0), std::min(ToInt32((lastLine + 1) * across), ItemCount())};
}

void ScrollView::ShowItems() {
  const std::optional<Axis> growth = GrowthAxis();
  // Freeing comes first, so that the loop below can use these copies again instead of making new
  // ones.
  FreeItemsIf([&](const UsedItem& item) {
    return !growth || !IsInSight(*growth, item.rect->AnchoredPosition(), item.rect->LocalRect());
  });

  const ScrollRect& scroll = *GetScrollRect();
  const auto [first, end] = IndicesNearSight();
  for (int32_t index = first; index < end; ++index) {
    if (GetItem(index)) continue;
    const Vec2 position = CalcItemPosition(index);
    if (scroll.vertical && !IsInSight(Axis::Vertical, position, ItemRect().LocalRect())) continue;
    if (scroll.horizontal && !IsInSight(Axis::Horizontal, position, ItemRect().LocalRect())) continue;
    ShowItem(index, position);
  }
}

}  // namespace forms

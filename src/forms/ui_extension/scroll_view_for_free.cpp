/*
 * Shows every item of the list at once, wherever the items have been put, and fits the content
 * around them. ShowItems makes what is missing, MeasureItems finds the bounds of the positions
 * without the offset added by the last pass, and Arrange adds a new offset to them all and sizes
 * the content. OnLateUpdate compares items, viewport and margins with what the last pass stored,
 * and runs another pass if they differ.
 */
#include "forms/ui_extension/scroll_view_for_free.h"

#include "engine/frame/frame.h"
#include "forms/form/form_manager.h"

namespace forms {
namespace {

/// In canvas units.
constexpr float kSmallestItemMove = 0.1f;

/// `size`, grown one way to the shape of `view`.
Vec2 GrowToShape(Vec2 size, Vec2 view) {
  if (view.x <= 0 || view.y <= 0) return size;
  // One of the two sides grows and the other stays: 100 by 100 in a view of 200 by 100 becomes 200
  // by 100.
  return Max(size, {size.y * view.x / view.y, size.x * view.y / view.x});
}

}  // namespace

DESCRIBE(ScrollViewForFree, "Orvanta.UI")
    .Field(FIELD(m_Padding))
    .Field(FIELD(m_PaddingUsePercent))
    .Field(FIELD(m_AspectRatioFitter));

void ScrollViewForFree::ReloadData(int32_t count, bool revertPosition) {
  m_LastItemCount = 0;
  ScrollViewBase::ReloadData(count, revertPosition);
}

void ScrollViewForFree::JumpToItem(int32_t index, Vec2 positionRatioInView) {
  ScrollViewBase::JumpToItem(index, positionRatioInView);
  // Kept because ShowItems repeats the jump after each new arrangement. A negative index moves
  // nothing and ends the repeating.
  m_JumpIndex = index;
  m_JumpPositionRatioInView = positionRatioInView;
}

void ScrollViewForFree::SetLayoutDirty() {
  m_IsDirty = true;
  m_LastItemCount = 0;
}

void ScrollViewForFree::OnFirstFrame() {
  ScrollViewBase::OnFirstFrame();
  m_StartFrameCount = Frame::Count();
}

void ScrollViewForFree::OnUpdate() {
  if (m_IsDirty) ShowItems();
}

void ScrollViewForFree::OnLateUpdate() {
  if (std::ranges::any_of(UsedItems(), [this](const UsedItem& item) { return HasMoved(item); })) SetLayoutDirty();
  if (Content().ParentRect()->Size() != m_LastView || Around(Margins()) != m_LastAround) m_IsDirty = true;
  if (m_IsDirty) ShowItems();
}

bool ScrollViewForFree::HasMoved(const UsedItem& item) const {
  // An item without a stored position has not been arranged yet and counts as moved.
  const Vec2* last = m_LastItemIndexMap.Find(item.index);
  return !last || Distance(*last, item.rect->LocalPosition().XY()) >= kSmallestItemMove;
}

void ScrollViewForFree::ShowItems() {
  for (int32_t index = 0; index < ItemCount(); ++index) ShowItem(index);
  const Rect items = MeasureItems();
  // Cleared before the frame check, which may set it again to get another pass in a later frame.
  m_IsDirty = false;
  if (Frame::Count() <= m_StartFrameCount) SetLayoutDirty();  // the viewport may not have been laid out yet

  const ScrollPadding margins = Margins();
  const Vec2 view = Content().ParentRect()->Size();
  const Vec2 room = view - Vec2{margins.left + margins.right, margins.top + margins.bottom};
  // Items that take less than the room get bounds widened equally on both sides: 300 in a room of
  // 500 grows by 100 each way.
  const Vec2 growth = Max(room - items.Size(), {}) / 2;
  const Rect bounds = Rect::FromMinMax(items.Min() - growth, items.Max() + growth);
  // A resized window changes the half screens round the items, and with the fitter the viewport's shape changes the
  // content's, even where the items' bounds stay as they were.
  const Vec2 around = Around(margins);
  const bool resized = around != m_LastAround || (m_AspectRatioFitter && view != m_LastView);
  m_LastView = view;
  m_LastAround = around;
  // An item that moves inside the bounds leaves them unchanged. SetLayoutDirty zeroes the stored
  // count so that such a move still gets past this test.
  if (m_LastItemCount == UsedItems().size() && bounds == m_LastRect && !resized) return;

  Arrange(bounds, margins, view);
  if (m_JumpIndex >= 0) JumpToItem(m_JumpIndex, m_JumpPositionRatioInView);
}

Vec2 ScrollViewForFree::Around(const ScrollPadding& margins) {
  return {margins.left + margins.right, margins.top + margins.bottom};
}

void ScrollViewForFree::SetContentSize(float width, float height) { Content().SetSize({width, height}); }

Rect ScrollViewForFree::MeasureItems() {
  m_PositionMap.Clear();
  Vec2 min, max;
  bool changed = false;
  for (const UsedItem& item : UsedItems()) {
    const bool moved = HasMoved(item);
    // An item that stayed put still carries the last offset; one that was moved is taken to be
    // where its mover wants it. With a last offset of 50, an item at 80 counts as 30 if it stayed
    // and as 80 if it moved. The map then holds 80 or 130, so that Arrange can add the same shift
    // to both.
    const Vec3 chosen = item.rect->LocalPosition() - (moved ? Vec3() : m_LastOffset);
    min = m_PositionMap.Empty() ? chosen.XY() : Min(min, chosen.XY());
    max = m_PositionMap.Empty() ? chosen.XY() : Max(max, chosen.XY());
    m_PositionMap.Set(item.index, chosen + m_LastOffset);
    changed |= moved;
  }
  if (changed) ItemPositionChangedEvent();
  return Rect::FromMinMax(min, max);
}

ScrollPadding ScrollViewForFree::Margins() const {
  const Vec2 screen = FormManager::Resolution;
  // Half a screen goes on each side, besides the padding. For a side of 1000, a padding of 20
  // gives 520, and one of 0.1 as a fraction gives 600.
  const auto margin = [this](float padding, float side) {
    return m_PaddingUsePercent ? (padding + 0.5f) * side : padding + side / 2;
  };
  return {margin(m_Padding.left, screen.x), margin(m_Padding.top, screen.y), margin(m_Padding.right, screen.x),
          margin(m_Padding.bottom, screen.y)};
}

void ScrollViewForFree::Arrange(const Rect& bounds, const ScrollPadding& margins, Vec2 view) {
  const Vec2 size = m_AspectRatioFitter ? GrowToShape(bounds.Size(), view) : bounds.Size();
  // Puts the bounds' lower left corner at the margins, plus half of what the fitter added. With a
  // left margin of 500 and bounds from -100 to 300 grown to 600 wide, the offset is 500 + 100 +
  // 100 = 700.
  const Vec3 offset = ToVec3(Vec2{margins.left, margins.bottom} - bounds.Min() + (size - bounds.Size()) / 2);
  const Vec3 shift = offset - std::exchange(m_LastOffset, offset);
  m_LastRect = bounds;
  // The content is resized before the items are placed, so that anything the resizing does to
  // their positions is overwritten.
  SetContentSize(size.x + margins.left + margins.right, size.y + margins.top + margins.bottom);

  m_LastItemIndexMap.Clear();
  for (const auto& [rect, index] : UsedItems()) {
    rect->SetLocalPosition(m_PositionMap[index] += shift);
    // Read back after setting, so that HasMoved compares with the position the item really has.
    m_LastItemIndexMap.Set(index, rect->LocalPosition().XY());
  }
  m_LastItemCount = m_LastItemIndexMap.Size();
}

Vec2 ScrollViewForFree::ContentPositionFor(int32_t index, Vec2 ratio) const {
  const Vec2 wanted = ratio * Viewport().Size() - CalcItemPosition(index);
  const Vec2 lowest = Viewport().Size() - Content().Size();
  // Both axes run from viewport minus content up to 0. A view of 1000 on a content of 1600 with an
  // item at 600 and a ratio of 0.5 gives 500 - 600 = -100, within -600 to 0.
  return {Clamp(wanted.x, lowest.x, 0), Clamp(wanted.y, lowest.y, 0)};
}

}  // namespace forms

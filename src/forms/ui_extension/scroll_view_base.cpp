/*
 * Keeps copies of one item template under the scroll rectangle's content and hands them out by
 * index. ReloadData stores the new length, has the subclass size the content and show its items,
 * and then has every shown item filled again. ShowItem prefers a freed copy to a new one, and
 * FreeItemsIf gives copies back. Scrolling leads to ShowItems through OnValueChanged, and the
 * jumps only set the content's anchored position.
 */
#include "forms/ui_extension/scroll_view_base.h"

#include "engine/scene/instantiate.h"

namespace forms {

DESCRIBE(ScrollPadding, "Orvanta.UI").Field(FIELD(left)).Field(FIELD(top)).Field(FIELD(right)).Field(FIELD(bottom));
DESCRIBE(ScrollViewBase, "Orvanta.UI").With(Requires<ScrollRect>()).Field(FIELD(m_Item));

void ScrollViewBase::EnsurePrepared() {
  // Whichever of OnCreated and ReloadData comes first does the work; the other finds the pointer
  // set, so that ShowItems is bound once.
  if (!m_ScrollRect.IsSet()) Prepare();
}

void ScrollViewBase::Prepare() {
  m_ScrollRect = FindComponent<ScrollRect>();
  m_ScrollRect->OnValueChanged.Add(this, &Self::ShowItems);
}

void ScrollViewBase::OnFirstFrame() {
  if (!m_Item) return Log::Error("列表的子条目对象没有配置！");
  m_Item->SetActive(false);
}

void ScrollViewBase::OnDestroyed() {
  if (m_ScrollRect) m_ScrollRect->OnValueChanged.Remove(this, &Self::ShowItems);
}

void ScrollViewBase::ReloadData(int32_t count, bool revertPosition) {
  EnsurePrepared();
  // The order matters: UpdateContentSize reads the count, and surplus items are freed before
  // ShowItems so that it can reuse them. When 10 entries become 6, the items at 6 to 9 are freed.
  m_ItemCount = count;
  UpdateContentSize();
  if (revertPosition) JumpToDestination({});
  FreeItemsIf([count](const UsedItem& item) { return item.index >= count; });
  ShowItems();
  // An item that ShowItems has just shown was filled there already and is filled again here, so
  // ItemUpdate handlers must bear repeated calls.
  for (int32_t index : m_ItemUsed.Keys()) {
    if (const Ptr<SceneObject> item = GetItem(index)) DoItemUpdate(item, index + 1);
  }
  ItemReload(this);
}

Ptr<SceneObject> ScrollViewBase::GetItem(int32_t itemIndex) const {
  const Weak<RectTransform>* rect = m_ItemUsed.Find(itemIndex);
  // A copy that was destroyed elsewhere counts as not shown, so ShowItem can put another in its
  // place.
  return rect && *rect ? (*rect)->Owner() : nullptr;
}

std::vector<ScrollViewBase::UsedItem> ScrollViewBase::UsedItems() const {
  std::vector<UsedItem> items;
  items.reserve(m_ItemUsed.Size());
  for (const auto& [index, rect] : m_ItemUsed) {
    if (rect) items.push_back({rect, index});
  }
  return items;
}

Ptr<SceneObject> ScrollViewBase::TakeItem() {
  while (!m_ItemFreed.empty()) {
    const Ptr<SceneObject> item = m_ItemFreed.back();
    m_ItemFreed.pop_back();
    if (item) return item;
  }
  return Instantiate(m_Item, Content().Owner());
}

void ScrollViewBase::ShowItem(int32_t index, std::optional<Vec2> position) {
  if (!HasIndex(index) || GetItem(index)) return;
  const Ptr<SceneObject> item = TakeItem();
  const Ptr<RectTransform> rect = RectTransform::Of(item);
  if (position) rect->SetAnchoredPosition(*position);
  // Entered before the update, so that a handler that calls GetItem finds this item.
  m_ItemUsed.Set(index, rect);
  item->SetActive(true);
  DoItemUpdate(item, index + 1);
}

void ScrollViewBase::FreeItemsIf(const std::function<bool(const UsedItem&)>& predicate) {
  const std::vector<UsedItem> items = UsedItems();
  // TakeItem takes from the back of the freed list, so walking backwards keeps the order: items
  // taken as 0, 1, 2 are freed as 2, 1, 0, and the next one taken is the copy that 0 had.
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if (!item->rect || !predicate(*item) || !m_ItemUsed.Remove(item->index)) continue;
    const Ptr<SceneObject> object = item->rect->Owner();
    object->SetActive(false);
    m_ItemFreed.emplace_back(object);
  }
}

void ScrollViewBase::JumpToTop() { JumpToDestination({Content().AnchoredPosition().x, 0}); }

void ScrollViewBase::JumpToBottom() {
  // The content moves up as y grows: 900 high in a viewport of 300, it shows its end at y = 600.
  // Sideways it moves left as x falls, so JumpToRight subtracts the other way round.
  JumpToDestination({Content().AnchoredPosition().x, Content().Size().y - Viewport().Size().y});
}

void ScrollViewBase::SetContentSize(float width, float height) {
  if (GetScrollRect()->vertical) Content().SetSize(Axis::Vertical, height);
  if (GetScrollRect()->horizontal) Content().SetSize(Axis::Horizontal, width);
}

void ScrollViewBase::JumpToLeft() { JumpToDestination({0, Content().AnchoredPosition().y}); }

void ScrollViewBase::JumpToRight() {
  JumpToDestination({Viewport().Size().x - Content().Size().x, Content().AnchoredPosition().y});
}

void ScrollViewBase::JumpToItem(int32_t index, Vec2 positionRatioInView) {
  if (HasIndex(index)) JumpToDestination(GetItemPosition(index, positionRatioInView));
}

Vec2 ScrollViewBase::GetItemPosition(int32_t index, Vec2 positionRatioInView) const {
  if (!HasIndex(index)) return {};
  return ContentPositionFor(index, {Clamp01(positionRatioInView.x), Clamp01(positionRatioInView.y)});
}

void ScrollViewBase::OnPointerClick(PointerEvent& event) {
  // The release that ends a drag must not count as a click on the item beneath.
  if (GetScrollRect()->IsDragging()) return;
  for (const auto& [rect, index] : UsedItems()) {
    const Vec2 point = rect->ScreenToLocal(event.position);
    const Vec2 min = rect->LocalRect().Min(), max = rect->LocalRect().Max();
    const bool isHit = point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    if (isHit) return ItemClick(this, rect->Owner(), index + 1, event);
  }
}

}  // namespace forms

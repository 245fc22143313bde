#pragma once

#include "engine/scene/scene_object.h"
#include "forms/common.h"
#include "forms/ui_extension/scroll_rect.h"

namespace forms {

struct ScrollPadding {
  RECORD(ScrollPadding);

  float left = 0, top = 0, right = 0, bottom = 0;
};

/// Shows a list in the ScrollRect on its object. It knows only how long the list is: it copies its item template, and
/// ItemUpdate's handlers fill the copies. Copies are used again, and never destroyed.
///
/// An item's index counts from 0; the number in the events is the index plus 1.
class ScrollViewBase : public UIComponent, public IPointerClick {
  REFLECTED(ScrollViewBase);

 public:
  /// The template.
  Ptr<SceneObject> Item() const { return m_Item; }
  int32_t ItemCount() const { return m_ItemCount; }
  Ptr<ScrollRect> GetScrollRect() const { return m_ScrollRect ? m_ScrollRect.Get() : FindComponent<ScrollRect>(); }
  /// None while that index is not shown.
  Ptr<SceneObject> GetItem(int32_t itemIndex) const;

  /// Call it whenever the list changes. It updates every item that is shown.
  virtual void ReloadData(int32_t count, bool revertPosition = false);
  /// Raises ItemUpdate with exactly that number.
  void DoItemUpdate(Ptr<SceneObject> item, int32_t number) { ItemUpdate(this, item, number); }

  void JumpToTop();
  void JumpToBottom();
  void JumpToLeft();
  void JumpToRight();
  /// Brings the item to those fractions of the viewport. Ignores an index that the list does not have.
  virtual void JumpToItem(int32_t index, Vec2 positionRatioInView = {});
  /// Sets the content's anchored position.
  void JumpToDestination(Vec2 position) { Content().SetAnchoredPosition(position); }
  /// Where JumpToItem would put the content; (0, 0) for an index that the list does not have.
  Vec2 GetItemPosition(int32_t index, Vec2 positionRatioInView) const;

  void OnPointerClick(PointerEvent& event) override;

  Event<Ptr<ScrollViewBase>> ItemReload;
  Event<Ptr<ScrollViewBase>, Ptr<SceneObject>, int32_t> ItemUpdate;
  Event<Ptr<ScrollViewBase>, Ptr<SceneObject>, int32_t, PointerEvent&> ItemClick;

 protected:
  struct UsedItem {
    Weak<RectTransform> rect;
    int32_t index;
  };

  ScrollViewBase() = default;

  void OnCreated() override { EnsurePrepared(); }
  void OnFirstFrame() override;
  void OnDestroyed() override;

  /// Once, before the first items are made; that may be before the component wakes.
  virtual void Prepare();
  /// After every reload and every movement.
  virtual void ShowItems() = 0;
  virtual void UpdateContentSize() {}
  /// Keeping the content's anchors: its height when the list scrolls up and down, its width when it scrolls sideways.
  virtual void SetContentSize(float width, float height);
  virtual Vec2 CalcItemPosition(int32_t index) const = 0;
  /// GetItemPosition, for a good index and fractions from 0 to 1.
  virtual Vec2 ContentPositionFor(int32_t index, Vec2 ratio) const = 0;

  RectTransform& Viewport() const { return *GetScrollRect()->ViewRect(); }
  RectTransform& Content() const { return *GetScrollRect()->content; }
  RectTransform& ItemRect() const { return *RectTransform::Of(&*m_Item); }

  /// In the order in which they were taken. A copy, so that the walk may call handlers.
  std::vector<UsedItem> UsedItems() const;
  /// Shows an item for the index, at that anchored position if one is given, unless one is shown already.
  void ShowItem(int32_t index, std::optional<Vec2> position = {});
  /// From the last taken to the first.
  void FreeItemsIf(const std::function<bool(const UsedItem&)>& predicate);

 private:
  void EnsurePrepared();
  Ptr<SceneObject> TakeItem();
  bool HasIndex(int32_t index) const { return index >= 0 && index < m_ItemCount; }

  Weak<SceneObject> m_Item;

  Weak<ScrollRect> m_ScrollRect;
  int32_t m_ItemCount = 0;
  /// By index.
  OrderedMap<int32_t, Weak<RectTransform>> m_ItemUsed;
  /// Inactive, and still under the content.
  std::vector<Weak<SceneObject>> m_ItemFreed;
};

}  // namespace forms

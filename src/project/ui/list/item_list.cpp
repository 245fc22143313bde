/*
 * Places list items in the scene and destroys surplus ones gradually. On creation the view clips
 * its container for unshown items, then hands its source and itself to the controller. Disabling
 * starts a destroying routine for each collection whose flag is set; enabling stops those routines
 * and refreshes the view, which makes items again for keys that lost theirs.
 */
#include "project/ui/list/item_list.h"

#include "display/ui/canvas_group.h"
#include "orvanta/utility/routine_utility.h"

namespace project {

void ItemListViewBase::ShowItem(Ptr<SceneObject> item, int32_t index) {
  item->SetParent(content->Owner());
  item->SetSiblingIndex(index);
}

void ItemListViewBase::HideItem(Ptr<SceneObject> item) { item->SetParent(suppressedItemContainer->Owner()); }

void ItemListViewBase::OnCreated() {
  // Without both parents the list stays unwired, since showing and hiding items dereference them.
  if (!content || !suppressedItemContainer) return;
  suppressedItemContainer->Owner()->FindOrAddComponent<RectMask>();
  // With no area, the mask clips away everything beneath it.
  suppressedItemContainer->SetSize({0, 0});
  InitController();
}

void ItemListViewBase::InitController() {
  const Ptr<IItemListDataSource> source = DataSource();
  IItemListController* controller = Controller();
  if (source && controller) controller->Initialize(source, this);
}

void ItemListViewBase::Dispose() {
  if (DataSource()) Controller()->Dispose();
}

template <class T>
RoutineHandle ItemListController<T>::StartDestroy(Collection collection, uint32_t countPerFrame) {
  // On the shared host, with no owner: it goes on while the view is disabled.
  RoutineHandle routine =
      RoutineUtility::StartRoutine(nullptr, DestroyItems(m_ItemListView, this, collection, countPerFrame));
  // Kept so that StopDestroy can end the routine, and can tell on enabling that items may be gone.
  m_StartedDestroyRoutineList.push_back(routine);
  return routine;
}

template <class T>
Routine ItemListController<T>::DestroyItems(Weak<ItemListViewBase> view, ItemListController* self,
                                            Collection collection, uint32_t countPerFrame) {
  while (view && self->DestroySome(collection, countPerFrame)) co_await Wait::NextFrame();
}

template <class T>
bool ItemListController<T>::DestroySome(Collection collection, uint32_t count) {
  // With 25 items and a count of 10, three calls destroy 10, 10 and 5; the third finds the
  // collection empty and returns false.
  for (; count > 0; --count) {
    Weak<SceneObject> item;
    if (collection == Collection::Recycled) {
      if (m_RecycledItemStack.empty()) return false;
      item = m_RecycledItemStack.back();
      m_RecycledItemStack.pop_back();
    } else {
      auto& map = collection == Collection::Hidden ? m_HideItemMap : m_UsingItemMap;
      if (map.Empty()) return false;
      // Copied, because the entry it comes from is removed below while the key is still in use.
      const T key = map.First().first;
      item = map.At(key);
      map.Remove(key);
    }
    // The item leaves its collection even if its object was already destroyed elsewhere.
    if (item) Destroy(item);
  }
  // Looking again here spares the routine another frame when the last item has just gone.
  return collection == Collection::Recycled
             ? !m_RecycledItemStack.empty()
             : !(collection == Collection::Hidden ? m_HideItemMap : m_UsingItemMap).Empty();
}

// Matches the extern template in the header: the member templates defined here are compiled for
// this key type only.
template class ItemListController<int64_t>;

Ptr<IItemListDataSource> ItemListViewForInt64::DataSource() const {
  if (!dataSource) return nullptr;
  return Cast<IItemListDataSource>(Ptr<Component>(dataSource));
}

void ItemListViewForInt64::OnEnabled() {
  // If no routine was started, no items were destroyed by one, and the refresh is skipped.
  if (controller.StopDestroy()) controller.ForceUpdateView();
}

void ItemListViewForInt64::OnDisabled() {
  constexpr uint32_t kDestroyCountPerFrame = 10;
  // Each collection has its own routine and its own limit, so with two flags set up to 20 items
  // can go in a frame.
  if (DestoryRecycledItemWhenDisabled) controller.StartDestroyRecycledItem(kDestroyCountPerFrame);
  if (DestoryHideItemWhenDisabled) controller.StartDestroyHideItem(kDestroyCountPerFrame);
  if (DestoryUsingItemWhenDisabled) controller.StartDestroyUsingItem(kDestroyCountPerFrame);
}

DESCRIBE(ItemListViewBase, "Project.Runtime").Field(FIELD(content)).Field(FIELD(suppressedItemContainer));
ON_LOAD(ItemListControllers) { DescribeAs<ItemListController<int64_t>>("Project.Runtime.ItemListController"); }
DESCRIBE(ItemListViewForInt64, "Project.Runtime")
    .Field(FIELD(dataSource))
    .Field(FIELD(controller))
    .Field(FIELD(DestoryRecycledItemWhenDisabled))
    .Field(FIELD(DestoryHideItemWhenDisabled))
    .Field(FIELD(DestoryUsingItemWhenDisabled));

}  // namespace project

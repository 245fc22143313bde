// Lists that show one scene object per key, reusing the objects as keys come and go.
//
// A data source keeps the keys in display order and announces single adds, single deletes and rebuilds; the
// controller keeps one item object per shown key under the view's content, parks the items of keys that left (so a key
// that comes back gets its own item again), recycles items for any key, and destroys surplus items a few a frame.
#pragma once

#include "base/container/ordered_map.h"
#include "display/ui/rect_transform.h"
#include "engine/frame/routine.h"
#include "engine/scene/instantiate.h"
#include "project/common.h"

namespace project {

/// What an item object's root carries: its key's position.
struct IItemListItem {
  virtual ~IItemListItem() = default;
  virtual int32_t Index() const = 0;
  /// Raises OnIndexChanged when that changes it.
  virtual void SetIndex(int32_t index) = 0;
  /// The new index.
  Event<int32_t> OnIndexChanged;
};

template <class T>
struct IItemListItemOf : IItemListItem {
  virtual T Data() const = 0;
  virtual void SetData(T data) = 0;
};

struct IItemListDataSource {
  virtual ~IItemListDataSource() = default;
  virtual void Initialize() = 0;
  virtual void Dispose() = 0;
};

template <class T>
struct IItemListDataSourceOf : IItemListDataSource {
  struct ItemAddInfo {
    T Data{};
    /// Its position after the add.
    int32_t Index = 0;
  };
  struct ItemDelInfo {
    T Data{};
    /// The position it had.
    int32_t Index = 0;
    /// True frees its item for any key; false parks it for this key.
    bool Destroyed = false;
  };

  Event<ItemAddInfo> OnItemAdd;
  Event<ItemDelInfo> OnItemDel;
  /// Whether the items of keys that dropped out are recycled rather than parked.
  Event<bool> OnListRebuild;
  /// In display order.
  virtual const std::vector<T>& DataList() const = 0;
};

class ItemListViewBase;

struct IItemListController {
  virtual ~IItemListController() = default;
  virtual void Initialize(Ptr<IItemListDataSource> dataSource, Ptr<ItemListViewBase> listView) = 0;
  virtual void Dispose() = 0;
};

/// Places the items that a controller hands it. Wires controller and source when it wakes, and parts them when it is
/// destroyed.
class ItemListViewBase : public Component {
  REFLECTED(ItemListViewBase);

 public:
  /// The parent of shown items.
  Weak<Transform> content;
  /// The parent of the template and of parked and recycled items; it is cut to nothing, so none of them is drawn.
  Weak<RectTransform> suppressedItemContainer;

  virtual Ptr<IItemListDataSource> DataSource() const = 0;
  virtual IItemListController* Controller() = 0;

  void ShowItem(Ptr<SceneObject> item, int32_t index);
  void HideItem(Ptr<SceneObject> item);

 protected:
  void OnCreated() override;
  void OnDestroyed() override { Dispose(); }
  virtual void InitController();
  virtual void Dispose();
};

/// Keeps each item object in exactly one of the recycled stack, the shown map and the parked map. Held by its view.
template <class T>
class ItemListController : public IItemListController {
  RECORD(ItemListController);

 public:
  using Source = IItemListDataSourceOf<T>;
  using ItemAddInfo = typename Source::ItemAddInfo;
  using ItemDelInfo = typename Source::ItemDelInfo;

  /// Its root carries an IItemListItemOf<T>.
  Weak<SceneObject> itemTemplate;

  void Initialize(Ptr<IItemListDataSource> dataSource, Ptr<ItemListViewBase> listView) override {
    if (!listView || m_DataSource) return;
    const Ptr<Source> source = As<Source>(dataSource);
    if (!source || !itemTemplate) return;
    m_ItemListView = listView;
    listView->HideItem(itemTemplate);
    source->Initialize();
    m_DataSource = source;
    Detach();
    // The view owns this controller, so the view is the handlers' target: they end with both.
    m_OnAdd = source->OnItemAdd.Add(listView, [this](ItemAddInfo info) { OnDataAdd(info); });
    m_OnDel = source->OnItemDel.Add(listView, [this](ItemDelInfo info) { OnDataDel(info); });
    m_OnRebuild = source->OnListRebuild.Add(listView, [this](bool recycle) { OnListRebuild(recycle); });
    UpdateView(true);
  }

  /// Detaches from the source, which stays bound: a later Initialize does nothing.
  void Dispose() override {
    if (m_DataSource) Detach();
  }

  void ShowItem(T data, int32_t index) {
    if (const auto* shown = m_UsingItemMap.Find(data)) {
      const Weak<SceneObject> item = *shown;
      m_ItemListView->ShowItem(item, index);
      ItemOf(item).SetIndex(index);
      return;
    }
    if (const auto parked = m_HideItemMap.Find(data)) {
      const Weak<SceneObject> item = *parked;
      m_HideItemMap.Remove(data);
      m_UsingItemMap.Add(data, item);
      m_ItemListView->ShowItem(item, index);
      ItemOf(item).SetIndex(index);  // it shows this key already
      return;
    }
    Ptr<SceneObject> item;
    if (!m_RecycledItemStack.empty()) {
      item = m_RecycledItemStack.back();
      m_RecycledItemStack.pop_back();
    } else {
      item = Instantiate(itemTemplate, m_ItemListView->suppressedItemContainer->Owner());
    }
    m_UsingItemMap.Add(data, item);
    auto& component = ItemOf(item);
    component.SetData(data);
    component.SetIndex(index);
    m_ItemListView->ShowItem(item, index);
  }

  /// Parks the key's item.
  void HideItem(T data) {
    const auto* shown = m_UsingItemMap.Find(data);
    if (!shown) return;
    const Weak<SceneObject> item = *shown;
    const int32_t from = ItemOf(item).Index();
    m_UsingItemMap.Remove(data);
    m_HideItemMap.Add(data, item);
    m_ItemListView->HideItem(item);
    Reindex(from);
  }

  /// Frees the key's item for any key.
  void RecycleItem(T data) {
    Weak<SceneObject> item;
    if (const auto* shown = m_UsingItemMap.Find(data)) {
      item = *shown;
      m_UsingItemMap.Remove(data);
    } else if (const auto parked = m_HideItemMap.Find(data)) {
      item = *parked;
      m_HideItemMap.Remove(data);
    } else {
      return;
    }
    const int32_t from = ItemOf(item).Index();
    m_RecycledItemStack.push_back(item);
    m_ItemListView->HideItem(item);
    Reindex(from);
  }

  /// Nothing while no source is bound: a view that never bound one can still be disabled and enabled.
  void ForceUpdateView() {
    if (m_DataSource) UpdateView(true);
  }

  RoutineHandle StartDestroyRecycledItem(uint32_t destroyCountPerFrame) {
    return StartDestroy(Collection::Recycled, destroyCountPerFrame);
  }
  RoutineHandle StartDestroyHideItem(uint32_t destroyCountPerFrame) {
    return StartDestroy(Collection::Hidden, destroyCountPerFrame);
  }
  RoutineHandle StartDestroyUsingItem(uint32_t destroyCountPerFrame) {
    return StartDestroy(Collection::Using, destroyCountPerFrame);
  }

  /// Whether there were any routines to stop.
  bool StopDestroy() {
    if (m_StartedDestroyRoutineList.empty()) return false;
    for (auto& routine : m_StartedDestroyRoutineList) routine.Stop();
    m_StartedDestroyRoutineList.clear();
    return true;
  }

  void OnDataAdd(ItemAddInfo addInfo) {
    ShowItem(addInfo.Data, addInfo.Index);
    Reindex(addInfo.Index + 1);
  }
  /// The source has removed the key already.
  void OnDataDel(ItemDelInfo delInfo) {
    if (delInfo.Destroyed) {
      RecycleItem(delInfo.Data);
    } else {
      HideItem(delInfo.Data);
    }
  }
  void OnListRebuild(bool recycle) { UpdateView(recycle); }

  // For tests and benches.
  int32_t ShownCount() const { return static_cast<int32_t>(m_UsingItemMap.Size()); }
  int32_t ParkedCount() const { return static_cast<int32_t>(m_HideItemMap.Size()); }
  int32_t RecycledCount() const { return static_cast<int32_t>(m_RecycledItemStack.size()); }
  Ptr<SceneObject> ShownItem(T data) const {
    const auto* found = m_UsingItemMap.Find(data);
    return found ? Ptr<SceneObject>(*found) : nullptr;
  }

 private:
  enum class Collection { Recycled, Hidden, Using };

  static IItemListItemOf<T>& ItemOf(Ptr<SceneObject> item) { return *item->FindComponent<IItemListItemOf<T>>(); }

  void Detach() {
    if (!m_DataSource) return;
    m_DataSource->OnItemAdd.Remove(m_OnAdd);
    m_DataSource->OnItemDel.Remove(m_OnDel);
    m_DataSource->OnListRebuild.Remove(m_OnRebuild);
  }

  /// Touches only the positions from `from` on.
  void Reindex(int32_t from) {
    const auto& list = m_DataSource->DataList();
    for (int32_t p = std::max(from, 0); p < static_cast<int32_t>(list.size()); ++p) ShowItem(list[p], p);
  }

  void UpdateView(bool recycle) {
    OrderedSet<T> left;  // the keys shown before
    for (const auto& [key, item] : m_UsingItemMap) left.Add(key);
    const auto& list = m_DataSource->DataList();
    for (int32_t p = 0; p < static_cast<int32_t>(list.size()); ++p) {
      left.Remove(list[p]);
      ShowItem(list[p], p);
    }
    for (const T key : left) {
      if (recycle) {
        RecycleItem(key);
      } else {
        HideItem(key);
      }
    }
  }

  RoutineHandle StartDestroy(Collection collection, uint32_t countPerFrame);
  /// `self` is a field of `view`, so it lives while `view` does.
  static Routine DestroyItems(Weak<ItemListViewBase> view, ItemListController* self, Collection collection,
                              uint32_t countPerFrame);
  /// Destroys up to `count`; says whether any are left.
  bool DestroySome(Collection collection, uint32_t count);

  Weak<Source> m_DataSource;
  Weak<ItemListViewBase> m_ItemListView;
  std::vector<Weak<SceneObject>> m_RecycledItemStack;
  OrderedMap<T, Weak<SceneObject>> m_HideItemMap;
  OrderedMap<T, Weak<SceneObject>> m_UsingItemMap;
  std::vector<RoutineHandle> m_StartedDestroyRoutineList;
  typename Event<ItemAddInfo>::Handler m_OnAdd;
  typename Event<ItemDelInfo>::Handler m_OnDel;
  Event<bool>::Handler m_OnRebuild;

  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(itemTemplate)); }
};

extern template class ItemListController<int64_t>;

/// The general view for 64-bit keys.
class ItemListViewForInt64 : public ItemListViewBase {
  REFLECTED(ItemListViewForInt64);

 public:
  /// Implements IItemListDataSource.
  Weak<Component> dataSource;
  ItemListController<int64_t> controller;
  bool DestoryRecycledItemWhenDisabled = true;
  bool DestoryHideItemWhenDisabled = true;
  bool DestoryUsingItemWhenDisabled = false;

  /// A component of another kind is a CastError.
  Ptr<IItemListDataSource> DataSource() const override;
  IItemListController* Controller() override { return &controller; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace project

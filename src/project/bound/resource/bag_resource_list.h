// The bag's column of item views, and the extensions that change what it shows.
#pragma once

#include "base/container/ordered_map.h"
#include "binding/base/data_rendering.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/rect_transform.h"
#include "orvanta/resource/resource_container.h"
#include "project/common.h"

namespace project {

class DPBagItemResourceUid;

/// What may be added to a bag list; written in place where a renderer holds one.
class ExtensionBase : public PolymorphicRecord {
  REFLECTED(ExtensionBase);
};

/// Says which entries the bag list may show.
struct IResourceFilterExtension {
  virtual ~IResourceFilterExtension() = default;
  virtual bool ResourceFilter(Ptr<const Resource> resource) = 0;
};

/// Shows only entries of these resource types; every entry with a row when there are none.
class ResTypeFilter : public ExtensionBase, public IResourceFilterExtension {
  REFLECTED(ResTypeFilter);

 public:
  std::vector<int64_t> resourceTypes;

  bool ResourceFilter(Ptr<const Resource> resource) override;
};

/// While one is added, the bag shows no blanks and no expand button.
class SuppressBagProcessExtension : public ExtensionBase {
  REFLECTED(SuppressBagProcessExtension);
};

/// One container's entries as a column of item views: its resources, then (for the bag) the dungeon pack's, then a
/// blank for each free slot, then the expand button. An item view is parked under its uid, never destroyed, and comes
/// back for that uid. Main thread only.
class BagResourceList : public Component, public IDataRendering {
  REFLECTED(BagResourceList);

 public:
  /// An Int64: the container's tid.
  Weak<DataProvider> dpContainerTid;
  /// The shown resource and dungeon views.
  Weak<DPStorageForInt64> dpsResourceCount;
  Weak<Transform> content;
  /// Kept at no size and clipped.
  Weak<RectTransform> recycledItemContent;
  /// Carries a DPBagItemResourceUid.
  Weak<SceneObject> resourceItem;
  /// The same; resourceItem serves when there is none.
  Weak<SceneObject> dungeonItem;
  /// Itself the first blank.
  Weak<SceneObject> blankItem;
  Weak<SceneObject> expandButtonItem;
  /// Blanks for any container, not only the bag.
  bool alwaysAddBlank = false;

  /// A filter, or a SuppressBagProcessExtension; rebuilds unless it is there already.
  void AddExtension(Ptr<ExtensionBase> extension);
  void DelExtension(Ptr<ExtensionBase> extension);

  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override;

  // For tests and benches.
  int32_t ShownBlankCount() const { return static_cast<int32_t>(m_UsingBlankItemList.size()); }

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  using ItemMap = OrderedMap<int64_t, Weak<SceneObject>>;
  struct Views {
    ItemMap& shown;
    ItemMap& hidden;
    Weak<SceneObject> itemTemplate;
  };

  bool BagProcessEnable() const { return m_SuppressBagProcessExtensionList.empty() && m_IsBag; }
  bool BlanksShown() const { return alwaysAddBlank || BagProcessEnable(); }
  bool Passes(Ptr<const Resource> resource) const;
  Views ResViews() { return {m_UsingResItemMap, m_HideResItemMap, resourceItem}; }
  Views DungeonViews() {
    return {m_UsingDungeonItemMap, m_HideDungeonItemMap, dungeonItem ? dungeonItem : resourceItem};
  }
  static DPBagItemResourceUid& UidOf(Ptr<SceneObject> item);

  void ShowItem(Views views, int64_t uid, int32_t position);
  bool HideItem(Views views, int64_t uid);
  void ShowResItem(int64_t uid, int32_t position) { ShowItem(ResViews(), uid, position); }
  void ShowDungeonItem(int64_t uid, int32_t position) { ShowItem(DungeonViews(), uid, position); }
  bool HideResItem(int64_t uid) { return HideItem(ResViews(), uid); }
  bool HideDungeonItem(int64_t uid) { return HideItem(DungeonViews(), uid); }
  /// Places the list's entries from `position` on, and says where they end.
  int32_t ShowEntries(Views views, Ptr<ResourceContainer> container, int32_t position);
  void ShowBlankItem(int32_t count, int32_t position);
  void AddBlankItem(int32_t count);
  Ptr<SceneObject> TakeBlank();
  void ReleaseLastBlank();
  void PlaceExpandButton(bool shown, int32_t position);
  int32_t ShownCount() const;
  void WriteCount();

  void UpdateView(Tid containerTid);
  void FollowDungeon();
  /// Hears the entries of a container come, go and change, into `events`.
  void FollowEntries(const ResourceContainer& container, bool dungeon, std::vector<Subscription>& events);
  void ReadContainerTid(bool rebuild);
  void OnContainerTidChanged(int64_t now);
  void OnItemAdded(bool dungeon, int32_t position, const Ref<Resource>& resource);
  void OnItemDeleted(bool dungeon, int32_t position, const Ref<Resource>& resource);
  void OnResourcesChanged();
  void OnCapacityChanged(int64_t old, int64_t now);
  void OnBagLevelChanged(int64_t level);
  void ReadBagLevel(bool follow);

  Ref<Int64> m_ContainerTidObj;
  Subscription m_ContainerTidEvent;
  Ref<ResourceContainer> m_Container;
  std::vector<Subscription> m_ContainerEvents;
  Ref<ResourceContainer> m_DungeonContainer;
  std::vector<Subscription> m_DungeonEvents;
  Subscription m_BagLevelEvent;
  bool m_IsBag = false;
  bool m_showExpandButton = false;
  bool m_IgnoreResourcesChangeEvent = false;
  bool m_Ready = false;
  ItemMap m_UsingResItemMap, m_HideResItemMap, m_UsingDungeonItemMap, m_HideDungeonItemMap;
  std::vector<Weak<SceneObject>> m_UsingBlankItemList;
  std::vector<Weak<SceneObject>> m_RecycledBlankItemStack;
  std::vector<Ref<ExtensionBase>> m_ResourceFilterExtensionList;
  std::vector<Ref<ExtensionBase>> m_SuppressBagProcessExtensionList;
};

}  // namespace project

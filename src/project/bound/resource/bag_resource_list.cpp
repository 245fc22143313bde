/*
 * Fills a list with one item view per resource that passes the filters: resource items first, then
 * dungeon items while the backpack is shown, then blanks, then the expand button. A new container
 * tid or a changed extension runs UpdateView, which lays out the whole list, while single
 * additions and deletions are patched in by OnItemAdded and OnItemDeleted. Views that leave are
 * parked under recycledItemContent and found again by uid. A view's sibling index and the index in
 * its DPBagItemResourceUid have to move together, because later patches compute positions from the
 * stored one.
 */
#include "project/bound/resource/bag_resource_list.h"

#include "display/ui/canvas_group.h"
#include "display/ui/rect_transform.h"
#include "engine/scene/instantiate.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/resource/bag_item.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

// An empty type list lets through any resource that has a table row. Otherwise one shared type is
// enough: types {2, 5} pass a filter of {5, 9}.
bool ResTypeFilter::ResourceFilter(Ptr<const Resource> resource) {
  const auto row = ResourceTable::Get(resource->Tid());
  if (!row) return false;
  if (resourceTypes.empty()) return true;
  return std::ranges::any_of(
      row->type, [&](int64_t type) { return std::ranges::find(resourceTypes, type) != resourceTypes.end(); });
}

DESCRIBE(ExtensionBase, "Project.Runtime");
DESCRIBE(ResTypeFilter, "Project.Runtime").Field(FIELD(resourceTypes));
DESCRIBE(SuppressBagProcessExtension, "Project.Runtime");

void BagResourceList::OnCreated() {
  // dungeonItem and expandButtonItem are optional and tested on their own further down. An early
  // return leaves m_Ready unset, so ReDoInitializeFrom then does nothing.
  if (!dpContainerTid || !dpsResourceCount || !content || !recycledItemContent || !resourceItem || !blankItem) {
    return Log::Error("序列化字段不应为空！");
  }
  dpsResourceCount->RegisterDoInitialize(this);
  recycledItemContent->Owner()->FindOrAddComponent<RectMask>();
  // The mask on a rectangle of size zero clips whatever is parked below it, so parked views vanish
  // without being deactivated.
  recycledItemContent->SetSize({0, 0});
  const Ptr<SceneObject> parked = recycledItemContent->Owner();
  // Checked once here, because UidOf dereferences the component of each item without a test.
  if (!resourceItem->FindComponent<DPBagItemResourceUid>()) return Log::Error("资源item没有DPBagItemResourceUid组件！");
  if (dungeonItem) {
    if (!dungeonItem->FindComponent<DPBagItemResourceUid>())
      return Log::Error("副本item没有DPBagItemResourceUid组件！");
    dungeonItem->SetParent(parked);
  }
  resourceItem->SetParent(parked);
  if (expandButtonItem) expandButtonItem->SetParent(parked);
  blankItem->SetParent(parked);
  // The blank template is itself the first spare, so a list with one blank needs no new instance.
  m_RecycledBlankItemStack.push_back(blankItem);
  m_Ready = true;
  // The level and the dungeon container are read before ReadContainerTid, whose UpdateView uses
  // both to place the expand button and the dungeon items.
  ReadBagLevel(true);
  m_DungeonContainer = FindResourceContainer(ResourceContainerCode::DUNGEON_PACK);
  dpContainerTid->RegisterDoInitialize(this);
  ReadContainerTid(true);
}

void BagResourceList::OnDestroyed() {
  // The fields are tested again, since OnCreated may have stopped because one of them was unset.
  if (dpContainerTid) dpContainerTid->UnRegisterDoInitialize(this);
  if (dpsResourceCount) dpsResourceCount->UnRegisterDoInitialize(this);
  m_ContainerTidEvent = {};
  m_ContainerEvents.clear();
  m_DungeonEvents.clear();
  m_BagLevelEvent = {};
  m_Ready = false;
}

// An extension that filters resources goes to the filter list, a suppressing one to the other, and
// any other kind is ignored. One already listed is not added twice and causes no rebuild. Before a
// container tid is known it is only stored, and the first UpdateView applies it.
void BagResourceList::AddExtension(Ptr<ExtensionBase> extension) {
  std::vector<Ref<ExtensionBase>>* list = nullptr;
  if (As<IResourceFilterExtension>(extension)) {
    list = &m_ResourceFilterExtensionList;
  } else if (Is<SuppressBagProcessExtension>(extension)) {
    list = &m_SuppressBagProcessExtensionList;
  } else {
    return;
  }
  if (std::ranges::any_of(*list, [&](const Ref<ExtensionBase>& each) { return Same(each, extension); })) return;
  list->emplace_back(extension);
  if (m_ContainerTidObj) UpdateView(m_ContainerTidObj->Value());
}

void BagResourceList::DelExtension(Ptr<ExtensionBase> extension) {
  if (!extension) return;
  // Filters are tested for first, as in AddExtension, so the search runs in the list that the
  // extension was put in. One that was not listed removes nothing and leaves the view alone.
  auto& list =
      As<IResourceFilterExtension>(extension) ? m_ResourceFilterExtensionList : m_SuppressBagProcessExtensionList;
  const auto removed = std::erase_if(list, [&](const Ref<ExtensionBase>& each) { return Same(each, extension); });
  if (removed > 0 && m_ContainerTidObj) UpdateView(m_ContainerTidObj->Value());
}

void BagResourceList::ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) {
  if (!m_Ready) return;
  if (dpContainerTid && Same(Ptr<DataProvider>(dpContainerTid), sourceProvider)) ReadContainerTid(false);
  // The rebuilt provider has to be given the current count again.
  if (dpsResourceCount && Same(Ptr<DataProvider>(dpsResourceCount), sourceProvider)) WriteCount();
}

/// On waking, the value rebuilds the list; after a rebuild of the provider, only a new tid does.
void BagResourceList::ReadContainerTid(bool initial) {
  // Taken before the object is swapped, for the comparison below. The initial flag is needed there
  // because a first tid of 0 would equal this fallback.
  const int64_t old = m_ContainerTidObj ? m_ContainerTidObj->Value() : 0;
  m_ContainerTidEvent = {};
  m_ContainerTidObj = As<Int64>(dpContainerTid->Value());
  if (!m_ContainerTidObj) return;
  m_ContainerTidEvent =
      m_ContainerTidObj->OnValueChanged.Subscribe(this, [this](Ptr<Object>, const int64_t& old, const int64_t& now) {
        if (old != now) OnContainerTidChanged(now);
      });
  if (initial || m_ContainerTidObj->Value() != old) OnContainerTidChanged(m_ContainerTidObj->Value());
}

void BagResourceList::OnContainerTidChanged(int64_t now) {
  // Set before UpdateView, which decides by it whether the dungeon entries are shown and followed.
  // Rebuilds after an extension change rely on the value left here.
  m_IsBag = now == ResourceContainerCode::BACKPACK;
  UpdateView(now);
}

bool BagResourceList::Passes(Ptr<const Resource> resource) const {
  for (const Ref<ExtensionBase>& filter : m_ResourceFilterExtensionList) {
    // AddExtension puts only resource filters into this list, so the cast holds. Each filter must
    // agree, and with no filters the resource passes.
    if (!Cast<IResourceFilterExtension>(filter)->ResourceFilter(resource)) return false;
  }
  return true;
}

DPBagItemResourceUid& BagResourceList::UidOf(Ptr<SceneObject> item) {
  return *item->FindComponent<DPBagItemResourceUid>();
}

// Takes the view already shown for the uid, else the parked one of the same uid, else a new
// instance. A parked view still carries its uid, so only a new instance is given one.
void BagResourceList::ShowItem(Views views, int64_t uid, int32_t position) {
  Ptr<SceneObject> item;
  if (const auto* shown = views.shown.Find(uid)) {
    item = *shown;
  } else if (const auto* hidden = views.hidden.Find(uid)) {
    item = *hidden;
    views.hidden.Remove(uid);
    item->SetParent(content->Owner());
    views.shown.Add(uid, item);
  } else {
    item = Instantiate(views.itemTemplate, content->Owner());
    UidOf(item).SetUid(uid);
    views.shown.Add(uid, item);
  }
  item->SetSiblingIndex(position);
  UidOf(item).SetIndex(position);
}

bool BagResourceList::HideItem(Views views, int64_t uid) {
  const auto* shown = views.shown.Find(uid);
  if (!shown) return false;
  // Copied out before the removal, because shown points into the map that is about to change.
  const Weak<SceneObject> item = *shown;
  views.shown.Remove(uid);
  views.hidden.Add(uid, item);
  item->SetParent(recycledItemContent->Owner());
  return true;
}

// Lays out the container's passing entries from position onwards and returns the next free
// position. Shown views start out as stale and are struck off as their entries turn up. With views
// 1, 2, 3 shown and entries 2, 4 from position 0, view 2 gets 0, view 4 gets 1, views 1 and 3 are
// parked and 2 is returned.
int32_t BagResourceList::ShowEntries(Views views, Ptr<ResourceContainer> container, int32_t position) {
  OrderedSet<int64_t> stale;
  for (const auto& [uid, item] : views.shown) stale.Add(uid);
  for (const Ref<Resource>& resource : *container->Resources()) {
    if (!Passes(resource)) continue;
    stale.Remove(resource->Uid());
    ShowItem(views, resource->Uid(), position++);
  }
  // Stale views are parked last: by now they stand behind the ones just placed, so taking them out
  // shifts none of those.
  for (const int64_t uid : stale) HideItem(views, uid);
  return position;
}

void BagResourceList::UpdateView(Tid containerTid) {
  const Ref<ResourceContainer> container = FindResourceContainer(containerTid);
  if (!container) return;
  // For an unchanged container the subscriptions stay, so a rebuild after an extension change does
  // not subscribe twice.
  if (!Same(container, m_Container)) {
    m_ContainerEvents.clear();
    m_Container = container;
    FollowEntries(*container, false, m_ContainerEvents);
    m_ContainerEvents.push_back(container->Members().Capacity->OnValueChanged.Subscribe(
        this, [this](Ptr<Object>, const int64_t& old, const int64_t& now) { OnCapacityChanged(old, now); }));
  }
  // It may not have existed when OnCreated looked for it, so it is looked for again.
  if (!m_DungeonContainer) {
    m_DungeonContainer = FindResourceContainer(ResourceContainerCode::DUNGEON_PACK);
  }
  FollowDungeon();

  int32_t position = ShowEntries(ResViews(), m_Container, 0);
  if (m_DungeonContainer) {
    if (m_IsBag) {
      position = ShowEntries(DungeonViews(), m_DungeonContainer, position);
    } else {
      for (const int64_t uid : m_UsingDungeonItemMap.Keys()) HideDungeonItem(uid);
    }
  }
  int64_t blanks = 0;
  if (BlanksShown()) {
    // Every entry takes a slot, shown or filtered out.
    blanks = m_Container->Capacity() - static_cast<int64_t>(m_Container->Resources()->Count());
    if (m_DungeonContainer) blanks -= static_cast<int64_t>(m_DungeonContainer->Resources()->Count());
  }
  // Capacity 20 with 12 resources and 3 dungeon entries leaves 5 blanks. An overfull container
  // would give a negative number, which becomes 0, and the upper bound keeps the cast in range.
  ShowBlankItem(static_cast<int32_t>(std::clamp<int64_t>(blanks, 0, INT32_MAX)), position);
  position += ShownBlankCount();
  PlaceExpandButton(m_showExpandButton && BagProcessEnable(), position);
  WriteCount();
}

// UpdateView calls this on each rebuild, so the old subscriptions are cleared first. Outside the
// backpack the dungeon entries have no views to keep current.
void BagResourceList::FollowDungeon() {
  m_DungeonEvents.clear();
  if (!m_DungeonContainer || !m_IsBag) return;
  FollowEntries(*m_DungeonContainer, true, m_DungeonEvents);
}

void BagResourceList::FollowEntries(const ResourceContainer& container, bool dungeon,
                                    std::vector<Subscription>& events) {
  const auto& resources = container.Resources();
  events.push_back(resources->OnGenericItemAdd.Subscribe(
      this, [this, dungeon](Ptr<Object>, const int32_t& p, const Ref<Resource>& r) { OnItemAdded(dungeon, p, r); }));
  events.push_back(resources->OnGenericItemDeleted.Subscribe(
      this, [this, dungeon](Ptr<Object>, const int32_t& p, const Ref<Resource>& r) { OnItemDeleted(dungeon, p, r); }));
  events.push_back(resources->OnValueChanged.Subscribe(this, &Self::OnResourcesChanged));
}

// Keeps the blanks at hand, takes more if there are too few and releases the surplus from the end.
// With 2 blanks, a count of 4 and position 7, two are added and the four stand at 7 to 10.
void BagResourceList::ShowBlankItem(int32_t count, int32_t position) {
  count = std::max(count, 0);
  for (int32_t k = 0; k < count; ++k) {
    if (k >= ShownBlankCount()) m_UsingBlankItemList.push_back(TakeBlank());
    m_UsingBlankItemList[k]->SetSiblingIndex(position++);
  }
  while (ShownBlankCount() > count) ReleaseLastBlank();
}

// The count is a difference: a negative one releases blanks and stops when none are left, so -3
// with 2 blanks releases both.
void BagResourceList::AddBlankItem(int32_t count) {
  for (; count < 0 && !m_UsingBlankItemList.empty(); ++count) ReleaseLastBlank();
  for (; count > 0; --count) {
    // Pushed first, so the index below counts the new blank too, hence the minus one: 6 entries
    // and 3 blanks, this one included, give index 8.
    m_UsingBlankItemList.push_back(TakeBlank());
    // After the entries and the other blanks, and so before the expand button.
    m_UsingBlankItemList.back()->SetSiblingIndex(ShownCount() + ShownBlankCount() - 1);
  }
}

Ptr<SceneObject> BagResourceList::TakeBlank() {
  Ptr<SceneObject> blank;
  // Spares whose object is gone are popped and passed over, until a live one turns up or the stack
  // is empty.
  while (!blank && !m_RecycledBlankItemStack.empty()) {
    blank = m_RecycledBlankItemStack.back();
    m_RecycledBlankItemStack.pop_back();
  }
  if (blank) {
    blank->SetParent(content->Owner());
  } else {
    blank = Instantiate(blankItem, content->Owner());
  }
  return blank;
}

void BagResourceList::ReleaseLastBlank() {
  const Weak<SceneObject> blank = m_UsingBlankItemList.back();
  // The entry goes even if its object no longer exists, because the callers' loops end only when
  // the list shrinks. They make sure that it is not empty.
  m_UsingBlankItemList.pop_back();
  if (!blank) return;
  blank->SetParent(recycledItemContent->Owner());
  m_RecycledBlankItemStack.push_back(blank);
}

void BagResourceList::PlaceExpandButton(bool shown, int32_t position) {
  if (!expandButtonItem) return;
  if (shown) {
    expandButtonItem->SetParent(content->Owner());
    expandButtonItem->SetSiblingIndex(position);
  } else {
    expandButtonItem->SetParent(recycledItemContent->Owner());
  }
}

// Blanks and the expand button are not counted, so this is both the number published and the
// position of the first blank.
int32_t BagResourceList::ShownCount() const {
  return static_cast<int32_t>(m_UsingResItemMap.Size() + m_UsingDungeonItemMap.Size());
}

void BagResourceList::WriteCount() { dpsResourceCount->SetValue(ShownCount()); }

void BagResourceList::OnItemAdded(bool dungeon, int32_t p, const Ref<Resource>& resource) {
  m_IgnoreResourcesChangeEvent = true;
  if (!Passes(resource)) return;
  dungeon = dungeon && m_DungeonContainer;
  const Views views = dungeon ? DungeonViews() : ResViews();
  const Ref<List<Resource>> list = (dungeon ? m_DungeonContainer : m_Container)->Resources();
  // Dungeon views follow every resource view.
  int32_t position = dungeon ? static_cast<int32_t>(m_UsingResItemMap.Size()) : 0;
  // Searches backwards for the nearest entry with a view and takes the place after it; filtered
  // entries have none and are skipped. If entry 0 is shown at index 0 and entry 1 is filtered out,
  // a resource added at p = 2 gets position 1.
  for (int32_t i = p - 1; i >= 0; --i) {
    if (const auto* shown = views.shown.Find(list->GetItem(i)->Uid())) {
      position = UidOf(*shown).Index() + 1;
      break;
    }
  }
  ShowItem(views, resource->Uid(), position);
  const auto count = static_cast<int32_t>(list->Count());
  // The shown entries behind the new one are numbered on from it, with no gaps for filtered ones.
  for (int32_t i = p + 1; i < count; ++i) {
    if (const auto* shown = views.shown.Find(list->GetItem(i)->Uid())) {
      ++position;
      (*shown)->SetSiblingIndex(position);
      UidOf(*shown).SetIndex(position);
    }
  }
  // The dungeon views stand after every resource view: their positions move with those, or a slot would show the
  // number of its neighbour.
  if (!dungeon) {
    for (const auto& [uid, item] : m_UsingDungeonItemMap) UidOf(item).SetIndex(UidOf(item).Index() + 1);
  }
  if (BlanksShown()) AddBlankItem(-1);
  WriteCount();
}

void BagResourceList::OnItemDeleted(bool dungeon, int32_t p, const Ref<Resource>& resource) {
  m_IgnoreResourcesChangeEvent = true;
  dungeon = dungeon && m_DungeonContainer;
  // A resource without a shown view leaves no gap, so no position has to move.
  if (!(dungeon ? HideDungeonItem(resource->Uid()) : HideResItem(resource->Uid()))) return;
  const Views views = dungeon ? DungeonViews() : ResViews();
  const Ref<List<Resource>> list = (dungeon ? m_DungeonContainer : m_Container)->Resources();
  const auto count = static_cast<int32_t>(list->Count());
  // Starts at p itself, where the entry that followed the deleted one now stands. A view at index
  // 2 behind a deleted view at 1 moves to 1.
  for (int32_t i = std::max(p, 0); i < count; ++i) {
    if (const auto* shown = views.shown.Find(list->GetItem(i)->Uid())) {
      const int32_t position = UidOf(*shown).Index() - 1;
      (*shown)->SetSiblingIndex(position);
      UidOf(*shown).SetIndex(position);
    }
  }
  // Only the stored indexes are shifted: the parked view has left the content, so the siblings
  // behind it have already moved up.
  if (!dungeon) {
    for (const auto& [uid, item] : m_UsingDungeonItemMap) UidOf(item).SetIndex(UidOf(item).Index() - 1);
  }
  if (BlanksShown()) AddBlankItem(1);
  WriteCount();
}

void BagResourceList::OnResourcesChanged() {
  // An addition or deletion has patched the list and set this flag, which is used up here to skip
  // one rebuild. A change that came without them finds it false and lays out the list anew.
  if (std::exchange(m_IgnoreResourcesChangeEvent, false)) return;
  if (const Ptr<Int64> tid = As<Int64>(dpContainerTid->Value())) UpdateView(tid->Value());
}

void BagResourceList::OnCapacityChanged(int64_t old, int64_t now) {
  // Only the difference is applied: 20 to 25 adds five blanks, 25 to 20 releases up to five.
  if (BlanksShown() && old != now) AddBlankItem(static_cast<int32_t>(now - old));
}

void BagResourceList::ReadBagLevel(bool follow) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<Int64> level =
      logic ? logic->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_CAPACITY_FOR_BAG) : nullptr;
  if (!level) return;
  const auto row = BagCapacityTable::Get(level->Value());
  // A positive next means that there is a further level to expand to. Without one the button stays
  // away and the level is not followed.
  m_showExpandButton = row && row->next > 0;
  if (follow && m_showExpandButton) {
    m_BagLevelEvent = level->OnValueChanged.Subscribe(
        this, [this](Ptr<Object>, const int64_t&, const int64_t& now) { OnBagLevelChanged(now); });
  }
}

void BagResourceList::OnBagLevelChanged(int64_t level) {
  const bool old = m_showExpandButton;
  const auto row = BagCapacityTable::Get(level);
  m_showExpandButton = row && row->next > 0;
  // At the last level there is nothing more to wait for, so the subscription ends.
  if (!m_showExpandButton) m_BagLevelEvent = {};
  // The button is moved only when the answer flips; its place is behind the entries and the
  // blanks.
  if (expandButtonItem && BagProcessEnable() && old != m_showExpandButton) {
    PlaceExpandButton(m_showExpandButton, ShownCount() + ShownBlankCount());
  }
}

DESCRIBE(BagResourceList, "Project.Runtime")
    .Relied(FIELD(dpContainerTid))
    .Field(FIELD(dpsResourceCount))
    .Field(FIELD(content))
    .Field(FIELD(recycledItemContent))
    .Field(FIELD(resourceItem))
    .Field(FIELD(dungeonItem))
    .Field(FIELD(blankItem))
    .Field(FIELD(expandButtonItem))
    .Field(FIELD(alwaysAddBlank));

}  // namespace project

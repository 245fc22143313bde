/*
 * Answers what a store's groups offer and how much stock is left by reading three maps held in
 * static members. Derive fills them from the store entity's dynamic properties as each becomes
 * available, and passes later changes on through two static events. Until a map arrives, and again
 * after Release, lookups fall back to 0 or an empty walk.
 */
#include "project/bound/store/island_store.h"

#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/stores.schema.h"

namespace project {

namespace {

using Prop = logic::DynamicPropertyCode;

int64_t SoldIn(const Ref<IslandStore::GroupMap>& map, Tid key) { return map ? ValueOf(map->GetItem(key)) : 0; }

}  // namespace

DESCRIBE(IslandStore, "Project.Singletons");

// Copies the pairs into m_Walk, so a loop does not iterate the live map. It must run before end(),
// as a range-for does, and a second call invalidates earlier iterators.
std::vector<std::pair<Tid, Tid>>::const_iterator IslandStore::StoreGroupItems::begin() {
  m_Walk.clear();
  if (m_GroupItemTidMap) {
    if (const Ref<GroupMap> groups = m_GroupItemTidMap->GetItem(m_StoreTid)) {
      for (const auto& [group, item] : groups) m_Walk.emplace_back(group, ValueOf(item));
    }
  }
  return m_Walk.begin();
}

Tid IslandStore::GetStoreItemTid(Tid storeTid, Tid groupTid) {
  if (!m_GroupItemTidMap) return 0;
  const Ref<GroupMap> groups = m_GroupItemTidMap->GetItem(storeTid);
  return groups ? ValueOf(groups->GetItem(groupTid)) : 0;
}

// Refreshable items are counted by store and group, permanent ones by item tid across stores and
// groups. With sell_times 5 and 2 sold the result is 3; with 7 sold it is -2.
int64_t IslandStore::GetStockCount(Tid storeTid, Tid groupTid) {
  const auto item = IslandStoreItemTable::Get(GetStoreItemTid(storeTid, groupTid));
  if (!item) return 0;
  int64_t sold = 0;
  if (item->refreshable) {
    sold = m_GroupSellTimesMap ? SoldIn(m_GroupSellTimesMap->GetItem(storeTid), groupTid) : 0;
  } else {
    sold = SoldIn(m_PermanentItemSellTimesMap, item->tid);
  }
  return item->sell_times - sold;
}

void IslandStore::Derive() {
  const Ref<Entity> store = FirstEntityOf(EntityCodeCode::ISLAND_STORE);
  if (!store) return;
  const Ref<PropertyMap> properties = store->DynamicPropertyMap();
  // Drops the change details and just raises the given event. Capturing it by reference holds
  // because both events are static members that outlive the subscriptions.
  const auto onChanged = [](const Event<>& event) {
    return [&event](Ptr<Object>, const Reference&, const Reference&) { event(); };
  };
  // The map is stored before subscribing, since listeners of the event read it back through the
  // static getters.
  s_ItemWait.Start(properties, Prop::ISLAND_STORE_GROUPS_ITEM_MAP, [onChanged](Ptr<StoreMap> map) {
    m_GroupItemTidMap = map;
    s_ItemChanged = map->OnValueChanged.Subscribe(onChanged(OnItemTidFlushed));
  });
  s_SellTimesWait.Start(properties, Prop::ISLAND_STORE_GROUPS_ITEM_SELL_TIMES_MAP, [onChanged](Ptr<StoreMap> map) {
    m_GroupSellTimesMap = map;
    s_SellTimesChanged = map->OnValueChanged.Subscribe(onChanged(OnItemSellTimesFlushed));
  });
  // Shares OnItemSellTimesFlushed with the map above, so stock listeners need one event for both
  // kinds of item.
  s_PermanentWait.Start(properties, Prop::ISLAND_STORE_ITEM_PERMANENT_SELL_TIMES_MAP, [onChanged](Ptr<GroupMap> map) {
    m_PermanentItemSellTimesMap = map;
    s_PermanentChanged = map->OnValueChanged.Subscribe(onChanged(OnItemSellTimesFlushed));
  });
}

// Undoes Derive: ends the change subscriptions, stops waits that could still store a map, then
// drops the maps.
void IslandStore::Release() {
  for (Subscription* subscription : {&s_ItemChanged, &s_SellTimesChanged, &s_PermanentChanged}) *subscription = {};
  s_ItemWait.Stop();
  s_SellTimesWait.Stop();
  s_PermanentWait.Stop();
  m_GroupItemTidMap = m_GroupSellTimesMap = nullptr;
  m_PermanentItemSellTimesMap = nullptr;
}

}  // namespace project

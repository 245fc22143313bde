/*
 * Keeps per-player views of resources current. PlayerResource sums the backpack's stacks by tid
 * and adjusts the sums as stacks come, go or change, while Skin collects owned skins from a table
 * and a container. Cultivation filters an event for new gear. ResourceStar stands apart: it
 * follows table rows down to a base resource and caches the answer under a lock.
 */
#include "project/singletons/player_resource.h"

#include "base/system/fresh_start.h"
#include "orvanta/resource/resource_container.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/social.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

DESCRIBE(PlayerResource, "Project.Singletons");
DESCRIBE(Skin, "Project.Singletons");
DESCRIBE(Cultivation, "Project.Singletons");

void PlayerResource::Derive() {
  if (const Ref<ResourceContainer> backpack =
          ResourceManager::Instance()->GetResourceContainer(ResourceContainerCode::BACKPACK)) {
    for (const Ref<Resource>& stack : backpack->Resources()) {
      // Several stacks can share a tid, so their counts are added up: stacks of 4 and 6 give 10.
      // No event is raised for what is already there.
      m_ResourceTidCountMap[stack->Tid()] += stack->Count();
      Follow(stack);
    }
    s_StackAdded = backpack->Resources()->OnGenericItemAdd.Subscribe(
        [](Ptr<Object>, const int32_t&, const Ref<Resource>& stack) { OnStackAdded(stack); });
    s_StackRemoved = backpack->Resources()->OnGenericItemDeleted.Subscribe(
        [](Ptr<Object>, const int32_t&, const Ref<Resource>& stack) { OnStackRemoved(stack); });
  }
  const Ptr<PropertyMap> globals = TarnwickManager::Instance()->GetDynamicProperties();
  if (const auto list = PropertyOf<List<Int64>>(globals, logic::DynamicPropertyCode::G_UNLOCKED_RESOURCES)) {
    OnUnlockedList(list);
  } else {
    // The unlocked list may not exist yet; both ways end in OnUnlockedList.
    s_UnlockedWait.Start(globals, logic::DynamicPropertyCode::G_UNLOCKED_RESOURCES, &OnUnlockedList);
  }
}

void PlayerResource::Follow(const Ref<Resource>& stack) {
  const Ref<Int64>& count = stack->Members().Count;
  const Tid tid = stack->Tid();
  // Keyed by the count object, so OnStackRemoved can find and drop the subscription. Otherwise a
  // later change to a departed stack would still move the total.
  m_ResourceCountChangeCallbackMap.Set(
      count.Get(), count->OnValueChanged.Subscribe([tid](Ptr<Object>, const int64_t& oldCount, const int64_t& count) {
        // Applies only the difference: with a total of 10, a stack going from 4 to 1 leaves 7. A
        // total that falls below 1 loses its entry, and a later positive count starts it again.
        if (int64_t* total = m_ResourceTidCountMap.Find(tid)) {
          *total += count - oldCount;
          if (*total < 1) m_ResourceTidCountMap.Remove(tid);
        } else if (count > 0) {
          m_ResourceTidCountMap.Add(tid, count);
        }
        OnResourceCountChangedForTid({tid, oldCount, count});
      }));
}

void PlayerResource::OnStackAdded(const Ref<Resource>& stack) {
  if (!stack) return;
  int64_t& total = m_ResourceTidCountMap[stack->Tid()];
  // Read before the addition, as total refers to the map's own entry. For a tid without an entry
  // it is 0.
  const int64_t oldTotal = total;
  total += stack->Count();
  Follow(stack);
  OnResourceCountChangedForTid({stack->Tid(), oldTotal, oldTotal + stack->Count()});
}

void PlayerResource::OnStackRemoved(const Ref<Resource>& stack) {
  if (!stack) return;
  // The count is no longer followed even if the total turns out to be missing below.
  m_ResourceCountChangeCallbackMap.Remove(stack->Members().Count.Get());
  int64_t* total = m_ResourceTidCountMap.Find(stack->Tid());
  if (!total) return;
  const int64_t oldTotal = *total;
  int64_t newTotal = oldTotal - stack->Count();
  // A total below 1 is removed and reported as 0, never as a negative number.
  if (newTotal < 1) {
    m_ResourceTidCountMap.Remove(stack->Tid());
    newTotal = 0;
  } else {
    *total = newTotal;
  }
  OnResourceCountChangedForTid({stack->Tid(), oldTotal, newTotal});
}

void PlayerResource::OnUnlockedList(Ptr<List<Int64>> list) {
  m_UnlockedResources = list;
  // Entries already in the list are announced too, so a listener to OnUnlockResTidAdd hears of
  // each unlocked resource, old or new.
  for (const Ref<Int64>& tid : list) OnUnlockResTidAdd(ValueOf(tid));
  s_UnlockAdded = list->OnGenericItemAdd.Subscribe(
      [](Ptr<Object>, const int32_t&, const Ref<Int64>& tid) { OnUnlockResTidAdd(ValueOf(tid)); });
}

void PlayerResource::Release() {
  s_UnlockedWait.Stop();
  s_StackAdded = {};
  s_StackRemoved = {};
  m_ResourceTidCountMap.Clear();
  m_ResourceCountChangeCallbackMap.Clear();
  s_UnlockAdded = {};
  m_UnlockedResources = nullptr;
}

// The chains come from the tables, which a fresh start may load anew.
ON_FRESH_START(ResourceStar) { ResourceStar::Forget(); }

void ResourceStar::Forget() {
  // Takes the same lock as the lookup, which may be running on another thread.
  const std::lock_guard lock(s_Mutex);
  m_BaseStarResMap.clear();
}

bool ResourceStar::TryGetBaseStarResTid(Tid resTid, Tid& baseResTid) {
  baseResTid = 0;
  const std::lock_guard lock(s_Mutex);
  if (const auto cached = m_BaseStarResMap.find(resTid); cached != m_BaseStarResMap.end()) {
    baseResTid = cached->second;
    return true;
  }
  auto row = ResourceStarInfoTable::Get(resTid);
  // A miss is not cached, so the table is asked again next time.
  if (!row) return false;
  Tid base = resTid;
  // Ends the walk if the rows form a loop, which would otherwise never finish while the lock is
  // held.
  std::unordered_set<Tid> seen;
  while (row) {
    const Tid previous = row->previous_star_res;
    // The walk stops at a row without a previous star. If 30 points to 20 and 20 to 10, whose
    // previous is 0, the base of 30 is 10. A resource that has a row but no previous star is its
    // own base.
    if (previous == 0 || !seen.insert(previous).second) break;
    base = previous;
    row = ResourceStarInfoTable::Get(previous);
  }
  // Only the tid that was asked for is cached, not the ones passed on the way.
  m_BaseStarResMap[resTid] = base;
  baseResTid = base;
  return true;
}

void Skin::FollowContainer(Ptr<List<Resource>> stacks) {
  s_SkinAdded = stacks->OnGenericItemAdd.Subscribe([](Ptr<Object>, const int32_t&, const Ref<Resource>& stack) {
    // A further stack of a skin already owned, such as a default one, raises no event.
    if (stack && m_OwnedSkinTidList.Add(stack->Tid())) OnSkinAdded(stack->Tid());
  });
}

void Skin::Derive() {
  // Default skins are owned without any stack in the container.
  for (const SkinStoreTable& row : SkinStoreTable::Get()) {
    if (row.is_default_unlock) m_OwnedSkinTidList.Add(row.tid);
  }
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  if (const Ref<ResourceContainer> skins = resources->GetResourceContainer(ResourceContainerCode::SKIN)) {
    for (const Ref<Resource>& stack : skins->Resources()) m_OwnedSkinTidList.Add(stack->Tid());
    return FollowContainer(skins->Resources());
  }
  // Without a skin container yet, the list of containers is watched until one appears.
  s_ContainerAdded = resources->GetAllResourceContainers()->OnGenericItemAdd.Subscribe(
      [](Ptr<Object>, const Tid& containerTid, const Ref<ResourceContainer>& container) {
        if (containerTid != ResourceContainerCode::SKIN || !container) return;
        s_ContainerAdded = {};
        FollowContainer(container->Resources());
      });
}

void Skin::Release() {
  s_ContainerAdded = {};
  s_SkinAdded = {};
  m_OwnedSkinTidList.Clear();
}

// Release must name the same function for the handler to be removed.
void Cultivation::Derive() { TaskHandleAutoComplete::ResourceAddEvent.AddUnique(&OnResourceAdd); }

void Cultivation::Release() { TaskHandleAutoComplete::ResourceAddEvent.Remove(&OnResourceAdd); }

void Cultivation::OnResourceAdd(Tid containerTid, Ptr<Resource> stack) {
  if (containerTid != ResourceContainerCode::CULTIVATE || !stack) return;
  const auto row = ResourceTable::Get(stack->Tid());
  // A resource can have several types; it is enough that the gear type is one of them.
  if (row && row->type.IndexOf(ResourceTypeCode::CULTIVATE_GEAR) >= 0) OnNewGearGet(stack);
}

}  // namespace project

/*
 * Keeps the latest server durability of resources and the amounts that local uses have pending
 * against them, and shows the difference in the resource's extra data. The maps are guarded by
 * m_Mutex, while the resources are written in tasks handed to ThreadManager. A server value goes
 * both to the cache and to a write task; OnResourceAdd replays the cached value on a resource that
 * turns up later. A separate count of uses in flight is reported through OnPreSubChange.
 */
#include "project/fight/persistence/fight_persistence_data_manager.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "rules/network/commands.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

constexpr char kDurabilityTag[] = "FightPersistenceDataManager.SetResourceDurability";
constexpr char kRefreshTag[] = "FightPersistenceDataManager.RefreshLoadedScenes";
constexpr int64_t kDurability = tarnwick::table::ResourcePropertyCode::DURABILITY;

}  // namespace

// Drops the cached server values but leaves the pending amounts, so the writes queued from here
// still subtract them. The lock ends before SetResourceDurability, which takes m_Mutex itself.
void FightPersistenceDataManager::Login(const pb::scene_login& scene) {
  {
    std::lock_guard lock(m_Mutex);
    m_ScenesResourceDurabilityMap = {};
  }
  SetResourceDurability(std::map<Uid, int64_t>(scene.resource_durability().begin(), scene.resource_durability().end()));
  // A login in place, after a cut, finds the scenes still cached: what the server changed while the pushes were cut
  // off, such as the drop of a flow whose answer the cut took, shows once they are fetched again.
  ThreadManager::Instance()->DoInMainThread(this, [this] { RefreshLoadedScenes(); }, kRefreshTag);
}

// Takes m_Mutex, so the write tasks call it without holding the lock. A resource with nothing
// pending gives 0.
int64_t FightPersistenceDataManager::GetPreDurability(Uid resourceUid) const {
  std::lock_guard lock(m_Mutex);
  return m_ScenesResourcePreDurabilityMap.GetOr(resourceUid, 0);
}

// The resource is looked up when the task runs, and a missing one is skipped. An empty result from
// base leaves the shown value as it is.
void FightPersistenceDataManager::QueueDurabilityWrite(Uid resourceUid,
                                                       std::function<std::optional<int64_t>(Ptr<Resource>)> base) {
  ThreadManager::Instance()->Do(
      this,
      [this, resourceUid, base = std::move(base)] {
        const Ptr<ResourceManager> inventory = ResourceManager::Instance();
        const Ref<Resource> resource = inventory ? inventory->GetResource(resourceUid) : nullptr;
        if (!resource) return;
        if (const std::optional<int64_t> value = base(resource)) {
          // The pending amount is read at write time, so a use taken after queueing still counts:
          // a base of 50 with 8 pending shows 42.
          resource->SetExtra(kDurability, Int64::New(*value - GetPreDurability(resourceUid)));
        }
      },
      kDurabilityTag);
}

// Merges into the cache: uids absent from durabilityMap keep their cached value and their extra.
// The callback runs inside the task once the writes are done, and also when there is no inventory.
void FightPersistenceDataManager::SetResourceDurability(const std::map<Uid, int64_t>& durabilityMap, Action callback) {
  ThreadManager::Instance()->Do(
      this,
      [this, durabilityMap, callback] {
        const Ptr<ResourceManager> inventory = ResourceManager::Instance();
        if (inventory) {
          for (const auto& [containerTid, container] : inventory->GetAllResourceContainers()) {
            for (const Ref<Resource>& resource : container->Resources()) {
              const auto found = durabilityMap.find(resource->Uid());
              if (found == durabilityMap.end()) continue;
              resource->SetExtra(kDurability, Int64::New(found->second - GetPreDurability(resource->Uid())));
            }
          }
        }
        if (callback) callback();
      },
      kDurabilityTag);
  std::lock_guard lock(m_Mutex);
  for (const auto& [uid, durability] : durabilityMap) m_ScenesResourceDurabilityMap.Set(uid, durability);
}

// A value below 1 is reported through OnDurabilityZero first, with the lock not yet taken, and is
// then written and cached like any other.
void FightPersistenceDataManager::SetResourceDurability(Uid resourceUid, int64_t durability) {
  if (durability < 1) OnDurabilityZero(resourceUid);
  QueueDurabilityWrite(resourceUid, [durability](Ptr<Resource>) { return std::optional(durability); });
  std::lock_guard lock(m_Mutex);
  m_ScenesResourceDurabilityMap.Set(resourceUid, durability);
}

// Covers a durability that came before its resource: the cached value is copied out under the lock
// and written by a task. A uid with no cached value keeps the extra it came with.
void FightPersistenceDataManager::OnResourceAdd(Tid containerTid, Ptr<Resource> resource) {
  if (!resource) return;
  std::optional<int64_t> durability;
  {
    std::lock_guard lock(m_Mutex);
    if (const int64_t* known = m_ScenesResourceDurabilityMap.Find(resource->Uid())) durability = *known;
  }
  if (!durability) return;
  const Ref<Resource> added = resource;
  ThreadManager::Instance()->Do(
      this,
      [this, added, value = *durability] {
        added->SetExtra(kDurability, Int64::New(value - GetPreDurability(added->Uid())));
      },
      "FightPersistenceDataManager.OnResourceAdd");
}

namespace {

// Empty when the extra does not yield an Int64, which keeps a missing value distinct from a shown
// 0.
std::optional<int64_t> ShownDurability(Ptr<Resource> resource) {
  const Ref<Int64> shown = Cast<Int64>(resource->GetExtra(kDurability));
  return shown ? std::optional(shown->Value()) : std::nullopt;
}

}  // namespace

// What is pending is subtracted once, when it is taken: the write takes off this use's amount only, and a
// cancellation gives nothing back, since the server's value arrives with SetResourceDurability.

void FightPersistenceDataManager::PreSubDurability(Uid resourceUid, int64_t durability) {
  {
    std::lock_guard lock(m_Mutex);
    m_ScenesResourcePreDurabilityMap[resourceUid] += durability;
  }
  ThreadManager::Instance()->Do(
      this,
      [resourceUid, durability] {
        const Ptr<ResourceManager> inventory = ResourceManager::Instance();
        const Ref<Resource> resource = inventory ? inventory->GetResource(resourceUid) : nullptr;
        if (!resource) return;
        // Starts from the shown value, which already has the earlier uses taken off. With 50 from
        // the server and 8 pending the extra is 42; a further use of 3 makes it 39 and the pending
        // total 11. Subtracting the total here would count the 8 twice.
        if (const auto shown = ShownDurability(resource))
          resource->SetExtra(kDurability, Int64::New(*shown - durability));
      },
      kDurabilityTag);
}

void FightPersistenceDataManager::CancelPreSubDurability(Uid resourceUid, int64_t durability) {
  std::lock_guard lock(m_Mutex);
  int64_t* pending = m_ScenesResourcePreDurabilityMap.Find(resourceUid);
  if (!pending) return;
  // Keeps the stored amount above zero: cancelling 3 of 8 leaves 5, while cancelling 8 or more
  // removes the entry, and GetPreDurability then gives 0.
  if (durability < *pending) {
    *pending -= durability;
  } else {
    m_ScenesResourcePreDurabilityMap.Remove(resourceUid);
  }
}

// The new count is copied out under the lock, and OnPreSubChange is called after the lock is
// released.
void FightPersistenceDataManager::PreSub(Uid resourceUid) {
  int64_t count = 0;
  {
    std::lock_guard lock(m_Mutex);
    count = ++m_ScenesResourcePreSubMap[resourceUid];
  }
  OnPreSubChange(resourceUid, count);
}

void FightPersistenceDataManager::CancelPreSub(Uid resourceUid) {
  int64_t count = 0;
  {
    std::lock_guard lock(m_Mutex);
    int64_t* inFlight = m_ScenesResourcePreSubMap.Find(resourceUid);
    // With no use in flight there is nothing to undo, and OnPreSubChange is not called.
    if (!inFlight) return;
    // The last use removes the entry and reports 0 through the initial value of count; from 3 in
    // flight, 2 is stored and reported.
    if (*inFlight < 2) {
      m_ScenesResourcePreSubMap.Remove(resourceUid);
    } else {
      count = --*inFlight;
    }
  }
  OnPreSubChange(resourceUid, count);
}

int64_t FightPersistenceDataManager::GetPreSub(Uid resourceUid) const {
  std::lock_guard lock(m_Mutex);
  return m_ScenesResourcePreSubMap.GetOr(resourceUid, 0);
}

}  // namespace project

// The inventory's state: containers, lookups and new stacks.
#include "orvanta/resource/resource_manager.h"

#include "orvanta/resource/resource_utility.h"

namespace orvanta {

DESCRIBE(ResourceManager, "Orvanta.Resource");

namespace {

std::mutex s_ResourceActionMutex;
// Guarded by the mutex above. It is not destroyed at exit, so a thread that is still running then
// can read it.
[[clang::no_destroy]] std::shared_ptr<IResourceExternalAction> s_ResourceAction;

// Gives 0 both without rules and for an unknown resource; Create and Add make nothing in either
// case.
int64_t StackLimitOf(Tid resourceTid) {
  const auto rules = ResourceManager::ExternalAction();
  return rules ? rules->GetResourceMaxSuperposition(resourceTid) : 0;
}

int64_t CountOrZero(Ptr<const Resource> stack) { return stack ? stack->Count() : 0; }

/// Saturated.
int64_t CountOf(const ResourceArray& stacks, bool positiveOnly) {
  int64_t total = 0;
  for (const Ref<Resource>& stack : stacks) {
    // Counts of 5, -2 and 3 give 6, or 8 with positiveOnly.
    total = SaturatingAdd(total, positiveOnly ? std::max<int64_t>(stack->Count(), 0) : stack->Count());
  }
  return total;
}

}  // namespace

std::shared_ptr<IResourceExternalAction> ResourceManager::ExternalAction() {
  // The copy is made under the lock and shares ownership, so a caller's rules stay alive even if
  // others are installed meanwhile. Hold one copy for a series of questions that must agree.
  std::lock_guard lock(s_ResourceActionMutex);
  return s_ResourceAction;
}

void ResourceManager::SetExternalAction(std::shared_ptr<IResourceExternalAction> action) {
  std::lock_guard lock(s_ResourceActionMutex);
  // The previous rules end up in the parameter, which outlives the lock. If this was their last
  // owner, their destructor runs with the mutex free and may call ExternalAction itself.
  s_ResourceAction.swap(action);
}

// Containers.

Ref<ResourceContainer> ResourceManager::GetResourceContainer(Tid containerTid) const {
  return m_ResourceContainerMap->GetItem(containerTid);
}

Ref<ResourceContainer> FindResourceContainer(Tid containerTid) {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  return resources ? resources->GetResourceContainer(containerTid) : nullptr;
}

Tid HomeContainerOf(Tid resourceTid) {
  const auto rules = ResourceManager::ExternalAction();
  return rules ? rules->GetResourceContainer(resourceTid) : 0;
}

bool IsCurrencyContainer(Tid containerTid) {
  const auto rules = ResourceManager::ExternalAction();
  return rules && rules->IsCurrencyContainer(containerTid);
}

bool IsCurrency(Tid resourceTid) {
  const auto rules = ResourceManager::ExternalAction();
  return rules && rules->IsCurrency(resourceTid);
}

bool ResourceManager::UnlockContainer(Tid containerTid, int64_t capacity, bool ignoreUnlocked) {
  // An existing container keeps its capacity and contents; the capacity argument counts only for a
  // new one.
  if (m_ResourceContainerMap->ContainsKey(containerTid)) return ignoreUnlocked;
  m_ResourceContainerMap->SetItem(containerTid, ResourceContainer::New(capacity));
  return true;
}

bool ResourceManager::UnlockCurrencyContainer(Tid containerTid, int64_t capacity, bool ignoreUnlocked) {
  if (m_CurrencyContainerMap->ContainsKey(containerTid)) return ignoreUnlocked;
  m_CurrencyContainerMap->SetItem(containerTid, ResourceCurrencyContainer::New(capacity, 0));
  return true;
}

bool ResourceManager::SetContainerCapacity(Tid containerTid, int64_t capacity, bool ignoreNotUnlock) {
  const Ref<ResourceContainer> container = GetResourceContainer(containerTid);
  if (!container) return ignoreNotUnlock;
  container->SetCapacity(capacity);
  return true;
}

bool ResourceManager::SetCurrencyContainerCapacity(Tid containerTid, int64_t capacity, bool ignoreNotUnlock) {
  const Ref<ResourceCurrencyContainer> container = m_CurrencyContainerMap->GetItem(containerTid);
  if (!container) return ignoreNotUnlock;
  // Unlike the stacks of a resource container, an amount above the new capacity is cut, and
  // raising the capacity again does not bring it back.
  container->SetCapacity(capacity);
  return true;
}

// The rules decide which map is searched, so without them even a currency container's tid is
// looked up among the resource containers. The 0 for a missing container is a detached object:
// writing to it changes no container, and it does not follow one that is unlocked later.
Ref<Int64> ResourceManager::GetCapacity(Tid containerTid) const {
  if (IsCurrencyContainer(containerTid)) {
    const Ref<ResourceCurrencyContainer> container = m_CurrencyContainerMap->GetItem(containerTid);
    return container ? container->Members().Capacity : Int64::New();
  }
  const Ref<ResourceContainer> container = GetResourceContainer(containerTid);
  return container ? container->Members().Capacity : Int64::New();
}

int64_t ResourceManager::GetCapacityFree(Tid containerTid) const {
  if (IsCurrencyContainer(containerTid)) return GetCapacity(containerTid)->Value() - ValueOf(GetCurrency(containerTid));
  const Ref<ResourceContainer> container = GetResourceContainer(containerTid);
  // Each stack takes a whole place however little it holds. The result is negative after the
  // capacity was lowered below the stacks present: capacity 5 with 8 stacks gives -3.
  return container ? container->Capacity() - container->Resources()->Count() : 0;
}

// Lookups.

bool ResourceManager::Exist(Tid resourceTid) { return StackLimitOf(resourceTid) != 0; }

Ref<Int64> ResourceManager::GetCurrency(Tid containerType) const {
  const Ref<ResourceCurrencyContainer> container = m_CurrencyContainerMap->GetItem(containerType);
  return container ? container->Members().Value : nullptr;
}

Ref<Int64> ResourceManager::GetCurrencyByTid(Tid resourceTid) const {
  const Tid home = HomeContainerOf(resourceTid);
  // None also when the currency's container is not unlocked yet; HasResource and
  // GetResourceCountByTid then go on to look for stacks.
  return IsCurrencyContainer(home) ? GetCurrency(home) : nullptr;
}

bool ResourceManager::HasResource(Tid resourceTid) const {
  return GetCurrencyByTid(resourceTid) || GetResourceByTid(resourceTid);
}

bool ResourceManager::HasResource(std::span<const Tid> resourceTids) const {
  // True for an empty list. A tid named twice asks for no second stack.
  return std::ranges::all_of(resourceTids, [this](Tid tid) { return HasResource(tid); });
}

Ref<Resource> ResourceManager::GetResourceByTid(Tid resourceTid, Tid containerTid) const {
  return ResourceUtility::GetResourceByTid(GetResourcesByTid(resourceTid, containerTid), resourceTid);
}

ResourceArray ResourceManager::GetResourcesByTid(Tid resourceTid, Tid containerTid) const {
  const bool atHome = containerTid < 0;
  const Ref<ResourceContainer> container = GetResourceContainer(atHome ? HomeContainerOf(resourceTid) : containerTid);
  if (!container) return {};
  return atHome ? container->SelectsByTid(resourceTid).ToArray()
                : ResourceUtility::GetResourcesByTid(container->Resources(), resourceTid);
}

int64_t ResourceManager::GetResourceCountByTid(Tid resourceTid, Tid containerTid) const {
  // An unlocked currency answers here whatever containerTid says, as its amount lives in one
  // place.
  if (const Ref<Int64> amount = GetCurrencyByTid(resourceTid)) return amount->Value();
  return CountOf(GetResourcesByTid(resourceTid, containerTid), false);
}

int64_t ResourceManager::GetResourceCountInContainers(std::span<const Tid> containerTids, Tid resourceTid,
                                                      bool positiveOnly) const {
  // Goes straight to the stacks and never asks for a currency's amount. A container named twice is
  // counted twice.
  int64_t total = 0;
  for (const Tid containerTid : containerTids) {
    // A negative tid would be the home container: it names none.
    if (containerTid < 0) continue;
    total = SaturatingAdd(total, CountOf(GetResourcesByTid(resourceTid, containerTid), positiveOnly));
  }
  return total;
}

ResourceArray ResourceManager::GetResourcesByType(Tid resourceType, Tid containerTid) const {
  const auto rules = ExternalAction();
  const Ref<ResourceContainer> container = GetResourceContainer(containerTid);
  if (!rules || !container) return {};
  // A copy of the list, so the filtering below leaves the container untouched. A negative
  // containerTid has no special meaning here.
  ResourceArray stacks = container->Resources()->Value();
  std::erase_if(stacks, [&](const Ref<Resource>& stack) { return !rules->IsResourceType(stack->Tid(), resourceType); });
  return stacks;
}

Ref<Resource> ResourceManager::GetResource(Uid resourceUid) const {
  return ResourceUtility::GetResource(m_ResourceContainerMap, resourceUid);
}

Ref<Resource> ResourceManager::GetResource(Tid resourceTid, Uid resourceUid) const {
  return ResourceUtility::GetResource(m_ResourceContainerMap, resourceTid, resourceUid);
}

Ref<Resource> ResourceManager::GetResourceFromContainer(Uid resourceUid, Tid containerTid) const {
  if (containerTid < 1) return GetResource(resourceUid);
  const auto rules = ExternalAction();
  std::vector<Tid> searched = rules ? rules->GetContainerChildrenType(containerTid) : std::vector<Tid>();
  // The container itself goes before its children, and the first match wins: 3 with children 8 and
  // 9 is searched as 3, 8, 9. Children of children are not followed, and without rules only the
  // container itself is searched.
  searched.insert(searched.begin(), containerTid);
  for (const Tid tid : searched) {
    const Ref<ResourceContainer> container = GetResourceContainer(tid);
    if (Ref<Resource> stack = container ? container->SelectByUid(resourceUid) : nullptr) return stack;
  }
  return nullptr;
}

int64_t ResourceManager::GetResourceCount(Uid resourceUid) const { return CountOrZero(GetResource(resourceUid)); }

int64_t ResourceManager::GetResourceCount(Tid resourceTid, Uid resourceUid) const {
  return CountOrZero(GetResource(resourceTid, resourceUid));
}

// New stacks.

ResourceArray ResourceManager::Create(Tid resourceTid, int64_t count) {
  // Comes before the check of the tid, so a count of 0 gives an empty array even for tid 0.
  if (count <= 0) return {};
  if (resourceTid == 0) throw Error("资源编号不允许为0");
  const int64_t limit = StackLimitOf(resourceTid);
  if (limit <= 0) return {};
  // Before the loop: a count near the largest number would make stacks for days.
  RequireMakeable(resourceTid, count);

  ResourceArray stacks;
  // With a limit of 99, a count of 250 makes stacks of 99, 99 and 52. The step subtracts the same
  // minimum that the body has just used.
  for (int64_t left = count; left > 0; left -= std::min(left, limit)) {
    const Ref<Resource> stack = Resource::New(GenerateUid(), resourceTid, std::min(left, limit));
    // Asked for anew per stack: the values are object references, and one shared set would tie the
    // extras of all these stacks together.
    for (const auto& [id, value] : ExternalAction()->GetResourceExtraDefault(resourceTid)) stack->SetExtra(id, value);
    stacks.push_back(stack);
  }
  return stacks;
}

void ResourceManager::RequireMakeable(Tid resourceTid, int64_t count) {
  const int64_t limit = StackLimitOf(resourceTid);
  if (count <= 0 || limit <= 0) return;
  // Rounds up without adding limit to count, which could overflow: 250 by 99 is 2 and a remainder,
  // so 3 stacks. With that limit, 6488064 is the largest count that passes.
  if (const int64_t stacks = count / limit + (count % limit != 0); stacks > kMostStacksMade) {
    throw Error(Format("{0} of resource {1} would make {2} stacks of {3}, and no container holds more than {4}", count,
                       resourceTid, stacks, limit, kMostStacksMade));
  }
}

ResourceArray ResourceManager::CreateAll(const CountMap& counts) {
  ResourceArray stacks;
  // If one tid throws, the stacks made for earlier tids are dropped with the array; no container
  // has been touched.
  for (const auto& [tid, count] : counts) std::ranges::move(Create(tid, count), std::back_inserter(stacks));
  return stacks;
}

ResourceArray ResourceManager::Add(Ptr<Resource> resource, int64_t count) {
  const int64_t limit = StackLimitOf(resource->Tid());
  if (limit <= 0) return {};
  // A count that a sync made anything at all neither wraps round nor makes stacks without end.
  const int64_t added = std::min(count, SaturatingSubtract(limit, resource->Count()));
  resource->SetCount(SaturatingAdd(resource->Count(), added));
  return Create(resource->Tid(), SaturatingSubtract(count, added));
}

void ResourceManager::ReserveUid(Uid resourceUid) {
  if (resourceUid <= kLocalUidCeiling / 2) return;  // somebody else's
  // Local uids count down, so one at or above the last handed out cannot come up again and needs
  // nothing. A lower one becomes the new last, and the next local uid is one below it. A failed
  // exchange reloads `last`, so the loop ends once another thread has gone as low. A source set by
  // SetUidSource does not look at this counter.
  Uid last = m_MinUid;
  while (resourceUid < last && !m_MinUid.compare_exchange_weak(last, resourceUid)) continue;
}

}  // namespace orvanta

/*
 * Does the arithmetic on stacks and currency amounts: finding, adding, merging, taking and
 * deleting. It works in place on the maps and lists it is given, and asks the installed rules for
 * stack limits, target containers and which tids are currencies. Adding fills existing stacks
 * through TopUp before a new one is placed; taking by tid goes through SubtractFrom, container by
 * container. A shortfall shows as false or an empty optional and earlier steps stay done, so a
 * caller that wants all or nothing needs a transaction around the calls.
 */
#include "orvanta/resource/resource_utility.h"

#include "orvanta/resource/resource_manager.h"

namespace orvanta {
namespace {

/// The installed rules, which the arithmetic cannot do without.
std::shared_ptr<const IResourceExternalAction> Rules() {
  auto rules = ResourceManager::ExternalAction();
  if (!rules) ThrowAbsent(typeid(IResourceExternalAction));
  return rules;
}

Tid TargetContainer(Tid containerTid, Tid resourceTid) {
  // A container tid of zero or below leaves the choice to the rules, which go by the resource.
  return containerTid > 0 ? containerTid : Rules()->GetResourceContainer(resourceTid);
}

/// The target container and then its children, as far as they exist.
std::vector<Ref<ResourceContainer>> SearchList(const ResourceContainerMap& containerMap, Tid containerTid,
                                               Tid resourceTid) {
  const Tid target = TargetContainer(containerTid, resourceTid);
  // The target stands first because SubtractFrom works through the list in order and so uses it up
  // before its children.
  std::vector<Ref<ResourceContainer>> containers{containerMap.GetItem(target)};
  for (const Tid child : Rules()->GetContainerChildrenType(target)) containers.push_back(containerMap.GetItem(child));
  std::erase_if(containers, [](const Ref<ResourceContainer>& container) { return !container; });
  return containers;
}

void AppendStacks(ResourceArray& stacks, const ResourceArray& more) {
  stacks.insert(stacks.end(), more.begin(), more.end());
}

/// What a container resource carries, as its two extras have it.
class HeldUnits {
 public:
  // Holds no numbers of its own: reads and writes go straight to the holder's extras.
  explicit HeldUnits(Ptr<Resource> holder) : m_Holder(holder) {}

  Tid HeldTid() const { return Read(Rules()->GetExtraTidByContainerResourceTid()); }
  int64_t Count() const { return Read(Rules()->GetExtraTidByContainerResourceCount()); }
  void SetHeldTid(Tid tid) { m_Holder->SetExtra(Rules()->GetExtraTidByContainerResourceTid(), tid); }
  void SetCount(int64_t count) { m_Holder->SetExtra(Rules()->GetExtraTidByContainerResourceCount(), count); }

 private:
  int64_t Read(int64_t extraId) const { return ValueOf(Cast<Int64>(m_Holder->GetExtra(extraId))); }

  Weak<Resource> m_Holder;
};

/// What finds no room is spilt.
void PourIntoHolders(const ResourceContainer& container, Tid resourceTid, int64_t count) {
  for (const Ref<Resource>& holder : container.Resources()) {
    if (!Rules()->CanHold(holder->Tid(), resourceTid)) continue;
    HeldUnits held(holder);
    // Only a holder with at least one unit is bound to its tid. An emptied one may still name its
    // old tid and is free to take another.
    if (held.Count() >= 1 && held.HeldTid() != resourceTid) continue;
    const int64_t total = SaturatingAdd(held.Count(), count);
    // With a capacity of 100, 70 held and 50 poured in, the total is 120: 100 stay here and 20 go
    // on to the next holder.
    const int64_t kept = std::min(total, Rules()->GetContainerCapacity(holder->Tid()));
    held.SetHeldTid(resourceTid);
    held.SetCount(kept);
    count = total - kept;
    if (count == 0) return;
  }
}

/// Returns how much is still wanted.
int64_t DrawFromHolders(const ResourceContainer& container, Tid resourceTid, int64_t amount) {
  for (const Ref<Resource>& holder : container.Resources()) {
    if (!Rules()->IsContainer(holder->Tid())) continue;
    HeldUnits held(holder);
    if (held.HeldTid() != resourceTid) continue;
    const int64_t drawn = std::min(held.Count(), amount);
    // The held tid stays as it is even when the count reaches 0. If 50 are wanted from holders
    // with 30 and 40, the first ends at 0 and the second at 20.
    held.SetCount(held.Count() - drawn);
    amount -= drawn;
    if (amount == 0) break;
  }
  return amount;
}

/// Tops up the stacks of the added one's tid. Says whether it must become a stack of its own, and gives it its count.
bool TopUp(Ptr<const List<Resource>> stacks, Resource& added) {
  const int64_t limit = Rules()->GetResourceMaxSuperposition(added.Tid());
  int64_t left = added.Count();
  // With a limit of 1 or less nothing can be topped up, so the loop is skipped and the added stack
  // stands alone.
  while (limit > 1) {
    // Everything went into other stacks. The added one keeps the count it came with, because only
    // the last lines write to it.
    if (left < 1) return false;
    const Ref<Resource> stack = ResourceUtility::GetResourceByTid(stacks, added.Tid());
    // The lookup returns the smallest stack of the tid, so if that one is full, all of them are.
    if (!stack || stack->Count() >= limit) break;
    // With a limit of 99, a stack of 95 and 10 added, the stack becomes 99 and 6 are left for the
    // next round.
    const int64_t filled = std::min(SaturatingAdd(stack->Count(), left), limit);
    left -= filled - stack->Count();
    stack->SetCount(filled);
  }
  added.SetCount(std::min(left, limit));
  return true;
}

/// Takes `amount` from a stack that has more, and returns that part as new stacks.
ResourceArray SplitOff(Resource& stack, int64_t amount) {
  // The rest stays in the original stack under its uid; the part taken becomes new stacks made by
  // the manager.
  stack.SetCount(SaturatingSubtract(stack.Count(), amount));
  return ResourceManager::Instance()->Create(stack.Tid(), amount);
}

bool SubtractFrom(const std::vector<Ref<ResourceContainer>>& containers, Tid resourceTid, int64_t amount,
                  ResourceArray& taken) {
  for (const Ref<ResourceContainer>& container : containers) {
    // Holders are drawn on first, and loose stacks cover what is still wanted. Units drawn from
    // holders are not listed in `taken`.
    if (Rules()->RequireContainerHold(resourceTid)) amount = DrawFromHolders(*container, resourceTid, amount);
    while (amount > 0) {
      const Ref<Resource> stack = container->SelectByTid(resourceTid);
      if (!stack) break;
      const int64_t part = std::min(stack->Count(), amount);
      // To take 7 when a stack of 5 comes up before one of 10, the 5 is removed whole and 2 are
      // split off the 10. Each round either removes a stack or ends the loop.
      if (part < stack->Count()) {
        AppendStacks(taken, SplitOff(*stack, part));
      } else {
        taken.push_back(container->DeleteByUid(stack->Uid()));
      }
      amount -= part;
    }
    if (amount == 0) return true;
  }
  return false;
}

/// Moves each stack's count into the next stack of its tid. `remove` gets the emptied positions, last first.
void MergeByTid(const ResourceArray& stacks, bool recycle, const std::function<void(int index)>& remove) {
  std::unordered_map<Tid, Ptr<Resource>> survivors;
  for (int index = static_cast<int>(stacks.size()) - 1; index >= 0; --index) {
    const Ref<Resource>& stack = stacks[index];
    // Going from the back, the first stack met of a tid is its last in the list, and that one
    // survives. Counts of 3, 4 and 5 end as 12 in the last stack.
    const auto [entry, isLast] = survivors.try_emplace(stack->Tid(), stack);
    if (isLast) continue;
    entry->second->SetCount(SaturatingAdd(entry->second->Count(), stack->Count()));
    // Since positions are removed from the back, the smaller ones still to come stay valid.
    remove(index);
    if (recycle) stack->Recycle();
  }
}

}  // namespace

// Finding.

Ref<Resource> ResourceUtility::GetResource(Ptr<const ResourceContainerMap> containerMap, Uid resourceUid) {
  for (const auto& [containerTid, container] : containerMap) {
    if (Ref<Resource> stack = container->SelectByUid(resourceUid)) return stack;
  }
  return nullptr;
}

Ref<Resource> ResourceUtility::GetResource(Ptr<const ResourceContainerMap> containerMap, Tid resourceTid,
                                           Uid resourceUid) {
  const Ref<ResourceContainer> home = containerMap->GetItem(HomeContainerOf(resourceTid));
  const Ref<Resource> stack = home ? home->SelectByUid(resourceUid) : nullptr;
  // The home container is only a shortcut. A stack kept elsewhere is still found by searching all
  // containers, and its tid is not compared.
  return stack ? stack : GetResource(containerMap, resourceUid);
}

Ref<Resource> ResourceUtility::GetResourceByTid(const ResourceArray& resources, Tid resourceTid) {
  Ptr<Resource> least;
  for (const Ref<Resource>& stack : resources) {
    if (stack->Tid() != resourceTid) continue;
    // The smallest count wins, and among equals the greater uid: of 5 with uid 10, 5 with uid 12
    // and 8, the stack with uid 12 is chosen. The loop in TopUp relies on getting the smallest.
    if (!least || stack->Count() < least->Count() || (stack->Count() == least->Count() && stack->Uid() > least->Uid()))
      least = stack;
  }
  return least;
}

Ref<Resource> ResourceUtility::GetResourceByTid(Ptr<const List<Resource>> resources, Tid resourceTid) {
  // Filtering first also drops null entries, which the array overload would dereference.
  return resources ? GetResourceByTid(GetResourcesByTid(resources, resourceTid), resourceTid) : nullptr;
}

ResourceArray ResourceUtility::GetResourcesByTid(Ptr<const List<Resource>> resources, Tid resourceTid) {
  ResourceArray found;
  for (Ref<Resource> stack : resources) {
    if (stack && stack->Tid() == resourceTid) found.push_back(std::move(stack));
  }
  return found;
}

// Adding.

std::optional<ResourceArray> ResourceUtility::AddResource(Ptr<ResourceContainerMap> containerMap, Tid containerTid,
                                                          const ResourceArray& addList) {
  ResourceArray displaced;
  bool allFound = true;
  for (const Ref<Resource>& added : addList) {
    if (Rules()->IsCurrency(added->Tid())) continue;
    if (added->Uid() == 0 || added->Tid() == 0) {
      Log::Error("需要增加的资源Uid[{0}]或者Tid[{1}]为0！", added->Uid(), added->Tid());
      // Skipped without failing the call: the other stacks are still added and the result can be a
      // success.
      continue;
    }

    const Tid target = TargetContainer(containerTid, added->Tid());
    const Ref<ResourceContainer> container = containerMap->GetItem(target);
    if (!container) {
      Log::Error("添加资源时资源容器{0}不存在！", target);
      // The loop goes on, so every missing container is logged, but the result will be nothing
      // even if other stacks found their place.
      allFound = false;
    } else if (Rules()->RequireContainerHold(added->Tid())) {
      // Only the units go into the holders' extras; the added stack itself does not enter the
      // container.
      PourIntoHolders(*container, added->Tid(), added->Count());
    } else if (const Ref<List<Resource>>& stacks = container->Resources(); TopUp(stacks, *added)) {
      if (!container->AddResource(target, added)) return std::nullopt;
      // Room is judged after adding: with a capacity of 20 and 20 stacks held, the new one makes
      // 21 and is taken out again. What TopUp moved into other stacks stays there, so the
      // displaced stack stands only for the rest.
      if (stacks->Count() <= container->Capacity()) continue;
      container->DeleteByUid(added->Uid());
      displaced.push_back(added);
    }
  }
  return allFound ? std::optional(std::move(displaced)) : std::nullopt;
}

bool ResourceUtility::AddResource(Ptr<CurrencyContainerMap> containerMap, const ResourceArray& addList) {
  bool allFound = true;
  for (const Ref<Resource>& added : addList) {
    if (!Rules()->IsCurrency(added->Tid())) continue;
    // Currencies go where the rules say; a container chosen by the caller plays no part.
    const Tid target = Rules()->GetResourceContainer(added->Tid());
    if (const Ref<ResourceCurrencyContainer> container = containerMap->GetItem(target)) {
      container->SetValue(SaturatingAdd(container->Amount(), added->Count()));
    } else {
      Log::Error("添加资源时资源容器{0}不存在！", target);
      allFound = false;
    }
  }
  return allFound;
}

void ResourceUtility::AddResource(Ptr<List<Resource>> resourceList, const ResourceArray& addList) {
  for (const Ref<Resource>& added : addList) {
    // A bare list has no capacity, so whatever TopUp leaves over is appended without a check for
    // room.
    if (TopUp(resourceList, *added)) resourceList->AddItem(added);
  }
}

Ptr<List<Resource>> ResourceUtility::IgnoreSuperposition(Ptr<List<Resource>> resources, bool recycle) {
  MergeByTid(resources->Value(), recycle, [&](int index) { resources->DelItem(index); });
  return resources;
}

ResourceArray& ResourceUtility::IgnoreSuperposition(ResourceArray& resources, bool recycle) {
  // The merge walks a copy, because erasing from the array being walked would shift its stacks and
  // could release one before it is recycled.
  MergeByTid(ResourceArray(resources), recycle, [&](int index) { resources.erase(resources.begin() + index); });
  return resources;
}

// Taking away.

std::optional<ResourceArray> ResourceUtility::SubResourceByUid(Ptr<ResourceContainerMap> containerMap,
                                                               const CountMap& subUidMap) {
  ResourceArray taken;
  for (const auto& [uid, amount] : subUidMap) {
    const Ref<Resource> stack = GetResource(containerMap, uid);
    // The amount must come from this very stack; others of the same tid do not make up a
    // shortfall.
    if (!stack || stack->Count() < amount) return std::nullopt;
    // Taking 4 from a stack of 10 leaves 6 and returns new stacks for the 4. Taking all 10 removes
    // the stack and returns it under its own uid.
    AppendStacks(taken, stack->Count() > amount ? SplitOff(*stack, amount) : DeleteResourceByUid(containerMap, {uid}));
  }
  return taken;
}

std::optional<ResourceArray> ResourceUtility::SubResourceByTid(Ptr<ResourceContainerMap> containerMap, Tid containerTid,
                                                               const CountMap& subTidMap) {
  ResourceArray taken;
  for (const auto& [tid, amount] : subTidMap) {
    // An amount below 1 asks for nothing and cannot fail.
    if (amount < 1 || Rules()->IsCurrency(tid)) continue;
    if (!SubtractFrom(SearchList(*containerMap, containerTid, tid), tid, amount, taken)) return std::nullopt;
  }
  return taken;
}

bool ResourceUtility::SubResourceByTid(Ptr<CurrencyContainerMap> containerMap, const CountMap& subTidMap) {
  for (const auto& [tid, amount] : subTidMap) {
    if (!Rules()->IsCurrency(tid)) continue;
    const Ref<ResourceCurrencyContainer> container = containerMap->GetItem(Rules()->GetResourceContainer(tid));
    if (!container || container->Amount() < amount) return false;
    container->SetValue(SaturatingSubtract(container->Amount(), amount));
  }
  return true;
}

ResourceArray ResourceUtility::DeleteResourceByUid(Ptr<ResourceContainerMap> containerMap,
                                                   const std::vector<Uid>& delUidList) {
  ResourceArray removed;
  for (const Uid uid : delUidList) {
    for (const auto& [containerTid, container] : containerMap) {
      // A uid that is found nowhere is passed over, so callers tell a miss by the returned list.
      if (Ref<Resource> stack = container->DeleteByUid(uid)) removed.push_back(std::move(stack));
    }
  }
  return removed;
}

ResourceArray ResourceUtility::DeleteResourceByTid(Ptr<ResourceContainerMap> containerMap, Tid containerTid,
                                                   const std::vector<Tid>& delTidList) {
  ResourceArray removed;
  for (const Tid tid : delTidList) {
    if (Rules()->IsCurrency(tid)) continue;
    for (const Ref<ResourceContainer>& container : SearchList(*containerMap, containerTid, tid)) {
      // Every container on the search list is cleared of the tid, the children as well as the
      // target.
      AppendStacks(removed, container->DeleteByTid(tid));
    }
  }
  return removed;
}

bool ResourceUtility::ModifyResource(Ptr<ResourceContainerMap> containerMap, Tid containerTid,
                                     const ResourceArray& modifyList) {
  bool allFound = true;
  for (const Ref<Resource>& item : modifyList) {
    Ref<Resource> stack;
    for (const Ref<ResourceContainer>& container : SearchList(*containerMap, containerTid, item->Tid())) {
      // The first container that has the uid wins, so the target goes before its children.
      if (!stack) stack = container->SelectByUid(item->Uid());
    }
    if (stack) {
      // The held stack is assigned to, not replaced, so references to it still lead to the stack
      // in the container.
      stack->Assign(item);
    } else {
      // One missing stack makes the result false, but the remaining items are still applied.
      allFound = false;
    }
  }
  return allFound;
}

}  // namespace orvanta

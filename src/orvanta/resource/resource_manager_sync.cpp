// The inventory's exchange with the outside: login data, pushes and persistence.
#include "base/container/flat_table.h"
#include "orvanta/resource/resource_box.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"

namespace orvanta {
namespace {

/// The merge asks for the lines of a stack a few stacks ahead of the one that it handles, so that a bag too large for
/// the cache is fetched while it works. A stack's parts (count, extras) may lie elsewhere.
constexpr ptrdiff_t kStacksAhead = 4;
/// What a stack with a few extras takes, in cache lines.
constexpr int kStackLines = 20;
constexpr int kLineBytes = 64;

void FetchAhead(const Object* stack) {
  if (!stack) return;
  // A fetch never faults, wherever it points.
  const auto start = reinterpret_cast<uintptr_t>(stack);
  for (int line = 0; line < kStackLines; ++line)
    __builtin_prefetch(reinterpret_cast<const void*>(start + line * kLineBytes));
}

/// The arriving stacks by uid: an open table of positions that holds each uid beside its position, so that a lookup
/// reads one line of the table and no stack, and that is made and let go in one piece.
class StacksByUid {
  static constexpr ptrdiff_t kEmpty = -1;
  struct Place {
    Uid uid = 0;
    ptrdiff_t position = kEmpty;
    bool Free() const { return position == kEmpty; }
  };

  static auto Holding(Uid uid) {
    return [uid](const Place& place) { return place.uid == uid; };
  }

 public:
  /// Drops each stack whose uid an earlier one has.
  explicit StacksByUid(ResourceArray& stacks) : m_Places(stacks.size()) {
    for (size_t position = 0; position < stacks.size(); ++position) {
      const Uid uid = stacks[position]->Uid();
      Place& place = m_Places.Find(static_cast<size_t>(uid), Holding(uid));
      if (place.Free()) {
        place = {uid, static_cast<ptrdiff_t>(position)};
      } else {
        stacks[position] = nullptr;
      }
    }
  }

  /// The position of the stack with the uid, or -1.
  ptrdiff_t Find(Uid uid) const { return m_Places.Find(static_cast<size_t>(uid), Holding(uid)).position; }

 private:
  FlatTable<Place> m_Places;
};

/// Gives `held` the stacks of `login`, and keeps the objects of those that are in both. `login` is recycled: the
/// stacks that it brought are freed as they are merged.
void MergeLoginStacks(List<Resource>& held, List<Resource>& login) {
  ResourceArray arriving = login.Value();
  if (&held != &login) login.Recycle();
  const StacksByUid byUid(arriving);

  // Removed together: one at a time, each would move all later stacks down.
  std::vector<int> leaving;
  const auto items = held.Items();
  const auto count = std::ssize(*items);
  // A login lists the stacks in the order that the inventory holds them, as a rule, so the stack after the last match
  // is likely the next one.
  ptrdiff_t matched = -1;
  for (ptrdiff_t index = 0; index < count; ++index) {
    if (index + kStacksAhead < count) FetchAhead((*items)[index + kStacksAhead].element.Get());
    if (matched + kStacksAhead < std::ssize(arriving)) FetchAhead(arriving[matched + kStacksAhead].Get());
    auto* stack = static_cast<Resource*>((*items)[index].element.Get());
    // The one after the last match needs no lookup: the table has dropped every later stack of a uid.
    const bool isNext =
        matched + 1 < std::ssize(arriving) && arriving[matched + 1] && arriving[matched + 1]->Uid() == stack->Uid();
    const ptrdiff_t match = isNext ? matched + 1 : byUid.Find(stack->Uid());
    Ref<Resource>* arrived = match >= 0 ? &arriving[match] : nullptr;
    // Under another tid it is another stack: watchers file stacks by tid, and no rollback could restore one.
    if (arrived && *arrived && (*arrived)->Tid() == stack->Tid()) {
      matched = match;
      stack->Assign(std::exchange(*arrived, nullptr));
    } else {
      leaving.push_back(static_cast<int>(index));
    }
  }
  held.DelItems(std::move(leaving));
  std::erase_if(arriving, [](const Ref<Resource>& stack) { return !stack; });
  held.AddItems(arriving);
}

/// Calls `apply(containerTid, container, item)` for the items of each container that exists.
template <class Items, class Apply>
void ForEachPushed(const ResourceContainerMap& containers, const OrderedMap<Tid, Items>& pushed, Apply apply) {
  for (const auto& [containerTid, items] : pushed) {
    const Ref<ResourceContainer> container = containers.GetItem(containerTid);
    if (!container) continue;
    for (const auto& item : items) apply(containerTid, *container, item);
  }
}

}  // namespace

void ResourceManager::Initialize() {
  ResourceBox::InitializeHandler();
  const auto transactions = TransactionManager::Instance();
  transactions->Register(this, m_ResourceContainerMap);
  transactions->Register(this, m_CurrencyContainerMap);
  transactions->Register(this, m_UnlockResourceList);

  if (const auto action = ExternalAction()) {
    action->RegisterResourceChange({this, &Self::OnResourceChange});
    action->OnLogin({this, &Self::OnLogin});
  }
}

void ResourceManager::Shutdown() {
  m_ResourceContainerMap->SetValue(nullptr);
  m_CurrencyContainerMap->SetValue(nullptr);
  m_UnlockResourceList->SetValue(nullptr);
}

void ResourceManager::DataPersistent() {
  const auto action = ExternalAction();
  if (!action || TransactionManager::Instance()->Layer() > 1) return;
  action->DataPersistentWriteResource(*m_ResourceContainerMap);
  action->DataPersistentWriteCurrency(*m_CurrencyContainerMap);
  action->DataPersistentWriteUnlock(*m_UnlockResourceList);
}

// Login.

void ResourceManager::OnLogin(Ptr<ResourceContainerMap> resourceMap, Ptr<CurrencyContainerMap> resourceCurrencyMap,
                              Ptr<List<Int64>> unlockResources) {
  MergeContainers(resourceMap);
  m_CurrencyContainerMap->SetValue(resourceCurrencyMap);
  m_UnlockResourceList->SetValue(unlockResources);
  for (const Ptr<ICollection> given :
       std::array<Ptr<ICollection>, 3>{resourceMap, resourceCurrencyMap, unlockResources}) {
    if (given) given->Recycle();
  }

  m_MinUid = kLocalUidCeiling;
  for (const auto& [containerTid, container] : m_ResourceContainerMap) {
    for (const Ref<Resource>& stack : container->Resources()) ReserveUid(stack->Uid());
  }
}

void ResourceManager::MergeContainers(Ptr<ResourceContainerMap> resourceMap) {
  for (const Tid tid : m_ResourceContainerMap->Keys()) {
    if (!resourceMap || !resourceMap->ContainsKey(tid)) m_ResourceContainerMap->DelItem(tid);
  }
  if (!resourceMap) return;
  for (const auto& [tid, held] : m_ResourceContainerMap) {
    MergeLoginStacks(*held->Resources(), *resourceMap->GetItem(tid)->Resources());
  }
  for (const auto& [tid, container] : resourceMap) {
    if (!m_ResourceContainerMap->ContainsKey(tid)) m_ResourceContainerMap->SetItem(tid, container);
  }
}

// Pushes.

void ResourceManager::OnResourceChange(const ResourceReceiveMessage& message) {
  ThreadManager::DoEmergencyOrAtOnce(this, [this, message] { ApplyPush(message); }, "ResourceManager.OnResourceChange");
}

void ResourceManager::ApplyPush(const ResourceReceiveMessage& message) {
  if (!ThreadManager::Instance()) {
    TransactionScope transaction;
    ApplyPushedChanges(message);
    return transaction.Commit(false);
  }
  // A push that throws leaves its layer open: the end of its work item rolls all of it back, and names the push.
  const Ptr<TransactionManager> transactions = TransactionManager::Instance();
  if (!transactions->Start()) return;
  ApplyPushedChanges(message);
  transactions->Commit(false);
}

void ResourceManager::ApplyPushedChanges(const ResourceReceiveMessage& message) {
  ResetCapacity(message.capacityMap);
  ForEachPushed(*m_ResourceContainerMap, message.delResourceUidList,
                [](Tid, ResourceContainer& container, Uid uid) { container.DeleteByUid(uid); });
  ForEachPushed(*m_ResourceContainerMap, message.modResourceList,
                [](Tid, ResourceContainer& container, const Ref<Resource>& pushed) {
                  if (const Ref<Resource> stack = container.SelectByUid(pushed->Uid())) stack->Assign(pushed);
                });
  ForEachPushed(*m_ResourceContainerMap, message.addResourceList,
                [this](Tid containerTid, ResourceContainer& container, const Ref<Resource>& pushed) {
                  ReserveUid(pushed->Uid());
                  container.AddResource(containerTid, pushed);
                });
  ResetCurrency(message.currencyMap);
}

void ResourceManager::ResetCapacity(const CountMap& capacityMap) {
  const auto rules = ExternalAction();
  if (!rules) return;
  for (const auto& [tid, capacity] : capacityMap) {
    if (rules->IsCurrencyContainer(tid)) {
      UnlockCurrencyContainer(tid, capacity, true);
      SetCurrencyContainerCapacity(tid, capacity, true);
    } else {
      UnlockContainer(tid, capacity, true);
      SetContainerCapacity(tid, capacity, true);
    }
  }
}

void ResourceManager::ResetCurrency(const CountMap& currencyMap) {
  for (const auto& [tid, amount] : currencyMap) {
    if (const Ref<ResourceCurrencyContainer> container = m_CurrencyContainerMap->GetItem(tid)) {
      container->SetValue(amount);
    } else {
      Log::Error("货币容器{0}不存在！", tid);
    }
  }
}

}  // namespace orvanta

/*
 * Reads a server push against the inventory as it stands and gives three views of it: the message
 * to apply, a summary for the screens, and events for analytics. ResourcePush::Read fills one
 * result in steps, and the earlier counts come from ResourceManager, so it has to run before the
 * message is applied. Events follow the entries one by one with running balances, whereas the
 * summary goes by uid and joins a deletion and an addition into a transfer.
 */
#include "rules/interface_implement/resource/resource_push.h"

#include "orvanta/resource/resource_manager.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/structure/resource_utility.h"

namespace rules {
namespace {

using PushedStack = pb::net_res_change_resource;

/// How much the player has of the tids that a push names, as its entries go by.
class RunningBalances {
 public:
  explicit RunningBalances(const pb::net_res_change& push) {
    // Seeding the named tids with 0 makes the map double as a filter: the walk below sums those
    // tids and passes over the rest of the inventory.
    for (const PushedStack& entry : push.resources()) m_Total[entry.value().tid()] = 0;
    if (m_Total.empty()) return;
    for (const auto& [containerTid, container] : ResourceManager::Instance()->GetAllResourceContainers()) {
      for (const Ref<Resource>& stack : container->Resources()) {
        if (m_Total.contains(stack->Tid())) Add(stack->Tid(), containerTid, stack->Count());
      }
    }
  }

  int64_t Total(Tid tid) { return m_Total[tid]; }
  // A pair not seen before reads as 0, which is right for a container that has none of the
  // resource yet.
  int64_t In(Tid tid, Tid containerTid) { return m_ByContainer[{tid, containerTid}]; }
  void Add(Tid tid, Tid containerTid, int64_t count) {
    m_Total[tid] += count;
    m_ByContainer[{tid, containerTid}] += count;
  }

 private:
  std::unordered_map<Tid, int64_t> m_Total;
  std::map<std::pair<Tid, Tid>, int64_t> m_ByContainer;
};

// Nothing, as distinct from 0, means that the container or the stack isn't held. The callers
// choose their own fallback for that.
std::optional<int64_t> CountBeforePush(const PushedStack& entry) {
  const Ref<ResourceContainer> container = ResourceManager::Instance()->GetResourceContainer(entry.container());
  const Ref<Resource> stack = container ? container->SelectByUid(entry.value().uid()) : nullptr;
  return stack ? std::optional(stack->Count()) : std::nullopt;
}

int64_t AmountBeforePush(Tid containerTid) { return ValueOf(ResourceManager::Instance()->GetCurrency(containerTid)); }

void ReadPushedStacks(const pb::net_res_change& push, ResourcePush& result) {
  RunningBalances balances(push);
  for (const PushedStack& entry : push.resources()) {
    const pb::resource& stack = entry.value();
    const Tid container = entry.container();
    // The two differ for a deletion, where the server's count need not be the client's.
    const auto report = [&](int64_t num, int64_t balanceChange) {
      // `balanceChange` is added here because the balances don't include the entry yet. Holding 10
      // in all and 6 in this container, an addition of 5 reports 5 with balances 15 and 11.
      result.stackEvents.push_back({stack.tid(), stack.uid(), num, balances.Total(stack.tid()) + balanceChange,
                                    container, balances.In(stack.tid(), container) + balanceChange, push.from()});
    };

    if (entry.type() == pb::add) {
      report(stack.count(), stack.count());
      // Has to follow the report, which would count the entry twice otherwise. The next entry of
      // this tid then starts from the new balance.
      balances.Add(stack.tid(), container, stack.count());
      result.message.addResourceList[container].push_back(ResourceUtility::NewResource(stack));
    } else if (entry.type() == pb::del) {
      const std::optional<int64_t> held = CountBeforePush(entry);
      // With 10 in all, a deletion that says 5 for a stack held with 3 reports -5 but a balance of
      // 7.
      report(-stack.count(), -held.value_or(stack.count()));
      // A stack that isn't held takes nothing from the running balances.
      balances.Add(stack.tid(), container, -held.value_or(0));
      result.message.delResourceUidList[container].push_back(stack.uid());
    } else if (entry.type() == pb::mod) {
      // A modification carries the new count, not the difference: 8 held and 5 pushed is a growth
      // of -3. A stack not held grows from 0.
      const int64_t growth = stack.count() - CountBeforePush(entry).value_or(0);
      report(growth, growth);
      balances.Add(stack.tid(), container, growth);
      result.message.modResourceList[container].push_back(ResourceUtility::NewResource(stack));
    }
  }
}

void ReadPushedCapacities(const pb::net_res_change& push, ResourcePush& result) {
  for (const auto& entry : push.capacity()) {
    // A repeated capacity is logged and still replaces the earlier one, unlike a repeated currency
    // below, where the first entry stands.
    if (const int64_t* earlier = result.message.capacityMap.Find(entry.tid()))
      Log::Error("资源容器[{0}]的容量变更重复推送！[{1}], [{2}]", entry.tid(), entry.value(), *earlier);
    result.message.capacityMap.Set(entry.tid(), entry.value());
  }
}

void ReadPushedCurrencies(const pb::net_res_change& push, ResourcePush& result) {
  for (const auto& entry : push.currency()) {
    if (const int64_t* earlier = result.message.currencyMap.Find(entry.tid())) {
      Log::Error("货币容器[{0}]的变更重复推送！丢弃本次数据[{1}], [{2}]", entry.tid(), entry.value(), *earlier);
      // Skipping the rest also keeps the repeat from raising a second event.
      continue;
    }
    result.message.currencyMap.Add(entry.tid(), entry.value());
    // The push gives the new amount, so the change is worked out: from 100 to 130 is a `num` of 30
    // with a balance of 130.
    result.currencyEvents.push_back({.num = entry.value() - AmountBeforePush(entry.tid()),
                                     .balance = entry.value(),
                                     .container = entry.tid(),
                                     .balanceContainer = entry.value(),
                                     .reason = push.from()});
  }
}

/// Of several entries of one type for one uid, the last holds.
OrderedMap<Uid, const PushedStack*> PushedByUid(const pb::net_res_change& push, pb::net_res_change_type type) {
  // The pointers lead into `push`, so the map must not outlive it.
  OrderedMap<Uid, const PushedStack*> entries;
  for (const PushedStack& entry : push.resources()) {
    if (entry.type() == type) entries.Set(entry.value().uid(), &entry);
  }
  return entries;
}

BatchResourceChangeInfo SummarizePush(const pb::net_res_change& push) {
  BatchResourceChangeInfo summary;
  const auto note = [&](const PushedStack& entry, int64_t oldCount, int64_t count, bool gained) {
    summary.AddChangeInfo({entry.container(), entry.value().tid(), entry.value().uid(), oldCount, count}, gained);
  };

  auto deletions = PushedByUid(push, pb::del);
  for (const auto& [uid, entry] : PushedByUid(push, pb::add)) {
    const int64_t count = entry->value().count();
    // Same uid and same count is a move. Uid 7 deleted with 5 and added with 5 is one transfer;
    // added with 4, it is a gain of 4 and a loss of 5.
    if (const PushedStack* deletion = deletions.GetOr(uid); deletion && deletion->value().count() == count) {
      summary.AddTransferInfo({deletion->container(), entry->container(), entry->value().tid(), uid, count});
      // Otherwise the loop over the remaining deletions would note the moved stack as lost.
      deletions.Remove(uid);
    } else {
      note(*entry, 0, count, true);
    }
  }
  for (const auto& [uid, entry] : deletions) note(*entry, entry->value().count(), 0, false);
  for (const auto& [uid, entry] : PushedByUid(push, pb::mod)) {
    const Ref<Resource> held = ResourceManager::Instance()->GetResourceFromContainer(uid, entry->container());
    const int64_t oldCount = held ? held->Count() : 0;
    // An unchanged count goes in as not gained.
    note(*entry, oldCount, entry->value().count(), entry->value().count() > oldCount);
  }
  for (const auto& entry : push.currency()) {
    summary.AddCurrencyInfo({entry.tid(), AmountBeforePush(entry.tid()), entry.value()});
  }
  return summary;
}

}  // namespace

ResourcePush ResourcePush::Read(const pb::net_res_change& push) {
  ResourcePush result{.summary = SummarizePush(push)};
  ReadPushedStacks(push, result);
  ReadPushedCapacities(push, result);
  ReadPushedCurrencies(push, result);
  return result;
}

}  // namespace rules

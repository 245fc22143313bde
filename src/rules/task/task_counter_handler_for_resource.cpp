/*
 * Turns inventory changes into counter additions. Container events attach listeners to the stack
 * lists, the lists' events attach a value watch to the stacks, and the watches report the old and
 * new count, from which the difference is taken. Gains go through CountGain; losses matter only
 * while the running flow has the USE operation. Currencies take a shorter path of their own, where
 * only gains count. Shutdown takes the listeners off again and drops the watches.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "rules/common.h"
#include "rules/logic/resource/operation_type.h"
#include "rules/table/container.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/task/own_counts.h"
#include "rules/task/value_watches.h"

namespace rules {

/// Counts what the inventory gains, and what the running flow uses, for a client that keeps its own counters (no
/// server behind the inventory). It runs on the thread that changes the inventory, inside the change, so that a
/// rollback undoes its counts too.
class TaskCounterHandlerForResource final : public SingletonOf<TaskCounterHandlerForResource> {
  REFLECTED(TaskCounterHandlerForResource);

 public:
  int32_t Priority() const override { return PriorityNextTo<ResourceManager>(1); }

 protected:
  // What is held at this point is listened to and watched but not counted, because the counters
  // measure gains from here on. Stacks that are already there need their watch here, as no add
  // event will come for them.
  void Initialize() override {
    if (!Feeds()) return;
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    const Ref<ResourceContainerMap>& containers = resources->GetAllResourceContainers();
    containers->OnGenericItemAddRealTime.Add(this, &Self::OnResourceContainerAdd);
    containers->OnGenericItemDeletedRealTime.Add(this, &Self::OnResourceContainerDeleted);
    for (const auto& [tid, container] : containers) {
      ListenTo(*container);
      for (const Ref<Resource>& stack : container->Resources()) Watch(stack);
    }
    const Ref<CurrencyContainerMap>& currencies = resources->GetAllCurrencyContainers();
    currencies->OnGenericItemAddRealTime.Add(this, &Self::OnCurrencyContainerAdd);
    for (const auto& [tid, currency] : currencies) WatchCurrency(tid, currency);
  }
  // Mirrors Initialize over the containers present now; a container removed earlier lost its
  // listeners in OnResourceContainerDeleted.
  void Shutdown() override {
    if (Feeds()) {
      const Ptr<ResourceManager> resources = ResourceManager::Instance();
      const Ref<ResourceContainerMap>& containers = resources->GetAllResourceContainers();
      containers->OnGenericItemAddRealTime.Remove(this, &Self::OnResourceContainerAdd);
      containers->OnGenericItemDeletedRealTime.Remove(this, &Self::OnResourceContainerDeleted);
      for (const auto& [tid, container] : containers) StopListening(*container);
      resources->GetAllCurrencyContainers()->OnGenericItemAddRealTime.Remove(this, &Self::OnCurrencyContainerAdd);
    }
    // Outside the condition, so the watches are dropped even when Feeds no longer holds.
    m_Stacks.Clear();
    m_Currencies.Clear();
  }

 private:
  static bool Feeds() { return KeepsOwnCounts<ResourceManager>(); }
  static void Add(Tid counterType, int64_t amount, ExtTypes extTypes) {
    TaskCounterManager::Instance()->Add(counterType, amount, {}, std::move(extTypes));
  }
  // The operations of the flow that is running now. The list is read at the moment of the change,
  // so a change outside such a flow finds it empty.
  static const std::vector<Tid>& Operations() { return logic::CUResourceOperationTypeAdd::OperationTypeList; }

  /// What every gain counts: the resource, each of its types, and the flow's operations for and against.
  static void CountGain(Tid resourceTid, int64_t amount) {
    // For example, a gain of 5 of a resource with two types, while operation A runs and the table
    // has rows A and B, makes five additions of 5: one for the resource, two for its types, one
    // for A and one against B.
    Add(CounterTypeCode::RESOURCE_COUNT_ADD, amount, {resourceTid});
    // Without a row the types are left out, but the other counters still go up.
    if (const RowPtr<ResourceTable> row = ResourceTable::Get(resourceTid)) {
      for (const int64_t type : row->type) Add(CounterTypeCode::SPECIFIED_TYPE_RESOURCE_COUNT_ADD, amount, {type});
    }
    const std::vector<Tid> operations = Operations();
    // Outside an operation nothing is for or against. Without this return, the loop below would
    // find no row in the list and count the gain against the whole table.
    if (operations.empty()) return;
    for (const Tid operation : operations) {
      Add(CounterTypeCode::RESOURCE_ADD_FOR_OPERATION, amount, {operation, resourceTid});
    }
    for (const ResourceOperationTypeTable& row : ResourceOperationTypeTable::Get()) {
      if (std::ranges::find(operations, row.tid) == operations.end()) {
        Add(CounterTypeCode::RESOURCE_ADD_FOR_OPERATION_AGAINST, amount, {row.tid, resourceTid});
      }
    }
  }

  void ListenTo(const ResourceContainer& container) {
    container.Resources()->OnGenericItemAddRealTime.Add(this, &Self::OnResourceAdd);
    container.Resources()->OnGenericItemDeletedRealTime.Add(this, &Self::OnResourceDeleted);
  }
  void StopListening(const ResourceContainer& container) {
    container.Resources()->OnGenericItemAddRealTime.Remove(this, &Self::OnResourceAdd);
    container.Resources()->OnGenericItemDeletedRealTime.Remove(this, &Self::OnResourceDeleted);
  }
  void Watch(const Ref<Resource>& stack) {
    m_Stacks.Watch(this, stack,
                   [this](const Resource& changed, int64_t old, int64_t now) { OnResourceChange(changed, old, now); });
  }
  // The callback is given only the currency container and the two values, so the container's tid,
  // which CountCurrency needs for its table lookup, is captured here.
  void WatchCurrency(Tid containerTid, const Ref<ResourceCurrencyContainer>& currency) {
    m_Currencies.Watch(this, currency,
                       [this, containerTid](const ResourceCurrencyContainer&, int64_t old, int64_t now) {
                         OnCurrencyChange(containerTid, old, now);
                       });
  }

  void OnResourceContainerAdd(Ptr<Object>, const Tid&, const Ref<ResourceContainer>& container) {
    ListenTo(*container);
  }
  void OnResourceContainerDeleted(Ptr<Object>, const Tid&, const Ref<ResourceContainer>& container) {
    StopListening(*container);
  }

  // A new stack is a gain of its whole count; later changes of that count arrive through the
  // watch.
  void OnResourceAdd(Ptr<Object>, const int&, const Ref<Resource>& stack) {
    Watch(stack);
    CountGain(stack->Tid(), stack->Count());
  }

  // A rise from 7 to 10 is a gain of 3. A fall from 10 to 7 counts 3 as used, and only if USE is
  // among the running operations; other falls leave the counters alone.
  void OnResourceChange(const Resource& stack, int64_t old, int64_t now) {
    if (old < now) return CountGain(stack.Tid(), now - old);
    const std::vector<Tid>& operations = Operations();
    if (std::ranges::find(operations, ResourceOperationTypeCode::USE) != operations.end()) {
      Add(CounterTypeCode::RESOURCE_ADD_FOR_OPERATION, old - now, {ResourceOperationTypeCode::USE, stack.Tid()});
    }
  }

  void OnResourceDeleted(Ptr<Object>, const int&, const Ref<Resource>& stack) {
    // A stack that was not watched is not counted on its way out.
    if (!m_Stacks.Unwatch(*stack)) return;
    // What the stack still holds when it goes counts as used. If its count had already fallen to
    // 0, the watch has reported that fall and this adds 0, so nothing counts twice.
    for (const Tid operation : Operations()) {
      if (operation == ResourceOperationTypeCode::USE) {
        Add(CounterTypeCode::RESOURCE_ADD_FOR_OPERATION, stack->Count(), {operation, stack->Tid()});
      }
    }
  }

  void OnCurrencyContainerAdd(Ptr<Object>, const Tid& containerTid, const Ref<ResourceCurrencyContainer>& currency) {
    WatchCurrency(containerTid, currency);
    // An empty currency container adds nothing now; its first rise comes through the watch.
    if (currency->Amount() >= 1) CountCurrency(containerTid, currency->Amount());
  }
  void OnCurrencyChange(Tid containerTid, int64_t old, int64_t now) {
    if (old < now) CountCurrency(containerTid, now - old);
  }
  // The counter is keyed by the currency that the container stands for, not by the container's
  // tid. A container without a row is not counted.
  static void CountCurrency(Tid containerTid, int64_t amount) {
    const RowPtr<ResourceContainerTable> row = ResourceContainerTable::Get(containerTid);
    if (row) Add(CounterTypeCode::CURRENCY_COUNT_ADD, amount, {row->currency_represent});
  }

  // The worker's, once Initialize has filled them.
  ValueWatches<Resource, Int64> m_Stacks{
      [](const Resource& stack) -> auto& { return stack.Members().Count->OnValueChangedRealTime; }};
  ValueWatches<ResourceCurrencyContainer, Int64> m_Currencies{[](const ResourceCurrencyContainer& currency) -> auto& {
    return currency.Members().Value->OnValueChangedRealTime;
  }};
};

DESCRIBE(TaskCounterHandlerForResource, "Project.Task");

}  // namespace rules

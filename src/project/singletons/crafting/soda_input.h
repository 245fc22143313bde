/*
 * Declares the source of the express orders and the soda totals that are built from it. SodaInput
 * reads ExpressOrder::OrderMap() and, if there is none yet, waits for OnOrderMapCreate. All state
 * is static, so the accessors return live maps that change with tasks and orders.
 */
#pragma once

#include "orvanta/data_structure/dictionary.h"
#include "project/singletons/state_singleton.h"
#include "rules/structure/records/orders.h"

namespace project {

/// The express-order entity's orders, once they exist.
class ExpressOrder : public StateSingletonOf<ExpressOrder> {
  REFLECTED(ExpressOrder);

 public:
  using Orders = Dictionary<int64_t, DSExpressOrder>;

  // Raised after OrderMap() has been set, so a listener can read the map at once.
  static inline Event<> OnOrderMapCreate;
  /// None until bound.
  static Ref<Orders> OrderMap() { return s_OrderMap; }

 protected:
  Preconditions Ready() const override { return {&ready::Logic}; }
  void Derive() override;
  void Release() override;

 private:
  static void Bind(Ptr<Entity> entity);

  static inline Ref<Orders> s_OrderMap;
  static inline Ref<Entity> m_Entity;
  static inline Subscription s_EntityAdded;
  static inline PropertyWait<Orders> s_OrderMapWait;
};

/// The sodas that the running main tasks and the tasks of the express orders still need: soda tid to count.
class SodaInput : public StateSingletonOf<SodaInput> {
  REFLECTED(SodaInput);

 public:
  /// (soda tid, new total)
  static inline Event<Tid, int64_t> OnInputCountChangedForMainTask;
  // Carries no soda, since one change can touch several; read SodaInputCountMapForOrder() again.
  static inline Event<> OnInputCountChangedForOrder;

  static const OrderedMap<Tid, int64_t>& SodaInputCountMapForMainTask() { return m_SodaInputCountMapForMainTask; }
  static const OrderedMap<Tid, int64_t>& SodaInputCountMapForOrder() { return m_SodaInputCountMapForOrder; }

 protected:
  Preconditions Ready() const override;
  void Derive() override;
  void Release() override;

 private:
  using Demand = OrderedMap<Tid, int64_t>;

  static Demand DemandOf(Tid taskTid, bool withCounters);
  static void AddMainTask(Tid taskTid, bool invokeEvent, bool checkStoragePoint);
  static void RemoveMainTask(Tid taskTid);
  static void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void OnOrderMap();
  static void Recount();

  // The demand as it was when added, so that removal subtracts the same amounts.
  static inline OrderedMap<Tid, Demand> m_MainTaskSodaInputMap;
  // From the absent owner task to the tasks that wait for it.
  static inline OrderedMap<Tid, std::vector<Tid>> m_MainTaskStoragePointListMap;
  // Sums of the stored demands; a soda whose total falls below 1 has no entry.
  static inline Demand m_SodaInputCountMapForMainTask;
  static inline OrderedMap<Tid, Demand> m_OrderTaskSodaInputMap;
  static inline Demand m_SodaInputCountMapForOrder;
  static inline Subscription s_OrderMapCreate, s_OrderMapChanged;
};

}  // namespace project

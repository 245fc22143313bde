#pragma once

#include "orvanta/data_structure/list.h"
#include "project/singletons/state_singleton.h"

namespace project {

/// Which island areas are unlocked, which islands are unlocked, open or closed, which the player has visited and in
/// which sea areas those lie. A condition task counts at Complete, any other at Over.
class Island : public StateSingletonOf<Island> {
  REFLECTED(Island);

 public:
  static inline Event<Tid> OnVisitedSeaAreaAdded;
  static inline Event<Tid> OnIslandOpened;
  static inline Event<Tid> OnIslandClosed;
  static inline Event<Tid> OnIslandUnlocked;
  static inline Event<Tid> OnVisitedIslandAdded;
  static inline Event<Tid> OnIslandAreaUnlocked;

  static const OrderedSet<Tid>& VisitedSeaAreaList() { return m_VisitedSeaAreaList; }
  static const OrderedSet<Tid>& OpenedIslandList() { return m_OpenedIslandList; }
  static bool IsIslandOpened(Tid islandTid) { return m_OpenedIslandList.Contains(islandTid); }
  static bool IsIslandClosed(Tid islandTid) { return m_ClosedIslandList.Contains(islandTid); }
  static bool IsIslandUnlocked(Tid islandTid) { return m_UnlockedIslandList.Contains(islandTid); }
  /// False without a visited list.
  static bool IsIslandVisited(Tid islandTid);
  static bool IsIslandAreaUnlocked(Tid islandAreaTid) { return m_UnlockedAreaList.Contains(islandAreaTid); }
  /// The areas, locked at the derivation, whose unlock task counts a hand-in of that compass; none for another.
  static const std::vector<Tid>* GetIslandAreaTidesByCompassTid(Tid compassTid) {
    return m_CompassTidIslandAreaTidesMap.Find(compassTid);
  }

 protected:
  Preconditions Ready() const override;
  void Derive() override;
  void Release() override;

 private:
  using TidsMap = OrderedMap<Tid, std::vector<Tid>>;

  static void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void OnVisitedIslandAdd(Ptr<Object> list, const int32_t& index, const Ref<Int64>& islandTid);
  /// Whether the task is done now; a pending one is noted as a condition task if it is one.
  static bool IsDone(Tid taskTid);
  static bool AnyPending();

  static inline OrderedSet<Tid> m_VisitedSeaAreaList;
  static inline Ref<List<Int64>> m_VisitedIslandList;
  static inline Subscription s_VisitedIslandAdd;
  static inline TidsMap m_CompassTidIslandAreaTidesMap;
  static inline OrderedSet<Tid> m_ConditionTaskList;
  static inline TidsMap m_UnlockTaskTidAreaTidesMap;
  static inline OrderedSet<Tid> m_UnlockedAreaList;
  static inline TidsMap m_UnlockTaskTidIslandTidesMap;
  static inline OrderedSet<Tid> m_UnlockedIslandList;
  static inline TidsMap m_OpenTaskTidIslandTidesMap;
  static inline OrderedSet<Tid> m_OpenedIslandList;
  static inline TidsMap m_CloseTaskTidIslandTidesMap;
  static inline OrderedSet<Tid> m_ClosedIslandList;
};

/// Announces each facility whose unlocking task reaches Over.
class Facility : public StateSingletonOf<Facility> {
  REFLECTED(Facility);

 public:
  static inline Event<Tid> OnFacilityUnlocked;

 protected:
  Preconditions Ready() const override { return {&ready::Tasks}; }
  void Derive() override;
  void Release() override;

 private:
  static void OnTaskStateChangeEvent(Ptr<Task> task, TaskState oldState, TaskState newState);

  /// Facility tasks that are not over yet, in table order.
  static inline OrderedSet<Tid> m_LockingFacilityTaskList;
};

/// Announces each ship the player gains: a new ship entity, or a main ship joining the ship store's list.
class Ship : public StateSingletonOf<Ship> {
  REFLECTED(Ship);

 public:
  static inline Event<Tid> OnNewShipGet;

 protected:
  Preconditions Ready() const override { return {&ready::Logic}; }
  void Derive() override;
  void Release() override;

 private:
  static inline Ref<List<Int64>> m_OwnedMainShipTidList;
  static inline Subscription s_EntityAdded;
  static inline Subscription s_OwnedMainShipTidAdd;
};

}  // namespace project

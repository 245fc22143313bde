// Bonuses that tasks grant: available from the task's completion until it is Over, claimed then.
#pragma once

#include "project/singletons/state_singleton.h"

namespace project {

/// One kind of bonus: task tid to the table tids that share it, pending and available. A challenge's task is its own
/// tid, and is moved before it is announced; the other kinds are announced before they move.
struct BonusKind {
  using Entries = OrderedMap<Tid, std::vector<Tid>>;

  Event<Tid>* available = nullptr;
  Event<Tid>* claimed = nullptr;
  bool moveFirst = false;
  Entries pending;
  Entries claimable;
};

/// The kinds of one book, and the rules that they share.
class BonusKinds {
 public:
  explicit BonusKinds(std::vector<BonusKind> kinds) : m_Kinds(std::move(kinds)) {}

  BonusKind& operator[](size_t kind) { return m_Kinds[kind]; }
  /// By its state now: available when Complete or CompleteInput, else pending.
  void Sort(size_t kind, Tid taskTid, Tid entry);
  bool AnyPending() const;
  bool AnyClaimable() const;
  /// Whether any kind had the task.
  bool Complete(Tid taskTid);
  bool Over(Tid taskTid);
  void Clear();

 private:
  using Entries = BonusKind::Entries;

  /// Of each kind that holds the task in `from`: takes its entries out, into `to` unless that is null, and announces
  /// each. Whether any kind had the task.
  bool Move(Tid taskTid, Entries BonusKind::* from, Entries BonusKind::* to, Event<Tid>* BonusKind::* announce);

  std::vector<BonusKind> m_Kinds;
};

/// The subscriptions: completion while something is pending, Over while something is available. `T` has `Kinds()`.
template <class T>
class BonusBookOf : public StateSingletonOf<T> {
 public:
  /// The challenge bonus of that task may be claimed: for a book with challenges (`T::kChallenge`).
  static bool IsChallengeBonusAvailable(Tid challengeTaskTid) {
    return T::Kinds()[T::kChallenge].claimable.Contains(challengeTaskTid);
  }

 protected:
  StateSingletonCore::Preconditions Ready() const override { return {&ready::Tasks}; }
  void Subscribe() {
    if (T::Kinds().AnyPending()) TaskCompleteHandler().AddUnique(&OnTaskComplete);
    if (T::Kinds().AnyClaimable()) ListenForOver();
  }
  void Release() override {
    TaskCompleteHandler().Remove(&OnTaskComplete);
    DetachFromTaskStateChange(&OnTaskStateChange);
    s_ListenStateForTaskStateChange = false;
    T::Kinds().Clear();
  }

 private:
  static Event<Ptr<Task>>& TaskCompleteHandler();
  static void ListenForOver() {
    if (s_ListenStateForTaskStateChange) return;
    AttachToTaskStateChange(&OnTaskStateChange);
    s_ListenStateForTaskStateChange = true;
  }
  static void OnTaskComplete(Ptr<Task> task) {
    if (!T::Kinds().Complete(task->Tid())) return;
    ListenForOver();
    if (!T::Kinds().AnyPending()) TaskCompleteHandler().Remove(&OnTaskComplete);
  }
  static void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
    if (newState != TaskState::Over || !T::Kinds().Over(task->Tid())) return;
    if (T::Kinds().AnyClaimable()) return;
    DetachFromTaskStateChange(&OnTaskStateChange);
    s_ListenStateForTaskStateChange = false;
  }

  static inline bool s_ListenStateForTaskStateChange = false;
};

Event<Ptr<Task>>& TaskCompleteEventOfTasks();
template <class T>
Event<Ptr<Task>>& BonusBookOf<T>::TaskCompleteHandler() {
  return TaskCompleteEventOfTasks();
}

/// The fish book's level, challenge, heaviest-catch and first-catch bonuses.
class FishBook : public BonusBookOf<FishBook> {
  REFLECTED(FishBook);

 public:
  static inline Event<Tid> OnLevelBonusAvailable, OnLevelBonusClaimed;
  static inline Event<Tid> OnChallengeBonusAvailable, OnChallengeBonusClaimed;
  static inline Event<Tid> OnHeaviestBonusAvailable, OnHeaviestBonusClaimed;
  static inline Event<Tid> OnFirstCatchBonusAvailable, OnFirstCatchBonusClaimed;

  static bool IsLevelBonusAvailable(Tid levelTableTid);
  static bool IsHeaviestBonusAvailable(Tid fishResTid);
  static bool IsFirstCatchBonusAvailable(Tid fishResTid);

  enum Kind : size_t { kHeaviest, kFirstCatch, kLevel, kChallenge };
  static BonusKinds& Kinds();

 protected:
  void Derive() override;
};

/// The soda book's level and challenge bonuses.
class SodaFormulaBook : public BonusBookOf<SodaFormulaBook> {
  REFLECTED(SodaFormulaBook);

 public:
  static inline Event<Tid> OnLevelBonusAvailable, OnLevelBonusClaimed;
  static inline Event<Tid> OnChallengeBonusAvailable, OnChallengeBonusClaimed;

  static bool IsLevelBonusAvailable(Tid levelTableTid);

  enum Kind : size_t { kLevel, kChallenge };
  static BonusKinds& Kinds();

 protected:
  void Derive() override;
};

}  // namespace project

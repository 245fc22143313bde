#pragma once

#include "orvanta/data_structure/dictionary.h"
#include "orvanta/data_structure/list.h"
#include "project/singletons/state_singleton.h"

namespace project {

/// A machine's produced counts (formula tid to count): found on the first entity of the machine's tid, once it exists
/// and has them, and announced for every count there and every later change.
class ProducedCounts {
 public:
  using CountMap = Dictionary<int64_t, Int64>;

  explicit ProducedCounts(Event<Tid, int64_t>& changed) : m_Changed(changed) {}

  void Start(Tid entityTid);
  void Stop();
  const Ref<CountMap>& FormulaCountMap() const { return m_FormulaCountMap; }

 private:
  void Follow(Ptr<CountMap> counts);
  void FollowCount(Tid formula, const Ref<Int64>& count);

  Event<Tid, int64_t>& m_Changed;
  EntityWait m_EntityWait;
  PropertyWait<CountMap> m_PropertyWait;
  Ref<CountMap> m_FormulaCountMap;
  Subscription m_ItemAdd;
  /// By the count object: one that comes back replaces its handler.
  OrderedMap<const Object*, Subscription> m_CallBackMap;
};

/// The capsule machine's formulas that the player can use (learned, and every condition task Complete or Over), and how
/// many of each the player has made.
class CapsuleFormula : public StateSingletonOf<CapsuleFormula> {
  REFLECTED(CapsuleFormula);

 public:
  static inline Event<Tid> OnFormulaUnlocked;
  /// (formula, count)
  static inline Event<Tid, int64_t> OnProduceCountChanged;

  static const std::vector<Tid>& UnLockedFormulaList() { return m_UnLockedFormulaList; }
  static Ref<Dictionary<int64_t, Int64>> FormulaCountMap() { return s_Counts.FormulaCountMap(); }

 protected:
  Preconditions Ready() const override { return {&ready::Logic, &ready::Tasks}; }
  void Derive() override;
  void Release() override;

 private:
  static void OnStaticFormulaAdd(Tid formula);
  static void OnConditionComplete(Tid taskTid);
  static void OnTaskComplete(Ptr<Task> task);
  static void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  static bool WaitsForATask(Tid formula);
  static void Unlock(Tid formula, bool announce);

  static inline std::vector<Tid> m_UnLockedFormulaList;
  static inline OrderedSet<Tid> s_Unlocked;
  static inline OrderedSet<Tid> m_UnlearnedFormulaTidList;
  static inline OrderedMap<Tid, std::vector<Tid>> m_UnCompleteTaskFormulaMap;
  static inline Ref<List<Int64>> m_StaticFormulaList;
  static inline PropertyWait<List<Int64>> s_StudiedListWait;
  static inline Subscription s_StaticFormulaAdd;
  static inline ProducedCounts s_Counts{OnProduceCountChanged};
};

/// The decoration machine's produced counts.
class DecorationFormula : public StateSingletonOf<DecorationFormula> {
  REFLECTED(DecorationFormula);

 public:
  static inline Event<Tid, int64_t> OnProduceCountChanged;
  static Ref<Dictionary<int64_t, Int64>> FormulaCountMap() { return s_Counts.FormulaCountMap(); }

 protected:
  Preconditions Ready() const override { return {&ready::Logic, &ready::Tasks}; }
  void Derive() override;
  void Release() override { s_Counts.Stop(); }

 private:
  static inline ProducedCounts s_Counts{OnProduceCountChanged};
};

/// Weapon formulas studied in this run whose new mark has not been erased. The marks end with the process.
class WeaponFormula : public StateSingletonOf<WeaponFormula> {
  REFLECTED(WeaponFormula);

 public:
  static inline Event<Tid> OnNewFormulaListChange;

  static const std::vector<Tid>& NewStudiedFormula() { return m_NewStudiedFormula; }
  static bool FormulaIsNew(Tid formula);
  static void EraseRedDot(Tid formula);

 protected:
  Preconditions Ready() const override { return {&ready::Logic}; }
  void Derive() override;
  void Release() override;

 private:
  static void OnFormulaStudied(Tid formula);

  static inline std::vector<Tid> m_NewStudiedFormula;
  static inline Ref<List<Int64>> m_StudiedFormulaDynamicList;
  static inline PropertyWait<List<Int64>> s_StudiedListWait;
  static inline Subscription s_FormulaStudied;
};

/// The studied conversion formulas of the materials-processing machine, by the machine level that makes them.
class MaterialsProcessing : public StateSingletonOf<MaterialsProcessing> {
  REFLECTED(MaterialsProcessing);

 public:
  /// (formula, level)
  static inline Event<std::pair<Tid, int64_t>> OnFormulaAdd;

  /// Empty for anything but a materials-processing entity with a level.
  static const std::vector<Tid>& GetStudiedFormulasByEntityLevel(Ptr<Entity> entity);
  static const std::vector<Tid>& GetStudiedFormulasByEntityLevel(int64_t entityLevel);

 protected:
  Preconditions Ready() const override { return {&ready::Logic}; }
  void Derive() override;
  void Release() override;

 private:
  static void Follow(Ptr<List<Int64>> studied, bool invokeEvent);
  static void CheckStudiedFormulaList(bool invokeEvent);

  static inline Ref<List<Int64>> m_StudiedConversionFormulaList;
  static inline PropertyWait<List<Int64>> s_StudiedListWait;
  static inline Subscription s_ListChanged;
  static inline int32_t m_PropListLastCount = 0;
  static inline OrderedMap<int64_t, std::vector<Tid>> m_EntityLevelFormulasMap;
};

/// The cooking major-ingredient types that are unlocked: at once when their task is Complete or Over at the login,
/// else when it reaches Over.
class Cook : public StateSingletonOf<Cook> {
  REFLECTED(Cook);

 public:
  static inline Event<Tid> OnMajorIngredientTypeUnlocked;
  static const std::vector<Tid>& UnlockedMajorIngredientTypeList() { return m_UnlockedMajorIngredientTypeList; }

 protected:
  Preconditions Ready() const override { return {&ready::Logic}; }
  void Derive() override;
  void Release() override;

 private:
  static void OnTaskStateChanged(Ptr<Task> task, TaskState oldState, TaskState newState);

  static inline TaskWaits<> s_Locking{&OnTaskStateChanged};
  static inline std::vector<Tid> m_UnlockedMajorIngredientTypeList;
};

}  // namespace project

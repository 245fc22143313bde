#pragma once

#include "orvanta/data_structure/list.h"
#include "orvanta/resource/resource.h"
#include "project/singletons/state_singleton.h"

namespace project {

/// The soda maker's studied formulas, what each consumes and makes (cached), and their product bonuses: available
/// from the bonus task's Complete, claimed at its Over.
class SodaFormula : public StateSingletonOf<SodaFormula> {
  REFLECTED(SodaFormula);

 public:
  static inline Event<Tid> OnSodaFormulaStudied;
  static inline Event<Tid> OnProductBonusAvailable;
  static inline Event<Tid> OnProductBonusClaimed;

  static const std::vector<Tid>& StudiedFormula() { return m_StudiedFormula; }
  static const OrderedMap<Tid, Tid>& FormulaOutputSodaTidMap() { return m_FormulaOutputSodaTidMap; }
  /// Any machine's formula.
  static bool IsFormulaStudied(Tid tid);
  static bool IsProductBonusAvailable(Tid tid) { return m_FormulaProductTaskCompleteNoOverList.Contains(tid); }
  static bool IsProductBonusClaimed(Tid tid) { return m_FormulaProductTaskOverSet.Contains(tid); }
  /// Resource tid to count; none for a formula without an input package.
  static const CountMap* GetFormulaInput(Tid formula);
  /// 0 for a formula that makes no soda.
  static Tid GetFormulaOutputSodaTid(Tid formula);

 protected:
  Preconditions Ready() const override { return {&ready::Logic}; }
  void Derive() override;
  void Release() override;

 private:
  static void OnConversionFormulaAdd(Tid formula);
  static void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void Follow(Ptr<List<Int64>> list);

  static inline Ref<List<Int64>> m_ConversionFormulaList;
  static inline PropertyWait<List<Int64>> s_StudiedListWait;
  static inline Subscription s_FormulaAdd;
  static inline std::vector<Tid> m_StudiedFormula;
  static inline TaskWaits<> m_ProductTaskMap{&OnTaskStateChange};
  static inline std::vector<Tid> m_FormulaProductTaskOverList;
  static inline OrderedSet<Tid> m_FormulaProductTaskOverSet;
  static inline OrderedSet<Tid> m_FormulaProductTaskCompleteNoOverList;
  static inline OrderedMap<Tid, CountMap> m_FormulaInputResMap;
  static inline OrderedMap<Tid, Tid> m_FormulaOutputSodaTidMap;
};

}  // namespace project

#pragma once

#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace tarnwick {

/// All that differs between the two kinds of fixed formula, whose units are otherwise the same.
class FormulaBook {
 public:
  /// A formula belongs to one kind of entity, and makes one resource.
  static const FormulaBook& Synthesis();
  /// A formula may belong to several kinds, and yields a package.
  static const FormulaBook& Conversion();

  /// Whether the run's entity or its parent may use the formula. Where the studied list is not kept on an entity, any
  /// may. False without a catalogue.
  virtual bool IsOwnedBy(const ComputeUnitParam& param, Tid formulaTid) const = 0;
  /// For a formula that is owned.
  virtual IFormulaCatalogue& Catalogue() const = 0;
  /// What it makes once, by tid. Boxes are opened anew at every call.
  virtual CountMap Yield(Tid formulaTid) const = 0;

  bool HasStudied(const ComputeUnitParam& param, Tid formulaTid) const;
  /// It needs no study, or has been studied.
  bool MayMake(const ComputeUnitParam& param, Tid formulaTid) const;

  // Dynamic properties. The failures are counted for all formulas together.
  const Tid studiedList;
  const Tid studyFailTimes;

 protected:
  constexpr FormulaBook(Tid studiedList, Tid studyFailTimes)
      : studiedList(studiedList), studyFailTimes(studyFailTimes) {}
  ~FormulaBook() = default;

  bool IsKeptOnEntities(const ComputeUnitParam& param) const;
};

/// Whether all of a formula's tasks are complete or over.
bool AreConditionsMet(const std::vector<Tid>& taskTids);

/// Tries a study with the given chance, from 0 to 1. A failure raises the counter in the property `failTimes`, and a
/// success deletes that.
bool AttemptStudy(ComputeUnitParam& param, Tid failTimes, float probability);

}  // namespace tarnwick

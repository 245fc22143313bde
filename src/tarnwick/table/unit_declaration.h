#pragma once

#include "tarnwick/common.h"

namespace tarnwick {

/// What a compute unit needs of a run.
struct UnitNeeds {
  /// It takes a client parameter.
  bool hasRequestParam = false;
  /// Every dynamic property that it reads or writes, by the id that its code uses. A run's working set holds no
  /// others, so a write to one that is missing here is lost.
  std::vector<int64_t> dynamicProperties;
};

/// Stands beside a compute unit's code as a static. The packer makes the unit's ComputeUnitTable row from it, and
/// refuses a flow that names a unit without one.
///
///     const UnitDeclaration kUpgrade(ComputeUnitCode::UPGRADE, {true, {DynamicPropertyCode::LEVEL}});
struct UnitDeclaration {
  /// Replaces an earlier declaration for the tid. Only before other threads exist.
  explicit UnitDeclaration(int64_t tid, UnitNeeds needs = {});

  /// By tid.
  static const std::map<int64_t, UnitNeeds>& All();
};

}  // namespace tarnwick

// The size of an automated job, in work points. The lookups only read tables, and are for any thread. Each answers
// whether there is a positive size, and sets `workPoint` to what the table has, or to 0.
#pragma once

#include "rules/common.h"
#include "rules/logic/base/game_unit.h"

namespace rules::logic {

class CUFAutomationCalcWorkPointByResLevel : public ComputeUnit {
 public:
  static bool TryGetPointByResTid(Tid resTid, Tid workTid, double& workPoint);
  static bool TryGetPointByResLevel(int64_t level, Tid workTid, double& workPoint);

  Status Run(ComputeUnitParam& param) override;
};

class CUFAutomationCalcWorkPointByResourceConversionFormula : public ComputeUnit {
 public:
  static bool TryGetPointByFormula(Tid formula, Tid workTid, double& workPoint);

  Status Run(ComputeUnitParam& param) override;
};

}  // namespace rules::logic

/*
 * Hands the target of the formula named in memory to the production reporter; a formula tid
 * without a row reports nothing, and the unit returns success in either case.
 */
#include "rules/logic/base/game_unit.h"
#include "rules/table/crafting.schema.h"
#include "rules/zendik_sdk/reporter/building_reporters.h"

namespace rules::logic {

class CUFDecorateProduceForSdk : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto formulaTid = param.GetMemory<Tid>(role::FORMULA_TID);
    if (const auto formula = TwResourceComposeStaticTable::Get(formulaTid))
      ReportOnSuccess<DecorateProduceEventReporter>({formula->target});
    return Success;
  }
};
COMPUTE_UNIT(CUFDecorateProduceForSdk, ComputeUnitCode::F_DECORATE_PRODUCE_FOR_SDK);

}  // namespace rules::logic

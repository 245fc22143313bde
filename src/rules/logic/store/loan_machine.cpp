// The loan machine lends one lot of one resource at a time. The flow that takes the repayment empties the loan.
#include "rules/logic/base/common_steps.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

constexpr Tid kLoan = DynamicPropertyCode::LOAN_MACHINE_RESOURCE_TID_COUNT;

/// Books the loan, and stages the goods.
class CUFLoanMachineCheck : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto loan = param.GetOrCreateDynamicProperty<Counts>(kLoan);
    if (loan->Count() > 0) return Fail();
    const auto lots = param.RequireStaticValue<std::vector<int64_t>>(role::COUNT_ARRAY);
    const auto tid = param.GetMemory<Tid>(role::TID);
    const auto count = param.GetMemory<int64_t>(role::COUNT);
    if (std::ranges::find(lots, count) == lots.end()) return Fail();
    const auto unlocked = param.GetDynamicProperty<IdList>(DynamicPropertyCode::G_UNLOCKED_RESOURCES);
    if (unlocked && !Holds(unlocked, tid)) return Fail();

    loan->SetItem(tid, count);
    StageResources(param, Inventory().Create(tid, count));
    return Success;
  }
};
COMPUTE_UNIT(CUFLoanMachineCheck, ComputeUnitCode::F_LOAN_MACHINE_CHECK)
    .Uses({kLoan, DynamicPropertyCode::G_UNLOCKED_RESOURCES});

/// Stages the price of the loan: its worth times the factor of its lot, rounded up.
class CUFLoanMachineCalcPrice : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    using Numbers = std::vector<int64_t>;
    const auto currency = param.RequireStaticValue<Tid>(role::CURRENCY_TID);
    const auto lots = param.RequireStaticValue<Numbers>(role::COUNT_ARRAY);
    const auto factors = param.RequireStaticValue<Numbers>(role::DISCOUNT_ARRAY);
    const CountMap loan = ToPlain(param.GetDynamicProperty<Counts>(kLoan));
    if (loan.Empty()) return Fail();

    const auto& [tid, count] = loan.First();
    const size_t lot = std::ranges::find(lots, count) - lots.begin();
    if (lot >= lots.size() || lot >= factors.size()) return Fail();
    const double price = RequireRow<ResourceTable>(tid).price * count * factors[lot];
    param.flowRunning->ResourceTidCountMap()->SetItem(currency, CeilToInt64(price));
    return Success;
  }
};
COMPUTE_UNIT(CUFLoanMachineCalcPrice, ComputeUnitCode::F_LOAN_MACHINE_CALC_PRICE).Uses({kLoan});

}  // namespace
}  // namespace rules::logic

#include "server/units/offline_replay.h"

#include "project/logic/compute_unit_code.schema.h"
#include "project/logic/properties.schema.h"
#include "project/table/entities.schema.h"
#include "tarnwick/compute_unit/base/compute_unit.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace server {
namespace {

using logic::DynamicPropertyCode;

/// Closes the replay: the client's login goes on when it sees the state false. A second batch finds it false already
/// and changes nothing, so that taking a batch twice cannot open a new window.
class CUAutomationOfflineCalculationEnd : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    if (!ValueOf(param.GetDynamicProperty<Boolean>(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE))) return Success;
    param.SetDynamicProperty(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE, false);
    param.SetDynamicProperty(DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME, int64_t{0});
    return Success;
  }
};
COMPUTE_UNIT(CUAutomationOfflineCalculationEnd, logic::ComputeUnitCode::F_AUTOMATION_OFFLINE_CALCULATION_END)
    .Uses({DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE,
           DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME});

}  // namespace

void OweOfflineReplay(const RoleState& saved, int64_t since) {
  if (std::ranges::none_of(saved.logic.entity_map(),
                           [](const auto& entry) { return entry.second.tid() == EntityCodeCode::AUTOMATION; }))
    return;
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  TransactionScope transaction;
  PropertyMap& properties = *logic->GetDynamicProperties();
  // One that a client left unfinished keeps its window: nothing of it has been taken yet.
  if (ValueOf(As<Boolean>(properties.GetItem(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE)))) return;
  properties.SetItem(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE, true);
  properties.SetItem(DynamicPropertyCode::G_AUTOMATION_CALCULATION_START_TIME, since);
  transaction.Commit(/*requireSync=*/false);
}

}  // namespace server

#include "server/role/offline_replay.h"

#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace server {

using logic::DynamicPropertyCode;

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

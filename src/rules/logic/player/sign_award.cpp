/*
 * Hands out daily awards in order, one per run, for as long as the claimed count is below the
 * number of active days.
 */
#include "rules/logic/player/sign_award.h"

#include "rules/base/data_sync_manager.h"
#include "rules/logic/base/game_unit.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/table/social.schema.h"

namespace rules::logic {

std::function<int64_t()> CUFGlobalSignGetAward::ActiveDays = [] {
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  // Without login data there are no active days, so nothing can be claimed.
  return sync && sync->HasDataLogin() ? sync->DataLogin().active_days() : 0;
};

ComputeUnit::Status CUFGlobalSignGetAward::Run(ComputeUnitParam& param) {
  const Ref<Int64> claimed = param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::G_SIGN_DAY);
  if (claimed->Value() >= ActiveDays()) return Fail();
  // Days count from 1: with 2 claimed and 5 active, row 3 comes next.
  const RowPtr<SignAwardTable> award = SignAwardTable::Get(claimed->Value() + 1);
  if (!award) return Fail();
  claimed->SetValue(award->tid);
  CUResourcePackageParse::HandleByPackageTid(param, award->package, /*toResource=*/false);
  return Success;
}
COMPUTE_UNIT(CUFGlobalSignGetAward, ComputeUnitCode::F_GLOBAL_SIGN_GET_AWARD).Uses({DynamicPropertyCode::G_SIGN_DAY});

}  // namespace rules::logic

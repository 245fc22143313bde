#include "project/base/dp_role_uid.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/protobuf/login_section.pb.h"

namespace project {

/// The role of the player whose ship is on display.
class DPRoleUidForOther : public ComputedProvider<Int64> {
  REFLECTED(DPRoleUidForOther);

  void Subscribe() override { Listen(OtherPlayerDisplayManager::RoleChanged, &Self::Refresh); }
  int64_t Compute() override { return OtherPlayerDisplayManager::RoleUid; }
};

DESCRIBE(DPRoleUidForOther, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/玩家角色uid-其他玩家");

/// On how many days the role has logged in. For screens that exist only after a login.
class DPRoleActiveDays : public ComputedProvider<Int64> {
  REFLECTED(DPRoleActiveDays);

  int64_t Compute() override { return DataSyncManager::Instance()->DataLogin().active_days(); }
};

DESCRIBE(DPRoleActiveDays, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/活跃天数");

}  // namespace project

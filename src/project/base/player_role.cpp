/*
 * Keeps the player's uid and name in static state and announces each change through an event.
 */
#include "project/base/dp_role_name.h"
#include "project/base/dp_role_uid.h"

#include "orvanta/localization/localization_manager.h"
#include "project/table/text.schema.h"

namespace project {

DESCRIBE(DPRoleUid, "Project.Tarnwick.DataProvider").Menu("数据提供器/玩家角色uid");
DESCRIBE(DPRoleName, "Project.Tarnwick.DataProvider").Menu("数据提供器/玩家角色名称");

void DPRoleUid::SetRoleUid(int64_t uid) {
  s_RoleUid = uid;
  OnUidChanged();
}

std::string DPRoleName::RoleName() {
  const std::lock_guard lock(s_Mutex);
  return s_RoleName;
}

void DPRoleName::SetRoleName(std::string name) {
  {
    const std::lock_guard lock(s_Mutex);
    s_RoleName = std::move(name);
  }
  // The event goes out after the lock is released, so a listener can call RoleName without this
  // thread still holding the mutex.
  OnNameChanged();
}

std::string DPRoleName::DefaultName() {
  return LocalizationManager::Instance()->GetString(TranslateCode::ROLE_NAME).value_or("");
}

}  // namespace project

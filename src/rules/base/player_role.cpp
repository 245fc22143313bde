/*
 * Stores the role's uid and name, raising the matching event after each write.
 */
#include "rules/base/player_role.h"

#include "orvanta/localization/localization_manager.h"
#include "rules/table/text.schema.h"

namespace rules {

void PlayerRole::SetUid(int64_t uid) {
  s_Uid = uid;
  OnUidChanged();
}

std::string PlayerRole::Name() {
  const std::lock_guard lock(s_Mutex);
  return s_Name;
}

void PlayerRole::SetName(std::string name) {
  {
    // The lock ends before the event fires, so a handler can call Name() without deadlocking.
    const std::lock_guard lock(s_Mutex);
    s_Name = std::move(name);
  }
  OnNameChanged();
}

std::string PlayerRole::DefaultName() {
  return LocalizationManager::Instance()->GetString(TranslateCode::ROLE_NAME).value_or("");
}

}  // namespace rules

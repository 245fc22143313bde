/*
 * Signs out of the store first, then raises OnLogout, so listeners run after the store call.
 */
#include "project/data_provider/login/store_login.h"

#include "engine/sdk/store.h"

namespace project {

void DRLogoutForSdk::Logout() {
  Log::Info("商店SDK 用户登出！");
  Store::Get()->Logout();
  OnLogout.Raise();
}

DESCRIBE(DRLogoutForSdk, "Project.Tarnwick.DataProvider");

}  // namespace project

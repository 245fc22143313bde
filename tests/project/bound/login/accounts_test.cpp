/*
 * Checks that a new developer account gets the next free number and reaches the stored list only
 * when it is saved itself.
 */
#include "project/bound/login/accounts.h"
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using DevAccounts = ScreenTest;

TEST_F(DevAccounts, ANewAccountIsStoredByItsFirstLogin) {
  Preferences::SetString("DPAccountsForDev.All", R"(["a_1", "b_7", "c_3"])");
  const Ptr<DPAccountsForDev> accounts = AddBound<DPAccountsForDev>("DPAccountsForDev");
  // One above the highest suffix, 7, wherever that stands in the list; counting the three entries
  // would give 4.
  const std::string added = accounts->AddAccount();
  EXPECT_EQ(added, Device::Id() + "_8");

  accounts->Save("b_7");
  EXPECT_EQ(DPAccountsForDev::GetCurrentAccount(), "b_7");
  EXPECT_THAT(Preferences::GetString("DPAccountsForDev.All"), testing::Not(testing::HasSubstr(added)));
  accounts->Save(added);
  EXPECT_THAT(Preferences::GetString("DPAccountsForDev.All"), testing::HasSubstr(added));
}

}  // namespace
}  // namespace project

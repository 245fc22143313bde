/*
 * Checks how DRBillboardRoleInfoForLevel fills the storages of a row. For the player's own role it
 * writes the name from DPRoleName and the values of the bound level and ship providers, and it
 * follows later changes of the level. For another role without an entry on the board it leaves the
 * level storage as it was.
 */
#include "project/singletons/community/billboard.h"
#include "binding/provider/storage/storage.h"
#include "project/base/dp_role_name.h"
#include "project/base/dp_role_uid.h"
#include "project/common.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;
constexpr Uid kOwn = 77;

class BillboardRows : public binding::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    DPRoleUid::SetRoleUid(kOwn);
    DPRoleName::SetRoleName("Crab");
  }
  // The role's uid and name are static, so they are reset here to keep them from reaching later
  // tests.
  void TearDown() override {
    DPRoleUid::SetRoleUid(0);
    DPRoleName::SetRoleName("");
    BindingTest::TearDown();
  }
  Ptr<binding::DPStorage> Storage(std::string_view type) { return AddBound<binding::DPStorage>(type); }
};

TEST_F(BillboardRows, TheOwnRowFollowsThePlayersValuesAndOthersWaitForTheBoard) {
  const Ref<Int64> level = Int64::New(3);
  const auto nick = Storage("DPStorageForString"), shown = Storage("DPStorageForInt64"),
             shipLevel = Storage("DPStorageForInt64"), shipExp = Storage("DPStorageForInt64");
  // The rows share every storage but the one for the level. The values read from the shared ones
  // therefore also show that the other role's row, bound second, did not write over them.
  const auto row = [&](Uid role, Ptr<binding::DPStorage> levelStorage) {
    AddListening("DRBillboardRoleInfoForLevel", {{"dataProvider", Given(Int64::New(role))},
                                                 {"levelDataProvider", Given(level)},
                                                 {"shipLevelDataProvider", Given(Int64::New(4))},
                                                 {"shipExpDataProvider", Given(Int64::New(50))},
                                                 {"nickStorage", Ptr<Component>(nick)},
                                                 {"levelStorage", Ptr<Component>(levelStorage)},
                                                 {"shipLevelStorage", Ptr<Component>(shipLevel)},
                                                 {"shipExpLevelStorage", Ptr<Component>(shipExp)}});
  };
  row(kOwn, shown);
  const auto otherLevel = Storage("DPStorageForInt64");
  row(kOwn + 1, otherLevel);
  Settle();
  EXPECT_EQ(Shown<String>(nick), "Crab");
  EXPECT_EQ(Shown<Int64>(shown), 3);
  EXPECT_EQ(Shown<Int64>(shipExp), 50);
  EXPECT_EQ(Shown<Int64>(otherLevel), 0) << "a role without an entry keeps its storages";
  // Both rows are bound to this one level, so the role alone decides which storage changes.
  OnWorker([&] { level->SetValue(5); });
  Settle();
  EXPECT_EQ(Shown<Int64>(shown), 5) << "at once";
  EXPECT_EQ(Shown<Int64>(otherLevel), 0);
}

}  // namespace
}  // namespace project

#include "project/singletons/crafting/equipment.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/project/singleton_fixture.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

// Scenes name the three holders of static-property ids by one namespace.
TEST(EquipmentStaticPropsTest, StandsWithTheOtherHoldersOfStaticPropertyIds) {
  for (const char* name : {"Project.Runtime.EntityStaticPropertyId.EquipmentStaticProps",
                           "Project.Runtime.EntityStaticPropertyId.AutomationUnlockTaskStaticProps",
                           "Project.Runtime.EntityStaticPropertyId.MaterialsProcessingStaticProps"}) {
    EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
  }
}

TEST_F(SingletonTest, AToolIsAvailableWhenItsFirstLevelledTypeIsHighEnoughAndLevelsFollowTheAdditions) {
  StartSingletons(R"(
entity PlayerBase = 5505
table ResourceTable
  900  type=[2] level=3
  901  type=[5, 2] level=2
  902  type=[8] level=1
  903  type=[]
)");
  LoggedInEntity(2, EntityCodeCode::GLOBAL_PLAYER_BASE_OPERATE);
  Hear(Equipment::OnAvailableLevelChanged, "changed");
  LogIn();
  Step();
  int64_t level = -1;
  EXPECT_FALSE(Equipment::IsEquipmentAvailable(900, level));
  EXPECT_EQ(level, 0) << "no type has a level yet";

  OnWorker([] {
    TransactionScope transaction;
    const auto additional = Dictionary<int64_t, Int64>::New();
    additional->SetItem(2, 3);
    additional->SetItem(5, 1);
    TarnwickManager::Instance()->GetEntity(2)->DynamicPropertyMap()->SetItem(
        logic::DynamicPropertyCode::PLAYER_TOOLS_QUICKBAR_TYPE, additional);
    transaction.Commit(false);
  });
  Digest();
  EXPECT_EQ(Heard(), std::vector<std::string>{"changed"});
  const struct {
    Tid tool;
    bool available;
    int64_t level;
  } cases[] = {{900, true, 0}, {901, false, 1}, {902, false, 0}, {903, false, 0}, {404, false, 0}};
  for (const auto& [tool, available, expected] : cases) {
    EXPECT_EQ(Equipment::IsEquipmentAvailable(tool, level), available) << tool;
    EXPECT_EQ(level, expected) << tool;
  }
}

}  // namespace
}  // namespace project

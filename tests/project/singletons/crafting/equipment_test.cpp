/*
 * Checks how tool availability is worked out from levels per equipment type. Base levels come from
 * static lists of the base entity, and a quickbar map in its dynamic properties adds to them. A
 * tool row names its types and the level it needs. Changes are committed in a transaction on the
 * worker and reach Equipment, with its change event, after a Digest.
 */
#include "project/singletons/crafting/equipment.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/singletons/scene_configs.h"
#include "rules/logic/properties.schema.h"
#include "support/project/singleton_fixture.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

// Scenes name the three holders of static-property ids by one namespace.
TEST(EquipmentStaticPropsTest, StandsWithTheOtherHoldersOfStaticPropertyIds) {
  // The types are looked up by their full text name, so renaming or moving one breaks the lookup
  // without a compile error.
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

  // Two types get levels in one commit, and a single "changed" is expected for both.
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
  // Tool 901 lists types 5 and 2 and needs level 2. Type 5 comes first and has level 1, so it is
  // refused with 1, although type 2 stands at 3. The level handed out is the one reached on a
  // refusal; for the available 900 it is 0.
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

// The base entity's static lists give the base levels, item by item while both lists last; an item that is no number
// is passed over. A quickbar map that the entity holds at the login adds to them at once, and its changes follow.
TEST_F(SingletonTest, TheBaseLevelsComeFromTheBaseEntityAndAQuickbarHeldAtTheLoginAddsToThem) {
  // Type 2 pairs with 1 and 5 with 4; 8 meets "x" and is passed over with an error, and 9 has no
  // partner in the shorter list.
  StartSingletons(R"(
entity PlayerBase = 5505  infinitely
  static Types = [2, 5, 8, 9]
  static Levels = [1, 4, "x"]
entity Ball = 13697
table ResourceTable
  900  type=[2] level=3
  901  type=[5] level=4
  902  type=[8] level=1
)");
  // The property ids are set before the login, so the lists can be read when the base entity
  // arrives.
  EquipmentStaticProps::Instance()->propIdForTypeList = Id("PlayerBase.Types");
  EquipmentStaticProps::Instance()->propIdForLevelList = Id("PlayerBase.Levels");
  const auto additional = Dictionary<int64_t, Int64>::New();
  additional->SetItem(2, 2);
  LoggedInEntity(2, EntityCodeCode::GLOBAL_PLAYER_BASE_OPERATE,
                 {{logic::DynamicPropertyCode::PLAYER_TOOLS_QUICKBAR_TYPE, additional}});
  LoggedInEntity(3, EntityCodeCode::TOOL_BALL);
  Hear(Equipment::OnAvailableLevelChanged, "changed");
  LogIn();
  Step();
  EXPECT_EQ(TakeErrors(), std::vector<std::string>{R"(Equipment levels of entity 2: "8" and "x" are no numbers)"});
  std::vector<std::pair<int64_t, int64_t>> levels;
  for (const auto& [type, each] : Equipment::EquipmentAvailableLevelMap()) levels.emplace_back(type, each);
  // Type 2 is its base of 1 plus the 2 held in the quickbar; type 5 has only its base of 4.
  EXPECT_EQ(levels, (std::vector<std::pair<int64_t, int64_t>>{{2, 3}, {5, 4}}));
  ASSERT_TRUE(Equipment::TollBallEntity());
  EXPECT_EQ(Equipment::TollBallEntity()->Uid(), 3);
  int64_t level = -1;
  EXPECT_TRUE(Equipment::IsEquipmentAvailable(900, level));
  EXPECT_TRUE(Equipment::IsEquipmentAvailable(901, level));
  EXPECT_FALSE(Equipment::IsEquipmentAvailable(902, level));

  // Here an item changes inside the map already held, instead of the map being replaced. Type 2
  // falls to 1 + 1 = 2, below the 3 that tool 900 needs.
  OnWorker([] {
    TransactionScope transaction;
    const Ptr<Object> held = TarnwickManager::Instance()->GetEntity(2)->DynamicPropertyMap()->GetItem(
        logic::DynamicPropertyCode::PLAYER_TOOLS_QUICKBAR_TYPE);
    As<Dictionary<int64_t, Int64>>(held)->SetItem(2, 1);
    transaction.Commit(false);
  });
  Digest();
  EXPECT_EQ(Heard(), std::vector<std::string>{"changed"});
  EXPECT_FALSE(Equipment::IsEquipmentAvailable(900, level));
  EXPECT_EQ(level, 2);
}

}  // namespace
}  // namespace project

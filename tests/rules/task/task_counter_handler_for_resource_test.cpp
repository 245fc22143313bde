#include "rules/common.h"
#include "rules/logic/resource/operation_type.h"
#include "support/rules/game_logic_test.h"

namespace rules {
namespace {

using logic::CUResourceOperationTypeAdd;

/// Wood, a material, and coins; counters of wood gained, of materials gained, of wood made, of wood not bought, of wood
/// used, and of coins gained.
class ResourceCounters : public GameLogicTest {
 protected:
  void SetUp() override {
    CUResourceOperationTypeAdd::OperationTypeList.clear();
    StartGame({TypeRegistry::Find("Project.Task.TaskCounterHandlerForResource")});
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Wood = 11
        Coin = 12  db_type=1 type=[]
      table ResourceOperationTypeTable
        1001
        1002
        1003
        1004
        1005
      table CounterTypeTable
        ForOperation = 1000005
        AgainstOperation = 1000006
        Gain = 1000035
        TypeGain = 1000050
        CoinGain = 1000034
      table CounterTable
        WoodGained = 7700  type=Gain link=["11"]
        MaterialGained = 7701  type=TypeGain link=["5"]
        WoodMade = 7702  type=ForOperation link=["1002", "11"]
        WoodNotBought = 7703  type=AgainstOperation link=["1005", "11"]
        WoodUsed = 7704  type=ForOperation link=["1004", "11"]
        CoinsGained = 7705  type=CoinGain link=["12"]
    )");
    LogIn();
  }
  // The purse stands for coins.
  std::string BaseContent() const override {
    std::string content = GameLogicTest::BaseContent();
    const std::string_view purse = "type=ResourceContainerTypeCode.CURRENCY";
    return content.insert(content.find(purse) + purse.size(), " currency_represent=12");
  }
  void TearDown() override {
    CUResourceOperationTypeAdd::OperationTypeList.clear();
    GameLogicTest::TearDown();
  }
  void Change(std::vector<Tid> operations, const ResourceChangeSet& change) {
    ASSERT_TRUE(OnWorker([&] {
      CUResourceOperationTypeAdd::OperationTypeList = operations;
      TransactionScope transaction;
      const bool changed = Inventory().Change(0, change);
      if (changed) transaction.Commit(/*requireSync=*/false);
      CUResourceOperationTypeAdd::OperationTypeList.clear();
      return changed;
    }));
    Settle();
  }
};

TEST_F(ResourceCounters, GainsCountByResourceAndTypeAndByTheFlowsOperations) {
  Change({}, {.addList = Inventory().Create(Id("Wood"), 5)});
  EXPECT_EQ(Counted("WoodGained"), 5);
  EXPECT_EQ(Counted("MaterialGained"), 5);
  EXPECT_EQ(Counted("WoodMade"), 0);
  EXPECT_EQ(Counted("WoodNotBought"), 0);

  Change({1002}, {.addList = Inventory().Create(Id("Wood"), 3)});  // joins the stack
  EXPECT_EQ(Counted("WoodGained"), 8);
  EXPECT_EQ(Counted("MaterialGained"), 8);
  EXPECT_EQ(Counted("WoodMade"), 3);
  EXPECT_EQ(Counted("WoodNotBought"), 3);
}

// The purse comes with the login, after the counting has begun; the login sets the counters, and later gains count.
TEST_F(ResourceCounters, CoinsCountAsTheyComeIntoThePurse) {
  LogIn({{"Coin", 5}});
  Change({}, {.addList = Inventory().Create(Id("Coin"), 3)});
  EXPECT_EQ(Counted("CoinsGained"), 3);
}

TEST_F(ResourceCounters, AFlowThatUsesCountsWhatItTakes) {
  Change({}, {.addList = Inventory().Create(Id("Wood"), 7)});
  Change({1002}, {.subTidMap = {{Id("Wood"), 3}}});
  EXPECT_EQ(Counted("WoodUsed"), 0);
  Change({1004}, {.subTidMap = {{Id("Wood"), 3}}});
  EXPECT_EQ(Counted("WoodUsed"), 3);
  Change({1004, 1004}, {.subTidMap = {{Id("Wood"), 1}}});  // the last of the stack goes
  EXPECT_EQ(Counted("WoodUsed"), 5);
  EXPECT_EQ(Counted("WoodGained"), 7);
}

}  // namespace
}  // namespace rules

/*
 * Runs short scripts of resource steps against small tables and checks what they leave in the
 * backpack, in the steps' outputs and in stored properties. A test logs in or places stacks, hands
 * values in as given.1, given.2 and so on, runs the script, then reads the result or the error.
 * RunAgain repeats the last script, so the input, the clock or the stock can change in between.
 * Stacks are addressed by uid and kinds of resource by tid.
 */
#include "rules/common.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "rules/logic/base/game_unit.h"
#include "rules/logic/resource/operation_type.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

using Tids = std::vector<Tid>;

// Installs the tables that the tests share. In the expected results a stack of Wood (tid 7) holds
// at most 10, so larger amounts appear as several stacks.
class ResourceUnitTest : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame();
    Install(R"(
      properties Own = 1
        ACCUMULATED_RESOURCE_LIST
        G_UNACQUIRED_INSECT_CASE_LIST
        G_UNLOCKED_RESOURCES
        G_WAIT_UNLOCK_RESOURCES
      table ResourceTable  db_type=2
        Wood = 7  type=[900, 903]
        Case = 8  type=[904]
        Axe = 9  db_type=3 type=[905]
      table ResourceTypeTable
        905  properties=[ResourcePropertyCode.DURABILITY] values=[5] max_values=[10]
      table ResourcePropertyTable
        ResourcePropertyCode.DURABILITY  structure=DataStructureCode.INT64
      table ResourcePackageTable
        Logs = 30  resource=[Wood] count=[4]
    )");
  }

  /// As (tid, count).
  static std::vector<std::pair<Tid, int64_t>> Contents(const ResourceArray& stacks) {
    std::vector<std::pair<Tid, int64_t>> contents;
    for (const Ref<Resource>& stack : stacks) contents.emplace_back(stack->Tid(), stack->Count());
    return contents;
  }
  static auto Backpack() { return Contents(Inventory().GetResourceContainer(1)->Resources()->Value()); }
};

// Wood is uid 1 and Case uid 2, and the steps ask for type 903, which only tid 7 has. Of the tids
// 7, 8 and 9 the last two are wrong, and 8 is named as the first of them. A stack that is not
// found is named by its uid, such as 55, or 1 when looked for in container 2. A stack of the wrong
// type is named by its tid, so uid 2 gives 8.
TEST_F(ResourceUnitTest, TypeAssertionsNameTheFirstOffender) {
  LogIn({{"Wood", 1}, {"Case", 1}});
  Give({int64_t{7}, Tids{7, 8, 9}, CountMap{{7, 1}}, int64_t{1}, Tids{1, 55}, CountMap{{2, 1}}});
  const std::pair<const char*, const char*> cases[] = {
      {"TID RESOURCE_TID=given.1", ""},
      {"TID_LIST RESOURCE_TID_LIST=given.2", "8"},
      {"TID_LIST", ""},
      {"TID_COUNT_MAP RESOURCE_TID_COUNT_MAP=given.3", ""},
      {"UID CONTAINER=1 RESOURCE_UID=given.4", ""},
      {"UID CONTAINER=2 RESOURCE_UID=given.4", "1"},
      {"UID_LIST CONTAINER=1 RESOURCE_UID_LIST=given.5", "55"},
      {"UID_COUNT_MAP CONTAINER=1 RESOURCE_UID_COUNT_MAP=given.6", "8"},
  };
  for (const auto& [step, offender] : cases) {
    const bool passed = RunSteps(Format("ASSERT_CLIENT_PARAM_RESOURCE_TYPE_FOR_{0} TYPE=903", step));
    EXPECT_EQ(passed ? "" : error.value().params.at(0).Get<std::string>(), offender) << step;
  }
}

TEST_F(ResourceUnitTest, ChosenPartsAreSplitAndSummedWithoutTouchingTheContainer) {
  // The 14 become stacks of 10 and 4 with uids 1 and 2. Taking 2 from the first and 1 from the
  // second gives two parts, which split into three singles.
  LogIn({{"Wood", 14}});
  Give({CountMap{{1, 2}, {2, 1}}});
  EXPECT_TRUE(RunSteps(R"(
    parts = RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FOR_MEMORY RESOURCE_UID_COUNT_MAP=given.1
    singles = RESOURCE_HANDLE_SPLIT RESOURCES=parts
    RESOURCE_LIST_CALC_TID_AND_COUNT RESOURCES=singles
    RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FIRST_BY_MEMORY RESOURCE_UID_COUNT_MAP=given.1)"));
  EXPECT_THAT(Contents(Output<ResourceArray>(ComputeUnitCode::RESOURCE_HANDLE_SPLIT)),
              ElementsAre(Pair(7, 1), Pair(7, 1), Pair(7, 1)));
  EXPECT_EQ(Output<int64_t>(ComputeUnitCode::RESOURCE_LIST_CALC_TID_AND_COUNT,
                            OutputMemoryCode::RESOURCE_LIST_CALC_TID_AND_COUNT__RES_COUNT),
            3);
  const Ref<Resource> first =
      Output<Ref<Resource>>(ComputeUnitCode::RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FIRST_BY_MEMORY);
  EXPECT_EQ(first->Count(), 2) << "the first chosen stack's part";
  EXPECT_EQ(Owned("Wood"), 14);

  // Refused in turn: 11 from a stack of 10, a uid that does not exist, a negative count and an
  // empty choice.
  for (const CountMap& chosen : {CountMap{{1, 11}}, CountMap{{1, 1}, {55, 1}}, CountMap{{1, -1}}, CountMap()}) {
    Give({chosen});
    EXPECT_FALSE(RunAgain());
  }
  // Whichever stack is lacking, the error names the first one asked for.
  Give({CountMap{{1, 1}, {55, 1}}});
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FOR_MEMORY__RESOURCE_UID_NOT_EXIST);
  EXPECT_EQ(error.value().params.at(0).Get<int64_t>(), 1);
}

TEST_F(ResourceUnitTest, MergingFillsEarlierStacksFromLaterOnes) {
  // The five stacks of tid 7 hold 1 + 10 + 5 + 7 + 1 = 24, which end as 10, 10 and 4. The stack of
  // 8 keeps its place, and emptied stacks drop out.
  OnWorker([] {
    Inventory().GetResourceContainer(1)->Resources()->AddItems({Resource::New(1, 7, 1), Resource::New(2, 8, 2),
                                                                Resource::New(3, 7, 10), Resource::New(4, 7, 5),
                                                                Resource::New(5, 7, 7), Resource::New(6, 7, 1)});
  });
  Give({int64_t{1}});
  EXPECT_TRUE(
      RunSteps("RESOURCE_HANDLE_MERGE CONTAINER_TID=given.1\nRESOURCE_HANDLE_RESOURCE_CONTAINER_CAPACITY_ADD "
               "CONTAINER=1 ADD_VALUE=2"));
  EXPECT_THAT(Backpack(), ElementsAre(Pair(7, 10), Pair(8, 2), Pair(7, 10), Pair(7, 4)));
  EXPECT_EQ(Inventory().GetCapacity(1)->Value(), 8);
  EXPECT_FALSE(RunSteps("RESOURCE_HANDLE_RESOURCE_CONTAINER_CAPACITY_ADD CONTAINER=55 ADD_VALUE=2"));

  // A full stack stays as it is, even after a partial one.
  OnWorker([] {
    const auto stacks = Inventory().GetResourceContainer(1)->Resources();
    while (stacks->Count() > 0) stacks->DelItem(0);
    stacks->AddItems({Resource::New(11, 7, 3), Resource::New(12, 7, 10)});
  });
  Give({int64_t{1}});
  EXPECT_TRUE(RunSteps("RESOURCE_HANDLE_MERGE CONTAINER_TID=given.1"));
  // Filling the 3 from the 10 would give 10 and 3, so the order of the counts shows that nothing
  // moved.
  EXPECT_THAT(Backpack(), ElementsAre(Pair(7, 3), Pair(7, 10)));
}

TEST_F(ResourceUnitTest, AToolIsMendedUpToItsMaximum) {
  LogIn({{"Axe", 1}});
  const Ref<Resource> axe = Inventory().GetResource(1);
  const auto mend = [&](int64_t amount) {
    Give({axe, amount});
    EXPECT_TRUE(RunSteps("RESOURCE_HANDLE_PROPERTY_ADD_FOR_MEMORY PROPERTY_ID=1 RESOURCE=given.1 VALUE=given.2"));
    return Cast<Int64>(axe->GetExtra(tarnwick::ResourcePropertyCode::DURABILITY))->Value();
  };
  // Starts from 0 in place of the table's 5, so the first 8 fits and the second, which would make
  // 16, stops at 10.
  OnWorker([&] { axe->SetExtra(tarnwick::ResourcePropertyCode::DURABILITY, 0); });
  EXPECT_EQ(mend(8), 8);
  EXPECT_EQ(mend(8), 10);

  // The maximum is the resource rules' to say.
  struct HigherMaximum : ResourceImplement {
    int64_t GetResourceExtraMax(Tid, int64_t) const override { return 12; }
  };
  // The rules are set for the whole ResourceManager, so they are kept here and put back below.
  const std::shared_ptr<IResourceExternalAction> rules = ResourceManager::ExternalAction();
  ResourceManager::SetExternalAction(std::make_shared<HigherMaximum>());
  EXPECT_EQ(mend(8), 12);
  // A maximum of 0 is no maximum at all.
  struct NoMaximum : ResourceImplement {
    int64_t GetResourceExtraMax(Tid, int64_t) const override { return 0; }
  };
  ResourceManager::SetExternalAction(std::make_shared<NoMaximum>());
  // With no maximum to cut it, 12 + 8 gives 20.
  EXPECT_EQ(mend(8), 20);
  ResourceManager::SetExternalAction(rules);
  // Nothing, or less, leaves even an extra above its maximum as it is.
  for (const int64_t nothing : {0, -3}) EXPECT_EQ(mend(nothing), 20) << nothing;
}

TEST_F(ResourceUnitTest, ABillAccumulatesOverRunsUntilItIsPopped) {
  // A package of 4 Wood times 2 makes 8 a run, so two runs make 16, which is shown as stacks of 10
  // and 6.
  Give({Id("Logs"), int64_t{2}});
  EXPECT_TRUE(
      RunSteps("RESOURCE_PACKAGE_PARSE_FOR_MEMORY_FOR_MULTIPLIER PACKAGE_ID=given.1 "
               "MULTIPLIER=given.2\nACCUMULATE_RESOURCE\nACCUMULATED_RESOURCE_TO_CLIENT"));
  EXPECT_TRUE(RunAgain());
  // Accumulating moves the package's content out of the run's record and into the bill.
  EXPECT_EQ(reached->record->ResourceTidCountMap()->Count(), 0);
  EXPECT_THAT(Output<CountMap>(ComputeUnitCode::ACCUMULATED_RESOURCE_TO_CLIENT),
              ElementsAre(Pair(testing::_, 10), Pair(testing::_, 6)));

  EXPECT_TRUE(RunSteps("ACCUMULATED_RESOURCE_POP\nRESOURCE_HANDLE_DYNAMIC_PROPERTY_SETTING_FOR_RESOURCE_LIST"));
  EXPECT_FALSE(Property(DynamicPropertyCode::ACCUMULATED_RESOURCE_LIST));
  EXPECT_THAT(Contents(Get<List<Resource>>(tarnwick::DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE_LIST)),
              ElementsAre(Pair(7, 10), Pair(7, 6)));
}

TEST_F(ResourceUnitTest, TheHandedOverListIsEmptiedAndTheHeldResourceForgotten) {
  Give({Tids{7, 7}});
  EXPECT_TRUE(RunSteps(R"(
    RESOURCE_HANDLE_CREATE_BY_TID_LIST LIST=given.1
    RESOURCE_HANDLE_DYNAMIC_PROPERTY_SETTING_FOR_RESOURCE_LIST
    RESOURCE_HANDLE_DYNAMIC_PROPERTY_SETTING RESOURCE_TID=9)"));
  ASSERT_THAT(Contents(Get<List<Resource>>(tarnwick::DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE_LIST)),
              ElementsAre(Pair(7, 2)));
  ASSERT_TRUE(Property(tarnwick::DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE));

  EXPECT_TRUE(
      RunSteps("RESOURCE_HANDLE_DYNAMIC_PROPERTY_CLEAR_FOR_RESOURCE_LIST\nRESOURCE_HANDLE_DYNAMIC_PROPERTY_DELETE"));
  // The list stays but is emptied, while the single resource loses its property altogether.
  EXPECT_THAT(Get<List<Resource>>(tarnwick::DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE_LIST), IsEmpty());
  EXPECT_FALSE(Property(tarnwick::DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE));
}

TEST_F(ResourceUnitTest, AnInputIsTakenOnceHoweverOftenItsWaitIsLookedAt) {
  LogIn({{"Wood", 5}});
  Give({CountMap{{7, -2}}});
  EXPECT_FALSE(
      RunSteps("RESOURCE_HANDLE_TIME_INPUT_FOR_CONFIG TIME=10\nRESOURCE_HANDLE_INPUT_FOR_TID_COUNT_MAP CONTAINER=1 "
               "RESOURCE_TID_COUNT_MAP=given.1"));
  // From here the script passes three times, twice during the wait and once after it, yet the 5
  // only fall to 3.
  Give({CountMap{{7, 2}}});
  EXPECT_TRUE(RunAgain());
  EXPECT_TRUE(RunAgain());
  EXPECT_TRUE(Suspended());
  Clock::Advance(10);
  EXPECT_TRUE(RunAgain());
  EXPECT_FALSE(Suspended());
  EXPECT_EQ(Owned("Wood"), 3);
}

TEST_F(ResourceUnitTest, OnlyDisposableResourcesMayBeLeftOver) {
  // Five axes leave too little room for what follows. The two of tid 8 are asked for first, yet
  // the 7 goes in and they are left over, as type 904 in TYPE_LIST permits.
  LogIn({{"Axe", 5}});
  Give({Tids{8, 8, 7}});
  EXPECT_TRUE(RunSteps(R"(
    RESOURCE_HANDLE_CREATE_BY_TID_LIST LIST=given.1
    left = RESOURCE_HANDLE_OUTPUT_DISPOSABLE CONTAINER=1 TYPE_LIST=[904]
    SET_REMAIN_RESOURCES_TO_LIST REMAIN_RES_LIST=left)"));
  EXPECT_EQ(Owned("Wood"), 1);
  EXPECT_THAT(Contents(Get<List<Resource>>(DynamicPropertyCode::G_UNACQUIRED_INSECT_CASE_LIST)),
              ElementsAre(Pair(8, 2)));

  // An axe is not of type 904 and may not be left over, so the whole output is refused and the
  // Wood beside it is not added either.
  Give({Tids{7, 9}});
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::RESOURCE_HANDLE_OUTPUT_DISPOSABLE__RESOURCE_FULL);
  EXPECT_EQ(Owned("Wood"), 1);
}

TEST_F(ResourceUnitTest, OperationTypesLastUntilTheFlowEnds) {
  // Ends the flow once in failure and once in success. The list is static, so an end that left it
  // filled would carry the types into the next flow.
  for (const auto status : {ComputeUnit::Fail(), ComputeUnit::Success}) {
    script = [&](ComputeUnitParam&) {
      EXPECT_THAT(CUResourceOperationTypeAdd::OperationTypeList, ElementsAre(3));
      return status;
    };
    RunSteps(
        "RESOURCE_OPERATION_TYPE_ADD OPERATION_TYPE=2\nRESOURCE_OPERATION_TYPE_CLEAR\nRESOURCE_OPERATION_TYPE_ADD "
        "OPERATION_TYPE=3\nScript");
    EXPECT_THAT(CUResourceOperationTypeAdd::OperationTypeList, IsEmpty());
  }
}

TEST_F(ResourceUnitTest, AWaitingResourceIsUnlockedByItsLastCondition) {
  Install(R"(
    table ResourceUnlockTable
      7  next_resources=[8, 9]
      8  condition_resources=[7] next_resources=[7, 8]
  )");
  // 8 needs 7 and has to wait; named twice, it is listed once. 55 has no row and is passed over.
  EXPECT_TRUE(RunSteps("RESOURCE_UNLOCK_BY_ENTITY_CONFIG RESOURCE_TID_LIST=[8, 8, 55]"));
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::G_WAIT_UNLOCK_RESOURCES), ElementsAre(8));
  // Unlocking 7 meets the last condition of 8, which moves from waiting to unlocked. 9 has no row
  // and is not listed, and the links from 8 back to 7 and to itself add no second entry.
  Give({Tids{7, 7}});
  EXPECT_TRUE(RunSteps("RESOURCE_UNLOCK_BY_RESOURCE_TID TID_LIST=given.1"));
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::G_UNLOCKED_RESOURCES), ElementsAre(7, 8));
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::G_WAIT_UNLOCK_RESOURCES), IsEmpty());
}

}  // namespace
}  // namespace rules::logic

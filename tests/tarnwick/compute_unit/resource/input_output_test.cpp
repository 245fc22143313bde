/*
 * Runs the steps with which a flow pays costs, waits and delivers, against an inventory set up by
 * the test, and reads the outcome from the stacks and coins left. A test gives the player items
 * with Own, hands values to the steps with Give, read there as given.1, given.2 and so on, and
 * runs step text with RunSteps. A flow that waits stays suspended until the clock is advanced and
 * RunAgain resumes it. ExpectRefusal takes steps and the error code they must end in. The
 * fixture's packages are shared, so a changed count shifts expected numbers in several tests.
 */
#include "support/tarnwick/inventory_test.h"

namespace tarnwick {
namespace {

using Code = ComputeUnitCode;
using Errors = ComputeUnitCode::ErrorCode;

constexpr Tid kEnergy = 120, kEnergyProperty = 900'032;

// Tells the units that energy is no stack but a number kept in dynamic property 900'032, so paying
// or gaining it changes that property and leaves the containers alone.
struct LinkedEnergy : IResource {
  bool IsLinkedDynamicProperty(Tid tid) override { return tid == kEnergy; }
  Tid GetLinkedDynamicProperty(Tid) override { return kEnergyProperty; }
  std::vector<Tid> GetLinkedDynamicProperties() override { return {kEnergyProperty}; }
};

class InputOutput : public InventoryTest {
 protected:
  InputOutput() {
    inventory->items[kEnergy] = {};
    inventory->packages[1] = {.resources = {{Items::kWood, 4}, {Items::kCoin, 10}}, .time = 60'000};
    // Wood stacks to 10 and stone to 5, so these seven arrive as two stacks, 102x5 102x2.
    inventory->packages[2] = {.resources = {{Items::kStone, 7}}};
    inventory->packages[3] = {.resources = {{kEnergy, 5}, {Items::kWood, 1}}};
    // At five stone to a stack this comes to two million stacks.
    inventory->packages[4] = {.resources = {{Items::kStone, 10'000'000}}};
  }

  /// Steps that have the flow take up a buff of that many per cent.
  std::string Buffed(int64_t type, double percent) {
    // The next free number serves as tid, so two calls in one test make two kinds. The kind is
    // registered while the text is built, and so before the run that names it.
    const Tid tid = std::ssize(buffs->kinds.Keys()) + 1;
    buffs->kinds[tid] = {.type = type, .value = percent, .life = 1'000'000};
    // A buff counts for the run that extracts it; a later run with another buff starts from the
    // plain count again, as BuffsCorrectCounts shows.
    return Format("BUFF_ADD_BY_TID ID={0}\nBUFF_EXTRACT_BY_TID ID={0} LEVEL=1\n", tid);
  }
  // Coins do not show in the text of Bag(), so they are counted by tid.
  static int64_t Coins() { return ResourceManager::Instance()->GetResourceCountByTid(Items::kCoin); }
};

TEST_F(InputOutput, AFlowPaysWaitsAndDelivers) {
  Own({{Items::kWood, 9}, {Items::kCoin, 25}});
  // The times add up: 60'000 ms from the package and 30 seconds from the config step make a wait
  // of 90'000 ms.
  ASSERT_TRUE(RunSteps(R"(
    RESOURCE_PACKAGE_PARSE PACKAGE_ID=1
    RESOURCE_HANDLE_TIME_INPUT_FOR_CONFIG TIME=30
    RESOURCE_HANDLE_INPUT CONTAINER=Bag
    RESOURCE_PACKAGE_PARSE PACKAGE_ID=2
    RESOURCE_HANDLE_OUTPUT CONTAINER=0)"));
  // Skipping 20'000 of the 90'000 moves the end to 70'000, so 69'999 is the last millisecond at
  // which the flow still waits.
  OnWorker([&] { Suspended()->SkipDuration()->SetValue(20'000); });

  Clock::AdvanceMilliseconds(69'999);
  ASSERT_TRUE(RunAgain());
  // Resuming too early is no error and delivers nothing, but the cost has already left the bag: 9
  // - 4 = 5 wood.
  EXPECT_EQ(Bag(), "101x5");
  Clock::AdvanceMilliseconds(1);
  ASSERT_TRUE(RunAgain());
  EXPECT_FALSE(Suspended());
  EXPECT_EQ(Bag(), "101x5 102x5 102x2");
  EXPECT_EQ(Coins(), 15);
  EXPECT_EQ(Staged(), "{}");
  // The skip is used up with its wait, so it cannot shorten a later one.
  EXPECT_EQ(reached->record->SkipDuration()->Value(), 0);
}

// Only the wait that the flow resumes at has paid already; one that comes after it pays as it begins.
TEST_F(InputOutput, AWaitAfterAResumedOnePaysToo) {
  Own({{Items::kWood, 9}, {Items::kCoin, 25}});
  const std::string paidWait = "RESOURCE_PACKAGE_PARSE PACKAGE_ID=1\nRESOURCE_HANDLE_INPUT CONTAINER=Bag\n";
  // Each round costs 4 wood and 10 coins and waits 60 seconds. The first resume ends one wait and
  // pays for the next, 15 to 5 coins; the second resume ends the flow and pays nothing.
  ASSERT_TRUE(RunSteps(paidWait + paidWait));
  EXPECT_EQ(Coins(), 15);
  Clock::AdvanceMilliseconds(60'000);
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Coins(), 5);
  Clock::AdvanceMilliseconds(60'000);
  ASSERT_TRUE(RunAgain());
  EXPECT_FALSE(Suspended());
  EXPECT_EQ(Bag(), "101x1");
  EXPECT_EQ(Coins(), 5);
}

TEST_F(InputOutput, AWaitsOvershootCountsForTheNext) {
  // Times staged in one flow add up, so the reset after a wait keeps the next one at its own 10
  // seconds.
  script = [](ComputeUnitParam& param) { return param.flowRunning->ResetFully(), ComputeUnit::Success; };
  const std::string wait = "RESOURCE_HANDLE_TIME_INPUT_FOR_CONFIG TIME=10\nRESOURCE_HANDLE_INPUT_TIME\nScript\n";
  ASSERT_TRUE(RunSteps(wait + wait + wait));
  Clock::AdvanceMilliseconds(25'000);
  ASSERT_TRUE(RunAgain());
  // One advance of 25 seconds ends two waits. The second starts at 10'000, when the first was due,
  // and the third at 20'000, so 5 seconds of it are already over. Waits that started at the time
  // of resuming would give 25'000 here.
  EXPECT_EQ(Suspended()->StartTime()->Value(), kStartTime + 20'000);
}

TEST_F(InputOutput, AWaitOfOneMillisecondStillWaitsForIt) {
  // The config step counts in seconds, so the single millisecond is set directly.
  script = [](ComputeUnitParam& param) { return param.flowRunning->ResourceTime()->SetValue(1), ComputeUnit::Success; };
  ASSERT_TRUE(RunSteps("Script\nRESOURCE_HANDLE_INPUT_TIME\n"));
  ASSERT_TRUE(Suspended());
  Clock::AdvanceMilliseconds(1);
  ASSERT_TRUE(RunAgain());
  EXPECT_FALSE(Suspended());
}

TEST_F(InputOutput, EveryInputByUidPaysOnceAndFinishesItsWait) {
  // Axes do not stack, so twelve of them need twelve slots. Each of the 3 forms, 2 timings and 2
  // ways to name the container uses up one axe.
  inventory->containers[Items::kBag].capacity = 20;
  Own({{Items::kAxe, 12}});
  const std::pair<const char*, const char*> forms[] = {{"UID", "RESOURCE_UID=given.2"},
                                                       {"UID_LIST", "RESOURCE_UID_LIST=given.3"},
                                                       {"UID_COUNT_MAP", "RESOURCE_UID_COUNT_MAP=given.4"}};
  int64_t left = 12;
  for (const std::string_view timing : {"", "_WITHOUT_TIME"}) {
    for (const auto& [form, input] : forms) {
      for (const char* container : {" CONTAINER=Bag", "_FOR_MEMORY CONTAINER=given.1"}) {
        const std::string step = Format("RESOURCE_HANDLE_INPUT{0}_FOR_{1}{2} {3}", timing, form, container, input);
        SCOPED_TRACE(step);
        const Uid uid = StackOf(Items::kAxe)->Uid();
        // All three forms point at the same axe: given.2 as a uid, given.3 as a list of one,
        // given.4 with a count of 1. The _FOR_MEMORY steps read the container from given.1.
        Give({Items::kBag, uid, std::vector{uid}, CountMap{{uid, 1}}});
        ASSERT_TRUE(RunSteps("RESOURCE_HANDLE_TIME_INPUT_FOR_CONFIG TIME=1\n" + step));
        // One second is staged for both timings, but a _WITHOUT_TIME step must pay and finish
        // without suspending on it.
        ASSERT_EQ(static_cast<bool>(Suspended()), timing.empty());
        Clock::AdvanceMilliseconds(1000);
        if (Suspended()) EXPECT_TRUE(RunAgain() && !Suspended());
        EXPECT_EQ(ResourceManager::Instance()->GetResourceCountByTid(Items::kAxe), --left);
        // The axe is gone by now, so the same step with the same uid must find it lacking. The
        // error is named after the unit, which is the step up to its first space.
        ExpectRefusal(step, Constant(step.substr(0, step.find(' ')) + "_RESOURCE_DEFICIENCY"));
      }
    }
  }
}

TEST_F(InputOutput, StacksMoveBetweenContainers) {
  Own({{Items::kAxe, 1}, {Items::kWood, 3}, {Items::kStone, 2}});
  Give({StackOf(Items::kAxe)->Uid(), std::vector{StackOf(Items::kWood)->Uid(), StackOf(Items::kStone)->Uid()},
        Items::kChest});
  // An input step hands on the stacks it takes, here under the names one and rest, and the output
  // steps place those same stacks elsewhere.
  ASSERT_TRUE(RunSteps(R"(
    one = RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_UID CONTAINER=Bag RESOURCE_UID=given.1
    rest = RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_UID_LIST CONTAINER=Bag RESOURCE_UID_LIST=given.2
    RESOURCE_HANDLE_OUTPUT_FOR_RESOURCE CONTAINER=Pouch RESOURCE=one
    RESOURCE_HANDLE_OUTPUT_FOR_RESOURCES_FOR_MEMORY CONTAINER=given.3 RESOURCES=rest)"));
  EXPECT_EQ(Bag(), "");
  EXPECT_EQ(StacksText(Items::kPouch), "103x1");
  EXPECT_EQ(StacksText(Items::kChest), "101x3 102x2");
}

TEST_F(InputOutput, TheCheckRunLeavesNoMarkOnAStackThatIsTakenOutChangedAndPutBack) {
  Own({{Items::kWood, 8}});
  Give({StackOf(Items::kWood)->Uid()});
  Set(DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE, Loose(Items::kWood, 3).front());
  // The buff doubles what is put in. The 8 wood taken out return as 16; then the 3 held wood,
  // pushed out by the axe and staged, come in as 6. Together that is 22, or 10, 10 and 2. A count
  // doubled on the taken stack by the check run would be doubled again by the real one, and the
  // bag would hold more.
  ASSERT_TRUE(RunSteps(Buffed(BuffTypeCode::RESOURCE_OUTPUT, 100) + R"(
taken = RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_UID CONTAINER=Bag RESOURCE_UID=given.1
RESOURCE_HANDLE_OUTPUT_FOR_RESOURCE CONTAINER=Bag RESOURCE=taken
RESOURCE_HANDLE_DYNAMIC_PROPERTY_SETTING RESOURCE_TID=Axe
RESOURCE_CHECK_OUTPUT
RESOURCE_HANDLE_OUTPUT CONTAINER=Bag)"));
  EXPECT_EQ(Bag(), "101x10 101x10 101x2");
}

TEST_F(InputOutput, Refusals) {
  Own({{Items::kWood, 9}, {Items::kCoin, 9}, {Items::kAxe, 4}});
  // given.1 asks for a negative count of a stack that is there, which must be refused as lacking.
  // given.2 is three separate stacks, more than the pouch has room for.
  Give({CountMap{{StackOf(Items::kWood)->Uid(), -1}}, Loose(Items::kAxe, 3)});
  // An error id of 0 stands for a refusal without an error code.
  const std::pair<const char*, int64_t> cases[] = {
      {"RESOURCE_PACKAGE_PARSE PACKAGE_ID=1\nRESOURCE_HANDLE_INPUT_FOR_MEMORY",
       Errors::RESOURCE_HANDLE_INPUT_FOR_MEMORY_RESOURCE_DEFICIENCY},
      {"RESOURCE_HANDLE_INPUT_FOR_UID_COUNT_MAP CONTAINER=Bag RESOURCE_UID_COUNT_MAP=given.1",
       Errors::RESOURCE_HANDLE_INPUT_FOR_UID_COUNT_MAP_RESOURCE_DEFICIENCY},
      {"RESOURCE_PACKAGE_PARSE PACKAGE_ID=2\nRESOURCE_HANDLE_OUTPUT_FOR_MEMORY",
       Errors::RESOURCE_HANDLE_OUTPUT_FOR_MEMORY_RESOURCE_FULL},
      {"RESOURCE_HANDLE_OUTPUT_FOR_RESOURCES CONTAINER=Pouch RESOURCES=given.2",
       Errors::RESOURCE_HANDLE_OUTPUT_FOR_RESOURCES_RESOURCE_FULL},
      {"RESOURCE_HANDLE_INPUT", 0},
      {"RESOURCE_HANDLE_TIME_INPUT_FOR_CONFIG", 0},
      {"RESOURCE_HANDLE_INPUT_FOR_UID CONTAINER=Bag", 0},
      {"RESOURCE_HANDLE_INPUT_FOR_UID_LIST CONTAINER=Bag", 0},
      {"RESOURCE_HANDLE_OUTPUT_FOR_RESOURCE_FOR_MEMORY", 0},
      {"RESOURCE_PACKAGE_PARSE PACKAGE_ID=1\nRESOURCE_CHECK_INPUT", 0},
      {"RESOURCE_PACKAGE_PARSE PACKAGE_ID=2\nRESOURCE_CHECK_OUTPUT", 0},
  };
  // The two check steps fail because of what is owned: 9 coins fall short of the 10 in package 1,
  // and a bag with one stack of wood and four axes has no room for the two stone stacks of package
  // 2.
  for (const auto& [steps, errorId] : cases) ExpectRefusal(steps, errorId);
}

TEST_F(InputOutput, ChecksChangeNothingAndAWholeKindCanBeTaken) {
  Own({{Items::kStone, 8}, {Items::kWood, 12}});
  // A tid on this list asks for all of its kind without a count. The 12 wood go entirely, along
  // with the 7 stone of package 2, which leaves 8 - 7 = 1 stone, provided that the checks before
  // took and added nothing.
  script = [](ComputeUnitParam& param) {
    param.flowRunning->ResourceTidList()->AddItem(Int64::New(Items::kWood));
    return ComputeUnit::Success;
  };
  ASSERT_TRUE(RunSteps(R"(
    Script
    RESOURCE_PACKAGE_PARSE PACKAGE_ID=2
    RESOURCE_CHECK_INPUT
    RESOURCE_CHECK_OUTPUT
    RESOURCE_HANDLE_INPUT_WITHOUT_TIME_FOR_MEMORY)"));
  EXPECT_EQ(Bag(), "102x1");
}

TEST_F(InputOutput, BuffsCorrectCounts) {
  Own({{Items::kStone, 5}});
  const std::string pay = "RESOURCE_PACKAGE_PARSE PACKAGE_ID=2\nRESOURCE_HANDLE_INPUT_WITHOUT_TIME CONTAINER=Bag";
  const std::string gain = "RESOURCE_PACKAGE_PARSE PACKAGE_ID=2\nRESOURCE_HANDLE_OUTPUT CONTAINER=Chest";
  // The cost of 7 is more than the 5 owned, so this run passes only because the discount is
  // complete.
  ASSERT_TRUE(RunSteps(Buffed(BuffTypeCode::RESOURCE_INPUT, -100) + pay));
  EXPECT_EQ(Bag(), "102x5");
  // 7 less 60 per cent is 2.8, paid as 3; 7 less 90 per cent is 0.7, paid as 1.
  ASSERT_TRUE(RunSteps(Buffed(BuffTypeCode::RESOURCE_INPUT, -60) + pay));
  EXPECT_EQ(Bag(), "102x2");
  ASSERT_TRUE(RunSteps(Buffed(BuffTypeCode::RESOURCE_INPUT, -90) + pay));
  EXPECT_EQ(Bag(), "102x1") << "a cost buffed down to one is still paid";

  // 7 less 80 per cent is 1.4, of which 1 arrives. The doubled 14 then fill up that stack first,
  // so 15 stone lie in three full stacks.
  ASSERT_TRUE(RunSteps(Buffed(BuffTypeCode::RESOURCE_OUTPUT, -80) + gain));
  EXPECT_EQ(StacksText(Items::kChest), "102x1");
  ASSERT_TRUE(RunSteps(Buffed(BuffTypeCode::RESOURCE_OUTPUT, 100) + gain));
  EXPECT_EQ(StacksText(Items::kChest), "102x5 102x5 102x5");
}

// A cost is only counted: one larger than any container could hold as stacks is a cost the player lacks.
TEST_F(InputOutput, ACostOfMoreStacksThanAnyContainerHoldsIsLacking) {
  Own({{Items::kStone, 5}});
  ExpectRefusal("RESOURCE_PACKAGE_PARSE PACKAGE_ID=4\nRESOURCE_HANDLE_INPUT_WITHOUT_TIME CONTAINER=Bag",
                Errors::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_RESOURCE_DEFICIENCY);
  EXPECT_EQ(Bag(), "102x5");
}

TEST_F(InputOutput, ALinkedResourceLivesInItsPropertyBeyondBuffs) {
  Install(Format("properties Own = 77\n  Energy = {0}", kEnergyProperty));
  RegisterExternalAction(std::make_shared<LinkedEnergy>());
  Own({{Items::kWood, 5}});
  const std::string pay = "RESOURCE_PACKAGE_PARSE PACKAGE_ID=3\nRESOURCE_HANDLE_INPUT_WITHOUT_TIME CONTAINER=Bag";
  // Without energy the wood alone does not pay, and it must not be taken either: the 101x7 below
  // counts on all 5 still being there.
  ExpectRefusal(pay, Errors::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_RESOURCE_DEFICIENCY);

  // The buff doubles the wood of package 3 to 2, so 5 + 2 = 7, but the 5 energy arrive as 5.
  ASSERT_TRUE(RunSteps(Buffed(BuffTypeCode::RESOURCE_OUTPUT, 100) +
                       "RESOURCE_PACKAGE_PARSE PACKAGE_ID=3\nRESOURCE_HANDLE_OUTPUT CONTAINER=Bag"));
  EXPECT_EQ(Get<Int64>(kEnergyProperty), 5);
  EXPECT_EQ(Bag(), "101x7");
  ASSERT_TRUE(RunSteps(pay));
  EXPECT_EQ(Get<Int64>(kEnergyProperty), 0);
  EXPECT_EQ(Bag(), "101x6");
  ExpectRefusal(pay, Errors::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_RESOURCE_DEFICIENCY);
  // An input discount does not reach it either: short of it, even a cost that is otherwise free is refused.
  ExpectRefusal(Buffed(BuffTypeCode::RESOURCE_INPUT, -100) + pay,
                Errors::RESOURCE_HANDLE_INPUT_WITHOUT_TIME_RESOURCE_DEFICIENCY);
}

// Linked resources are taken from the last to the first, so the property of the last is made first.
TEST_F(InputOutput, LinkedResourcesReachTheirPropertiesFromTheLast) {
  constexpr Tid kWater = 121, kWaterProperty = 900'033;
  struct LinkedPair : IResource {
    bool IsLinkedDynamicProperty(Tid tid) override { return tid == kEnergy || tid == kWater; }
    Tid GetLinkedDynamicProperty(Tid tid) override { return tid == kEnergy ? kEnergyProperty : kWaterProperty; }
    std::vector<Tid> GetLinkedDynamicProperties() override { return {kEnergyProperty, kWaterProperty}; }
  };
  Install(Format("properties Own = 77\n  Energy = {0}\n  Rain = {1}", kEnergyProperty, kWaterProperty));
  RegisterExternalAction(std::make_shared<LinkedPair>());
  inventory->items[kWater] = {};
  inventory->packages[5] = {.resources = {{kEnergy, 5}, {kWater, 2}}};
  std::vector<Tid> keys;
  // The script stands behind the output step, so it sees the properties which that step made
  // within the same run.
  script = [&](ComputeUnitParam& param) {
    keys = param.GetDynamicPropertyKeys();
    return ComputeUnit::Success;
  };
  ASSERT_TRUE(RunSteps("RESOURCE_PACKAGE_PARSE PACKAGE_ID=5\nRESOURCE_HANDLE_OUTPUT CONTAINER=Bag\nScript"));
  EXPECT_EQ(Get<Int64>(kEnergyProperty), 5);
  EXPECT_EQ(Get<Int64>(kWaterProperty), 2);
  // A key that is missing gets the position keys.size(), so the comparison below cannot pass
  // without the water property.
  const auto at = [&](Tid tid) { return std::ranges::find(keys, tid) - keys.begin(); };
  EXPECT_LT(at(kWaterProperty), at(kEnergyProperty)) << "in the run's working set";
}

TEST_F(InputOutput, EveryUnitSurvivesABlankFlowWithAnInventory) {
  Own({{Items::kWood, 5}});
  // The player owns a stack, so a unit that took wood or added to the bag during a blank flow
  // would show in its text.
  ExpectEveryUnitSurvivesABlankFlow({"loops without end"});
  EXPECT_EQ(Bag(), "101x5");
}

}  // namespace
}  // namespace tarnwick

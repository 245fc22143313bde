#include "base/text/text.h"
#include "support/orvanta/memory_tasks.h"
#include "support/tarnwick/logic_test.h"
#include "tarnwick/runtime/success_actions.h"

#include <thread>

namespace tarnwick {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
constexpr Tid kAnyProperty = DynamicPropertyCode::ANY;

std::vector<std::string> s_Trace;

/// Notes each call of the real run with its path, and answers its static value.
class CUTrace : public ComputeUnit {
  static bool Note(std::string_view call, const ComputeUnitParam& param) {
    if (!TarnwickManager::Instance()->CheckState())
      s_Trace.push_back(std::string(call) + Join(param.computeUnitIndex, ","));
    return true;
  }
  Status Run(ComputeUnitParam& param) override {
    Note("run ", param);
    return static_cast<Status>(param.GetStaticValue<int64_t>(1).value_or(1));
  }
  void FlowRunningEnter(ComputeUnitParam& param) override { Note("enter ", param); }
  bool FlowRunningExit(ComputeUnitParam& param) override { return Note("exit ", param); }
  bool FlowSuccess(ComputeUnitParam& param) override {
    return Note("success ", param) && !param.GetStaticValue<bool>(2);
  }
  void FlowFail(ComputeUnitParam& param) override { s_Trace.push_back("fail " + Join(param.computeUnitIndex, ",")); }
};
COMPUTE_UNIT(CUTrace, 6'400'000);

class CUFrozenTime : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override { return param.SetMemory(1, 42), Success; }
};

struct LinkedCoins : IResource {
  bool IsLinkedDynamicProperty(Tid) override { return true; }
  Tid GetLinkedDynamicProperty(Tid) override { return 904; }
  std::vector<Tid> GetLinkedDynamicProperties() override { return {904}; }
};

class Runs : public LogicTest {
 protected:
  void SetUp() override {
    s_Trace.clear();  // what the last test's runs left
    StartLogic();
    Install(R"(
      const Trace=6400000 Running=0 Fail=2 Break=3
      properties Own = 1
        Water = 900
        Coins = 904
      properties Shared = 2  target=Group
        Days = 901
      properties Above = 3  targetLevel=2
        Stock = 902
      properties Nowhere = 4  target=None
        Scratch = 903
    )");
  }
  static std::string TakeTrace() { return Join(std::exchange(s_Trace, {}), "; "); }
};

TEST_F(Runs, ConditionsChooseChildrenAndTheWalkClimbsBack) {
  EXPECT_TRUE(RunSteps(R"(
    if Trace static.1=Fail
      Trace static.1=Fail
    else
      if Trace
        Trace
    if Trace static.1=Fail
      Trace static.1=Fail
    Trace static.1=Break
    Trace static.1=Fail
  )"));
  EXPECT_EQ(TakeTrace(), "enter 1; run 1; run -1,1; run -1,1,1; run 2; run 3; success 1; success 2; success 3");
}

TEST_F(Runs, ASuspendedFlowResumesWhereItWaits) {
  std::vector<std::string> hooks;
  Manager().SetOnFlowRunningSuspend([&] { hooks.push_back("suspend"); });
  Manager().SetOnFlowRunningExitForSuspended([&] { hooks.push_back("exit"); });
  EXPECT_TRUE(RunSteps("Trace\nif not Trace static.1=Fail\n  Trace\n  Wait static.1=100\n  Trace"));
  EXPECT_EQ(TakeTrace(), "enter 1; run 1; run 2; run -2,1; exit 1; exit 2; exit -2,1");
  EXPECT_EQ(Dump(Suspended()->ComputeUnitIndex()), "[-2, 2]");

  EXPECT_TRUE(RunAgain());
  TakeTrace();
  Clock::AdvanceMilliseconds(100);
  EXPECT_TRUE(RunAgain());
  EXPECT_EQ(TakeTrace(), "enter 1; enter 2; enter -2,1; run -2,3; success 1; success 2");
  EXPECT_FALSE(Suspended());
  EXPECT_THAT(hooks, ElementsAre("suspend", "suspend", "exit", "exit")) << "in the check run, and in the real one";
}

TEST_F(Runs, EveryKindOfFailureUndoesTheRun) {
  script = [](ComputeUnitParam&) -> ComputeUnit::Status { throw Error("boom"); };
  Manager().SetMaxLoopPasses(50);
  const std::pair<std::string, std::string> cases[] = {
      {"Trace static.1=Fail", ""},
      {"if Trace static.1=Running\n  Trace", ""},
      {"if Trace static.1=Break\n  Trace", ""},
      {"Trace static.2=true", ""},
      {"if Script\n  Trace", "failed at Script: boom"},
      {"UPGRADE", "计算单元[升级]必须放在第一个！"},
      {"if LOOP_BY_WHILE\n  Trace", "循环计算单元4992使用了条件模式！"},
      {"LOOP_BY_WHILE", "loops without end"},
  };
  for (const auto& [steps, message] : cases) {
    EXPECT_FALSE(RunSteps("DURABILITY_INITIALIZE VALUE=1 on=Water\n" + steps)) << steps;
    EXPECT_FALSE(Property("Water")) << steps;
    const std::string logged = Join(TakeErrors(), "\n");
    EXPECT_TRUE(message.empty() ? logged.empty() : Contains(logged, message)) << logged;
  }
}

// The guard counts jumps back: a loop that jumps back as often as it allows still finishes, one more does not.
TEST_F(Runs, ALoopMayJumpBackAsOftenAsTheGuardAllows) {
  Manager().SetMaxLoopPasses(2);
  const std::string loop = "DURABILITY_INITIALIZE VALUE=0 on=Water\nLOOP_START\nDURABILITY_INCREASE VALUE=1 on=Water\n";
  EXPECT_TRUE(RunSteps(loop + "LOOP_BY_TIMES TIMES=3"));
  EXPECT_EQ(Get<Int64>("Water"), 3);
  EXPECT_FALSE(RunSteps(loop + "LOOP_BY_TIMES TIMES=4"));
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("loops without end")));
}

TEST_F(Runs, AMissingRowIsNamed) {
  ASSERT_TRUE(RunSteps("DYNAMIC_PROPERTY_FOR_BOOL on=Water"));
  InstallTable<DynamicPropertyTable>("{}");
  EXPECT_FALSE(RunAgain());
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("DynamicPropertyTable has no row [900]")));
}

// The content compiler refuses such a flow, so these come as tables would from an archive.
TEST_F(Runs, AFlowNamingAMissingUnitFailsAndNamesIt) {
  constexpr Tid kMissing = 6'400'064;
  script = [](ComputeUnitParam& param) {
    param.SetDynamicProperty(kAnyProperty, 5);
    return ComputeUnit::Success;
  };
  // Flow 77 meets the missing unit after the script; flow 78 before it.
  const auto flow = [&](Tid tid, std::string_view first, std::string_view second) {
    return Format(R"("{0}": {{"tid": {0}, "entityTid": 990000000, "allowClientExecute": true, "clientExecute": true,
      "flows": [[{{"tid": {0}, "entityTid": 990000000, "computeUnits": [{1}, {2}]}}]]}})",
                  tid, first, second);
  };
  const std::string script =
      Format(R"({{"computeUnitTid": {0}, "dynamicPropertyMap": {{"{1}": 900}}}})", Id("Script"), kAnyProperty);
  const std::string missing = Format(R"({{"computeUnitTid": {0}}})", kMissing);
  const std::string flows = "{" + flow(77, script, missing) + ", " + flow(78, missing, script) + "}";
  const std::string scriptRow =
      Format(R"("{0}": {{"tid": {0}, "dynamicProperties": [{1}]}})", Id("Script"), kAnyProperty);
  // Without its class, the walk names the unit, and so do the fail hooks of the node where the walk stopped.
  const std::string unregistered = Format("计算单元{0}不存在！[77]", kMissing);
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"{" + scriptRow + "}", {Format("ComputeUnitTable has no row [{0}]", kMissing)}},
      {Format(R"({{{0}, "{1}": {{"tid": {1}}}}})", scriptRow, kMissing),
       {unregistered, "failed at Script: " + unregistered}},
  };
  InstallTable<EntityFlowTable>(flows);
  for (const auto& [units, messages] : cases) {
    InstallTable<ComputeUnitTable>(units);
    EXPECT_FALSE(Run(Subject(), 77)) << messages[0];
    EXPECT_FALSE(Property("Water")) << messages[0];
    const std::vector<std::string> logged = TakeErrors();
    ASSERT_EQ(logged.size(), messages.size()) << Join(logged, "\n");
    for (size_t i = 0; i < logged.size(); ++i) EXPECT_THAT(logged[i], HasSubstr(messages[i]));
  }

  // Resumed at the script, the run meets the missing unit only in the hooks of the node before it.
  const Ref<FlowRunning> record = FlowRunning::New();
  record->ComputeUnitIndex()->AddItem(Int64::New(2));
  Subject()->FlowRunningMap()->SetItem(78, record);
  EXPECT_FALSE(Run(Subject(), 78));
  EXPECT_FALSE(Property("Water"));
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr(Format("计算单元{0}不存在！[78]", kMissing))));
  EXPECT_TRUE(Subject()->FlowRunningMap()->ContainsKey(78)) << "the failed run leaves the flow waiting";
}

TEST_F(Runs, AMissingValueFailsOnlyItsStep) {
  EXPECT_TRUE(RunSteps("if not DURABILITY_REDUCE\n  DURABILITY_INITIALIZE VALUE=3 on=Water"));
  EXPECT_EQ(Get<Int64>("Water"), 3);
  EXPECT_TRUE(log.Contains("CUDurabilityReduce lacks static value [1]"));
}

TEST_F(Runs, ARunIsRefusedForTheWrongEntity) {
  Install(R"(
    entity Well = 10
      flow Draw = 11
        Trace
      flow Deep = 12
        when LEVEL=2
          Trace
        when LEVEL=3
          Trace
      flow Again = 13
        self = ENTITY_UID_LIST_FOR_SELF
        EXECUTE_FLOW ID=Again UID_LIST=self
  )");
  const Ref<Entity> well = AddEntity("Well");
  EXPECT_FALSE(Run(Entity::New(9, 10, 1, 0), "Well.Draw") || Run(Subject(), "Well.Draw") || Run(well, "Well.Deep") ||
               Create("Well.Draw") || Run(well, "Well.Again") ||
               Run(AddEntity("Well", {{DynamicPropertyCode::LEVEL, 0}}), "Well.Draw"));
  EXPECT_THAT(
      TakeErrors(),
      ElementsAre("对象[9]不存在，但是对象唯一编号不为0！", "对象[2]的编号[990000000]与流程[11]的对象编号[10]不一致！",
                  "计算流程[12]不存在！", "执行没有对象实例的流程的第一个计算单元[6400000]不是[升级]！[11]",
                  "Flow [13] is nested too deeply", "对象未创建完成，不能执行其它流程！[11, 6400000]"));
}

// Flows that run each other without end must fail before the stack does: runs nest 64 deep and no deeper.
TEST_F(Runs, RunsNestSixtyFourDeep) {
  Install(R"(
    extend Subject
      flow Down = 21
        self = ENTITY_UID_LIST_FOR_SELF
        if Script on=Water
          EXECUTE_FLOW ID=Down UID_LIST=self
  )");
  // Each run takes one from the Water that it finds, and runs the next while there was some.
  script = [](ComputeUnitParam& param) {
    const int64_t left = ValueOf(param.GetDynamicProperty<Int64>(kAnyProperty));
    if (left == 0) return ComputeUnit::Fail();
    param.SetDynamicProperty(kAnyProperty, Int64::New(left - 1));
    return ComputeUnit::Success;
  };
  for (const auto& [depth, admitted] : {std::pair{64, true}, {65, false}}) {
    SetSubject(AddEntity("Subject", {{"Water", depth - 1}}));
    EXPECT_EQ(Run(Subject(), "Subject.Down"), admitted) << depth;
  }
  EXPECT_THAT(TakeErrors(), ElementsAre("Flow [21] is nested too deeply"));
}

// What a run asks to do on its success is done once it commits, and never for a run that failed.
TEST_F(Runs, SuccessActionsFollowOnlyTheRunsThatCommit) {
  std::vector<int64_t> done;
  script = [&done](ComputeUnitParam& param) {
    const int64_t water = ValueOf(param.GetDynamicProperty<Int64>(kAnyProperty));
    Manager().WhenRequestSucceeds([&done, water] { done.push_back(water); });
    return water == 0 ? ComputeUnit::Fail() : ComputeUnit::Success;
  };
  for (const int64_t water : {0, 1, 0, 2}) {
    SetSubject(AddEntity("Subject", {{"Water", water}}));
    EXPECT_EQ(RunSteps("Script on=Water"), water != 0) << water;
  }
  Settle();
  EXPECT_THAT(done, ElementsAre(1, 2));
}

// An action follows the layer in which it was asked for: a rolled-back inner layer drops its own and none of the outer
// layer's, however often it happens.
TEST_F(Runs, ARolledBackInnerLayerDropsOnlyItsOwnSuccessActions) {
  std::vector<int> done;
  OnWorker([&] {
    TransactionManager& transactions = *TransactionManager::Instance();
    const auto note = [&](int value) { Manager().WhenRequestSucceeds([&done, value] { done.push_back(value); }); };
    ASSERT_TRUE(transactions.Start());
    note(1);
    ASSERT_TRUE(transactions.Start());
    note(2);
    transactions.Break();
    note(3);
    ASSERT_TRUE(transactions.Start());
    transactions.Break();
    transactions.Commit(/*requireSync=*/false);
  });
  Settle();
  EXPECT_THAT(done, ElementsAre(1, 3));
}

// Actions of one stack run newest first, each in the place of one of its own; the others keep their places.
TEST_F(Runs, AStacksSuccessActionsRunNewestFirstInTheirOwnPlaces) {
  std::vector<std::string> done;
  OnWorker([&] {
    TransactionManager& transactions = *TransactionManager::Instance();
    const auto note = [&](const void* stack, std::string value) {
      const SuccessActions::Stacked stacked(stack);
      Manager().WhenRequestSucceeds([&done, value] { done.push_back(value); });
    };
    const int a = 0, b = 0;
    ASSERT_TRUE(transactions.Start());
    note(&a, "a1");
    note(nullptr, "x");
    note(&b, "b1");
    ASSERT_TRUE(transactions.Start());
    note(&a, "a2");
    transactions.Commit(/*requireSync=*/false);
    note(&b, "b2");
    transactions.Commit(/*requireSync=*/false);
  });
  Settle();
  EXPECT_THAT(done, ElementsAre("a2", "x", "b2", "a1", "b1"));
}

// A run that commits on a worker leaves its success actions to the main thread.
TEST_F(Runs, AWorkersSuccessActionsAreDoneOnTheMainThread) {
  std::thread::id doneOn;
  OnWorker([&] {
    TransactionManager& transactions = *TransactionManager::Instance();
    ASSERT_TRUE(transactions.Start());
    Manager().WhenRequestSucceeds([&doneOn] { doneOn = std::this_thread::get_id(); });
    transactions.Commit(/*requireSync=*/false);
  });
  Settle();
  EXPECT_EQ(doneOn, std::this_thread::get_id());
}

TEST_F(Runs, PropertiesGoBackToWhereTheirGroupsKeepThem) {
  RegisterExternalAction(std::make_shared<LinkedCoins>());
  const Ref<Entity> parent = AddEntity("Subject");
  SetSubject(AddEntity("Subject", {{"Water", 1}}, parent));
  std::vector<std::string> changes;
  Manager().DynamicPropertyChangeEvent.Add([&](Ptr<Entity> owner, Tid tid, const Any& value, bool fromServer) {
    changes.push_back(Format("{0}.{1}={2}", owner->Uid(), tid, value.HasValue() ? value.ToString() : "none"));
  });
  script = [](ComputeUnitParam& param) {
    param.DeleteDynamicProperty(kAnyProperty);
    param.SetDynamicProperty(904, 8);
    return ComputeUnit::Success;
  };
  EXPECT_TRUE(RunSteps(R"(
    DURABILITY_INITIALIZE VALUE=5 on=Days
    DURABILITY_INITIALIZE VALUE=6 on=Stock
    DURABILITY_INITIALIZE VALUE=7 on=Scratch
    Script on=Water
  )"));
  EXPECT_EQ(Dump(Manager().GetDynamicProperties()), "{901: 5}");
  EXPECT_EQ(Dump(parent->DynamicPropertyMap()), "{65600: 1, 902: 6}");
  EXPECT_EQ(Dump(Subject()->DynamicPropertyMap()), "{65600: 1, 904: 8}");
  EXPECT_THAT(changes, ElementsAre("2.901=5", "1.902=6", "2.900=none", "2.65600=1", "2.904=8"));
}

// A main key is the entity's own: the entity's value stands over a linked one, and it always goes back, so one that a
// run dropped is gone and heard of. One kept elsewhere is not lost because the entity lacks it.
TEST_F(Runs, MainKeysAreTheEntitysOwnAndAlwaysGoBack) {
  struct LinkedRank : LinkedCoins {
    std::vector<Tid> GetLinkedDynamicProperties() override { return {904, 906}; }
  };
  RegisterExternalAction(std::make_shared<LinkedRank>());
  Install(R"(
    properties Ranks = 5  target=Group
      Rank = 906  isMainKey
    entity Hut = 40
      variant LEVEL=1  Rank=0
      flow Drop = 41
        Script
  )");
  const Ref<Entity> hut = AddEntity("Hut", {{"Coins", 2}});
  OnWorker([&] {
    TransactionScope transaction;
    Manager().GetDynamicProperties()->SetItem(906, Int64::New(3));
    transaction.Commit(true);
  });
  std::vector<std::string> changes;
  Manager().DynamicPropertyChangeEvent.Add([&](Ptr<Entity> owner, Tid tid, const Any& value, bool) {
    changes.push_back(Format("{0}={1}", tid, value.HasValue() ? value.ToString() : "none"));
  });
  std::vector<Tid> seen;
  script = [&](ComputeUnitParam& param) {
    seen = param.GetDynamicPropertyKeys();
    param.SetDynamicPropertyOriginal(DynamicPropertyCode::LEVEL, nullptr);
    return ComputeUnit::Success;
  };
  ASSERT_TRUE(Run(hut, "Hut.Drop"));
  EXPECT_THAT(TakeErrors(), testing::Each(HasSubstr("[65600], which it does not declare")));
  EXPECT_THAT(seen, testing::UnorderedElementsAre(904, 65600));
  EXPECT_EQ(Dump(hut->DynamicPropertyMap()), "{904: 2}");
  EXPECT_EQ(Dump(Manager().GetDynamicProperties()), "{906: 3}");
  EXPECT_THAT(changes, ElementsAre(Format("{0}=none", kAnyProperty), "65600=none", "904=2"));
}

// A run finds its properties in this order: those of its units, the linked ones, those of its resources, and then the
// entity's main keys.
TEST_F(Runs, TheWorkingSetHoldsThePropertiesInTheOrderThatTheRunFindsThem) {
  RegisterExternalAction(std::make_shared<LinkedCoins>());
  Install(R"(
    extend Subject
      flow Look = 500  resourceLinkedDynamicProperties=[Days]
        Script on=Water
  )");
  SetSubject(AddEntity("Subject", {{"Water", 1}, {"Coins", 2}}));
  OnWorker([&] {
    TransactionScope transaction;
    Manager().GetDynamicProperties()->SetItem(901, Int64::New(5));
    transaction.Commit(true);
  });
  std::vector<Tid> seen;
  script = [&](ComputeUnitParam& param) {
    seen = param.GetDynamicPropertyKeys();
    return ComputeUnit::Success;
  };
  ASSERT_TRUE(Run(Subject(), "Subject.Look"));
  EXPECT_THAT(seen, ElementsAre(900, 904, 901, DynamicPropertyCode::LEVEL));
}

// A property kept nowhere is not the run's to gather, even when a unit names it; as a main key it is still the
// entity's own, and the run sees it.
TEST_F(Runs, AMainKeyKeptNowhereIsReadFromTheEntity) {
  Install(R"(
    properties Marks = 6  target=None
      Mark = 907  isMainKey
    entity Hut = 40
      variant LEVEL=1  Mark=2
      flow Peek = 41
        Script on=Mark
  )");
  const Ref<Entity> hut = AddEntity("Hut", {{"Mark", 2}});
  int64_t seen = 0;
  script = [&](ComputeUnitParam& param) {
    seen = ValueOf(param.GetDynamicProperty<Int64>(kAnyProperty));
    return ComputeUnit::Success;
  };
  ASSERT_TRUE(Run(hut, "Hut.Peek"));
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(Dump(hut->DynamicPropertyMap()), "{65600: 1, 907: 2}");
}

// Whatever shows a property holds its object, and the entity's properties are walked in order.
TEST_F(Runs, StoringAPropertyChangesItsObjectInPlace) {
  SetSubject(AddEntity("Subject", {{"Water", 1}, {"Coins", 2}}));
  const Ref<Object> water = Property("Water");
  script = [](ComputeUnitParam& param) {
    param.SetDynamicProperty(kAnyProperty, Int64::New(5));
    return ComputeUnit::Success;
  };
  ASSERT_TRUE(RunSteps("Script on=Water"));
  EXPECT_EQ(Dump(Subject()->DynamicPropertyMap()), "{65600: 1, 900: 5, 904: 2}");
  EXPECT_TRUE(Same(Property("Water"), water));
}

// A property that a run deletes and makes anew goes back as the new object to an entity, but into the object that a
// global property already has, which whatever shows it holds.
TEST_F(Runs, AGlobalPropertyThatARunMakesAnewKeepsItsObject) {
  Set("Water", 1);
  Set("Days", 1);
  const Ref<Object> water = Property("Water"), days = Property("Days");
  script = [](ComputeUnitParam& param) {
    param.DeleteDynamicProperty(kAnyProperty);
    param.SetDynamicProperty(kAnyProperty, Int64::New(5));
    return ComputeUnit::Success;
  };
  ASSERT_TRUE(RunSteps("Script on=Water"));
  ASSERT_TRUE(RunSteps("Script on=Days"));
  EXPECT_EQ(Get<Int64>("Water"), 5);
  EXPECT_EQ(Get<Int64>("Days"), 5);
  EXPECT_FALSE(Same(Property("Water"), water));
  EXPECT_TRUE(Same(Property("Days"), days));
}

TEST_F(Runs, CallerAndNestedRunSeeEachOthersPropertiesUnlessThatFails) {
  Install(R"(
    extend Subject
      flow Add = 11
        DURABILITY_INCREASE VALUE=10 on=Water
        DURABILITY_INITIALIZE VALUE=2 on=Days
      flow Spoil = 12
        DURABILITY_INCREASE VALUE=100 on=Water
        Trace static.1=Fail
  )");
  EXPECT_TRUE(RunSteps(R"(
    DURABILITY_INITIALIZE VALUE=1 on=Water
    self = ENTITY_UID_LIST_FOR_SELF
    EXECUTE_FLOW_FOR_SUCCESS_AFTER_FAIL ID=Spoil UID_LIST=self
    EXECUTE_FLOW ID=Add UID_LIST=self
    DURABILITY_INCREASE VALUE=1 on=Days
  )"));
  EXPECT_EQ(Get<Int64>("Water"), 11);
  EXPECT_EQ(Get<Int64>("Days"), 3);
}

// A nested run that raises the level moves the caller on to the next level's steps, which find their own properties.
TEST_F(Runs, AfterANestedRunTheCallerReadsThePropertiesOfTheLevelItHasComeTo) {
  Install(R"(
    entity Plant = 30
      variant LEVEL=1
      variant LEVEL=2
      flow Up = 31
        DURABILITY_INITIALIZE VALUE=2 on=LEVEL
      flow Look = 32
        Trace
      flow Grow = 33
        when LEVEL=1
          self = ENTITY_UID_LIST_FOR_SELF
          EXECUTE_FLOW ID=Up UID_LIST=self
          EXECUTE_FLOW ID=Look UID_LIST=self
          Trace static.1=Fail
        when LEVEL=2
          Trace
          Trace
          Trace
          DURABILITY_REDUCE VALUE=1 on=Water
  )");
  EXPECT_TRUE(Run(AddEntity("Plant", {{"Water", 5}}), "Plant.Grow")) << Join(TakeErrors(), "\n");
}

// The parent of a run is its entity's, so that what the run creates of a child's kind goes under the same parent.
TEST_F(Runs, AChildsFlowCreatesAnotherUnderItsOwnParent) {
  Install(R"(
    entity Farm = 10
    entity Plot = 20  parent=Farm count=2
      flow Create = 21
        UPGRADE
      flow Sprout = 22
        EXECUTE_FLOW ID=Create
  )");
  const Ref<Entity> farm = AddEntity("Farm");
  ASSERT_TRUE(Run(AddEntity("Plot", {}, farm), "Plot.Sprout"));
  EXPECT_THAT(ToPlain(farm->Children()), ElementsAre(2, 3));
  EXPECT_EQ(Manager().GetEntity(3)->Parent(), farm->Uid());
}

// Once a run has made its entity it reads what is kept above it; a property kept nowhere stays the run's own.
TEST_F(Runs, ACreatingRunMayUsePropertiesKeptNowhere) {
  Install(R"(
    entity Furrow = 20
      flow Dig = 21
        UPGRADE
        DURABILITY_INITIALIZE VALUE=7 on=Scratch
        DURABILITY_INCREASE VALUE=1 on=Scratch
  )");
  EXPECT_TRUE(Create("Furrow.Dig")) << Join(TakeErrors(), "\n");
}

TEST_F(Runs, StepsOfOneUnitTakeTheirParametersInOrder) {
  const Ref<Entity> first = AddEntity("Subject"), second = AddEntity("Subject");
  constexpr Tid kTransfer = ComputeUnitCode::OWNERSHIP_TRANSFER;
  EXPECT_TRUE(
      RunSteps("OWNERSHIP_TRANSFER\nOWNERSHIP_TRANSFER", {{kTransfer, second->Uid()}, {kTransfer, first->Uid()}}));
  EXPECT_EQ(Subject()->Owner()->Value(), first->Uid());
}

TEST_F(Runs, StaticValuesComeFromAncestorsOtherLevelsAndBuffs) {
  Install(R"(
    entity Farm = 10
      static Size = 100  buffs=[5]
    entity Plot = 20  parent=Farm
      static Yield = 0
      variant LEVEL=1  Yield=10
      variant LEVEL=2  Yield=20
      flow Read = 21
        Script static.1=parent.Size static.2=Yield
  )");
  buffs->kinds = {{1, {.type = BuffTypeCode::STATIC_PROPERTY, .value = 50, .condition = 5}},
                  {2, {.type = BuffTypeCode::STATIC_PROPERTY, .value = 50, .condition = 6}}};
  const Ref<Entity> farm = AddEntity("Farm");
  farm->BuffList()->AddItems({Buff::New(1, 1, 1), Buff::New(2, 1, 1)});
  script = [](ComputeUnitParam& param) {
    EXPECT_EQ(param.GetStaticValue<int64_t>(1), 150);
    EXPECT_EQ(param.GetStaticValue<int64_t>(2), 10);
    EXPECT_EQ(param.GetStaticValue<int64_t>(2, {{DynamicPropertyCode::LEVEL, 1}}), 20);
    EXPECT_EQ(param.GetStaticValue<int64_t>(2, {{DynamicPropertyCode::LEVEL, -5}}), std::nullopt);
    return ComputeUnit::Success;
  };
  EXPECT_TRUE(Run(AddEntity("Plot", {}, farm), "Plot.Read"));
}

TEST_F(Runs, TheIndexFollowsARollback) {
  for (int i = 0; i < 3; ++i) AddEntity("Subject");
  OnWorker([&] {
    {
      TransactionScope transaction;
      Manager().RemoveEntity(1);
      Manager().AddEntity(Entity::New(9, Id("Subject"), 4, 0));
      EXPECT_EQ(Manager().LargestUid(), 9);
    }
    EXPECT_EQ(Manager().LargestUid(), 3);
    EXPECT_EQ(Manager().CountOfKind(Id("Subject")), 3);
    EXPECT_EQ(Manager().EntitiesOfKind(Id("Subject")).front()->Uid(), 1);
  });
}

TEST_F(Runs, AManagerThatIsShutDownHoldsNothingAndRefusesFlows) {
  Install("extend Subject\n  flow Tick = 11  clientExecute\n    NOW_TIME");
  const Ref<TarnwickManager> manager = TarnwickManager::Instance();
  AddEntity("Subject");
  ASSERT_EQ(manager->GetComputeUnitTid<CUTrace>(), 6'400'000);
  SingletonManager::Shutdown({manager});

  EXPECT_FALSE(manager->Initialized());
  EXPECT_EQ(manager->GetEntities()->Count(), 0);
  EXPECT_FALSE(manager->GetComputeUnit(6'400'000));
  EXPECT_EQ(manager->GetComputeUnitTid<CUTrace>(), -1);
  std::optional<bool> answer;
  manager->Do(1, 11, [&](Uid, Tid, bool state) { answer = state; });
  EXPECT_EQ(answer, false);
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
  EXPECT_FALSE(OnWorker([&] { return manager->DoNow(1, 11, {}, {}) || manager->DoClient(1, 11); }));
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("Tarnwick管理器数据未初始化完成！[11]"));
}

// Only a commit of the outermost layer, or a call outside any, hands the data on: entities first.
TEST_F(Runs, TheDataIsHandedOnOnlyWhenNoOuterLayerIsOpen) {
  struct Keeper : IDataPersistent {
    void OnLogin(LoginCallback) override {}
    void WriteEntities(Ptr<EntityMap>) override { writes.push_back("entities"); }
    void WriteDynamicProperties(Ptr<PropertyMap>) override { writes.push_back("properties"); }
    std::vector<std::string> writes;
  };
  const auto keeper = std::make_shared<Keeper>();
  RegisterExternalAction(keeper);
  OnWorker([&] {
    TransactionScope outer;
    {
      TransactionScope inner;
      Manager().AddEntity(Entity::New(7, Id("Subject"), 7, 0));
      Manager().HandleDataPersistent();
      inner.Commit(false);
    }
    EXPECT_THAT(keeper->writes, testing::IsEmpty());
    outer.Commit(false);
  });
  EXPECT_THAT(keeper->writes, ElementsAre("entities", "properties"));
  OnWorker([&] { Manager().HandleDataPersistent(); });
  EXPECT_EQ(keeper->writes.size(), 4u);
}

struct RunsBeforeStart : LogicTest {
  void SetUp() override {}
};

TEST_F(RunsBeforeStart, ALaterLibrarysUnitReplacesAnEarlierOne) {
  DeclareUnit<CUFrozenTime>({"CUFrozenTime", "server"}, ComputeUnitCode::NOW_TIME);
  DeclareUnit<CUTrace>({"CUTrace", "project"}, ComputeUnitCode::NOW_TIME).TakesRequestParam();
  StartLogic();
  EXPECT_TRUE(RunSteps("NOW_TIME"));
  EXPECT_EQ(Output<int64_t>(ComputeUnitCode::NOW_TIME), 42);
  EXPECT_FALSE(ComputeUnitTable::Get(ComputeUnitCode::NOW_TIME)->hasRequestParam);
  EXPECT_EQ(Manager().GetComputeUnitTid<CUFrozenTime>(), ComputeUnitCode::NOW_TIME);
}

TEST_F(RunsBeforeStart, AFlowWaitsForItsTasks) {
  MemoryResources::Install();
  MemoryCounters::Install();
  MemoryTasks::Install();
  StartLogic<ResourceManager, TaskCounterManager, TaskManager>();
  EXPECT_EQ(Manager().Priority(), TaskManager::Instance()->Priority() + 100);
  Install("extend Subject\n  flow Locked = 11  taskTides=[7]\n    NOW_TIME");
  EXPECT_FALSE(Run(Subject(), 11));
  EXPECT_THAT(TakeErrors(), ElementsAre("计算流程[11]条件不满足！"));
}

}  // namespace
}  // namespace tarnwick

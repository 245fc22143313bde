/*
 * Checks which soda formulas count as studied, how their product bonuses move from available to
 * claimed, and how many sodas the running main and order tasks ask for. The shared table texts
 * declare the sodas, formulas and tasks; a test joins the ones it needs, sets the saved state and
 * subscribes before LogIn. Changes in play then go through Push, PushEntity or a worker
 * transaction, and each step compares the events with the totals. Main tasks count by themselves,
 * while order tasks count only as long as an express order lists them.
 */
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/singletons/crafting/soda_formula.h"
#include "project/singletons/crafting/soda_input.h"
#include "project/singletons/scene_configs.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/table/tasks.schema.h"
#include "support/project/singleton_fixture.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Prop = logic::DynamicPropertyCode;

/// Cola and Tonic are sodas, Wood is not.
constexpr std::string_view kSodas = R"(
entity SodaMaker = 8193
entity ExpressOrders = 10113
table ResourceTable  db_type=2 type=[777]
  Wood = 7
  Cola = 11  type=[ResourceTypeCode.SODA]
  Tonic = 12  type=[ResourceTypeCode.SODA]
table SodaWikiTable
  Cola
  Tonic
table ResourcePackageTable
  Colas = 61  resource=[Cola, Wood] count=[2, 1]
  Logs = 63  resource=[Wood] count=[2]
  Tonics = 64  resource=[Tonic] count=[1]
)";

// Adds two ways to change the studied formulas: OnLogic alters live data after the login,
// StudiedAtLogin alters what the next login or reconnect will bring.
class Sodas : public SingletonTest {
 protected:
  /// Changes the logic's data on the worker, in a transaction, and lets the client hear of it.
  void OnLogic(const std::function<void(TarnwickManager&)>& change) {
    OnWorker([&] {
      TransactionScope transaction;
      change(*TarnwickManager::Instance());
      transaction.Commit(false);
    });
    Digest();
  }
  // Replaces the saved list as a whole, and has no effect on a running session until LogIn or
  // Reconnect reads it.
  void StudiedAtLogin(std::vector<int64_t> formulas) {
    const Ref<List<Int64>> list = List<Int64>::New(formulas);
    (*saved.logic.mutable_dynamic_property_map())[Prop::G_STUDIED_CONVERSION_FORMULA] =
        ProtobufUtility::Encode(ProtobufUtility::ToCode(list), list);
  }
};

// 21 turns Logs into Colas, 22 makes something that is no soda, and 23 has neither input nor
// output. 29 makes Tonics on another machine. 22 and 23 share goal task 2, so one push concerns
// both. 24 and 25 have only a bonus row, and 25 has no goal task at all.
constexpr std::string_view kFormulas = R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
  3
table TwResourceConversionTable  entities=[SodaMaker]
  21  input=[Logs] output=Colas
  22  output=Logs
  23
  29  entities=[12417] output=Tonics
table SodaMakerProduceExtraInfoTable
  21  product_goal_task=1
  22  product_goal_task=2
  23  product_goal_task=2
  24  product_goal_task=3
  25
)";

TEST_F(Sodas, ProductBonusesAreAvailableFromCompleteAndClaimedAtOverAlsoAtTheLogin) {
  StartSingletons(std::string(kSodas) + std::string(kFormulas));
  // 29 is for another machine and 21 is there twice; the soda list must come out as 21 alone.
  StudiedAtLogin({29, 21, 21});
  // One task in each state: 1 makes 21's bonus available, 3 makes 24's claimed, and 2 has merely
  // started, so 22 and 23 stay silent.
  Held(1, kComplete), Held(2, kStart), Held(3, kOver);
  Hear(SodaFormula::OnSodaFormulaStudied, "studied");
  Hear(SodaFormula::OnProductBonusAvailable, "available");
  Hear(SodaFormula::OnProductBonusClaimed, "claimed");
  LogIn();
  Step();
  EXPECT_THAT(Heard(), ElementsAre("available 21", "claimed 24")) << "in table order, and no studied event";
  EXPECT_THAT(SodaFormula::StudiedFormula(), ElementsAre(21)) << "29 is another machine's";
  // IsFormulaStudied answers for the whole studied list, whatever the machine, while
  // StudiedFormula holds only the soda maker's formulas.
  EXPECT_TRUE(SodaFormula::IsFormulaStudied(29));
  EXPECT_FALSE(SodaFormula::IsFormulaStudied(22));

  const struct {
    std::function<void()> act;
    std::vector<std::string> heard;
  } cases[] = {
      {[this] { Push(2, kComplete); }, {"available 22", "available 23"}},
      {[this] { Push(2, kComplete); }, {}},
      {[this] { Push(2, kOver); }, {"claimed 22", "claimed 23"}},
      {[this] { Push(1, kOver); }, {"claimed 21"}},
      {[this] {
         OnLogic([](TarnwickManager& logic) {
           const auto list = logic.GetDynamicProperty<List<Int64>>(Prop::G_STUDIED_CONVERSION_FORMULA);
           // Three additions in one commit give one event: 29 is not the soda maker's, and the
           // second 22 is already known.
           list->AddItem(Int64::New(22)), list->AddItem(Int64::New(29)), list->AddItem(Int64::New(22));
         });
       },
       {"studied 22"}},
  };
  for (const auto& [act, expected] : cases) {
    act();
    EXPECT_EQ(Heard(), expected);
  }
  // A claimed bonus is no longer available. 21 went through both states, and 24 was claimed from
  // the login on.
  for (const Tid formula : {21, 22, 23, 24}) {
    EXPECT_FALSE(SodaFormula::IsProductBonusAvailable(formula)) << formula;
    EXPECT_TRUE(SodaFormula::IsProductBonusClaimed(formula)) << formula;
  }
  // Without a goal task there is nothing that could claim the bonus.
  EXPECT_FALSE(SodaFormula::IsProductBonusClaimed(25));
  EXPECT_THAT(SodaFormula::StudiedFormula(), ElementsAre(21, 22));
}

TEST_F(Sodas, AStudiedListCreatedInPlayAnnouncesEachSodaFormulaOnce) {
  StartSingletons(std::string(kSodas) + std::string(kFormulas));
  Hear(SodaFormula::OnSodaFormulaStudied, "studied");
  // A listener may ask at once whether the formula it hears of is studied.
  std::vector<bool> studiedWhenHeard;
  // Asks from inside the event, so the formula has to be recorded as studied before its listeners
  // are called.
  const Subscription asking = SodaFormula::OnSodaFormulaStudied.Subscribe(
      [&](Tid formula) { studiedWhenHeard.push_back(SodaFormula::IsFormulaStudied(formula)); });
  LogIn();
  Step();
  EXPECT_FALSE(SodaFormula::IsFormulaStudied(21));
  OnLogic([](TarnwickManager& logic) {
    logic.GetDynamicProperties()->SetItem(Prop::G_STUDIED_CONVERSION_FORMULA,
                                          List<Int64>::New(std::vector<int64_t>{23, 29, 21, 23}));
  });
  // List order, with the repeated 23 and the foreign 29 dropped.
  EXPECT_THAT(Heard(), ElementsAre("studied 23", "studied 21"));
  EXPECT_THAT(studiedWhenHeard, ElementsAre(true, true));
  StudiedAtLogin({23, 29, 21, 23});  // what the server now holds
  Reconnect();
  Step();
  EXPECT_THAT(Heard(), IsEmpty()) << "a reconnect derives nothing again";
  // Adds to the list held after the reconnect, so a subscription lost on the way would show up as
  // a missing "studied 22".
  OnLogic([](TarnwickManager& logic) {
    logic.GetDynamicProperty<List<Int64>>(Prop::G_STUDIED_CONVERSION_FORMULA)->AddItem(Int64::New(22));
  });
  EXPECT_THAT(Heard(), ElementsAre("studied 22")) << "and still follows the list";
}

TEST_F(Sodas, AFormulasInputAndSodaAreCachedOnlyWhenThereAreSome) {
  StartSingletons(std::string(kSodas) + std::string(kFormulas));
  LogIn();
  Step();
  // 404 has no row in any table and must give the same plain "nothing" as a formula without input
  // or soda.
  const struct {
    Tid formula;
    std::vector<std::pair<Tid, int64_t>> input;  // empty: none
    Tid soda;
  } cases[] = {
      {21, {{7, 2}}, 11},  // makes Colas, takes Logs
      {22, {}, 0},         // makes Logs, which is no soda
      {23, {}, 0},         // neither
      {29, {}, 12},       {404, {}, 0},
  };
  // The second round asks again after the first has filled the caches, and every answer must be
  // the same, also where nothing was cached.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [formula, input, soda] : cases) {
      SCOPED_TRACE(Format("formula {0}, round {1}", formula, round));
      // A null pointer stands for "no input"; an empty map is not returned in its place.
      const CountMap* found = SodaFormula::GetFormulaInput(formula);
      if (input.empty()) {
        EXPECT_FALSE(found);
      } else {
        ASSERT_TRUE(found);
        std::vector<std::pair<Tid, int64_t>> counts;
        for (const auto& [resource, count] : *found) counts.emplace_back(resource, count);
        EXPECT_EQ(counts, input);
      }
      EXPECT_EQ(SodaFormula::GetFormulaOutputSodaTid(formula), soda);
    }
  }
  // 21 makes Colas, a package of Cola and Wood, and is kept with soda 11; 29 is kept with 12. 22,
  // 23 and 404 gave 0 and must not be in the map.
  std::vector<Tid> cached;
  for (const auto& [formula, soda] : SodaFormula::FormulaOutputSodaTidMap()) cached.push_back(formula);
  EXPECT_THAT(cached, ElementsAre(21, 29)) << "what makes no soda is asked again";
}

// A counter's link names the resource to be made. "11" is Cola, "7" is Wood and no soda, and "x"
// and "11x" are not whole numbers. Were "11x" read as 11, its 6 would raise task 1's total for
// Cola from 5 to 11.
constexpr std::string_view kDemand = R"(
table CounterTable
  ColasMade = 7102  type=Catch link=["11"]
  WoodCut = 7103  type=Catch link=["7"]
  Junk = 7104  type=Catch link=["x"]
  HalfANumber = 7105  type=Catch link=["11x"]
table TaskTable  counter=[Catches] counter_value=[9]
  1  type=TaskTypeCode.MAIN input=Colas counter=[ColasMade, WoodCut, Junk, HalfANumber] counter_value=[3, 5, 4, 6]
  2  type=TaskTypeCode.MAIN input=Colas
  3  type=TaskTypeCode.ORDER input=Colas
  4  type=TaskTypeCode.MAIN input=Tonics
  5  type=TaskTypeCode.ORDER input=Tonics
  6  type=TaskTypeCode.ORDER input=Logs
)";

// Writes each total as "soda:count" in the map's own order, so ElementsAre checks the order too.
std::vector<std::string> Totals(const OrderedMap<Tid, int64_t>& totals) {
  std::vector<std::string> texts;
  for (const auto& [soda, count] : totals) texts.push_back(Format("{0}:{1}", soda, count));
  return texts;
}

TEST_F(Sodas, MainTasksOfTheConfiguredTypesNeedTheirInputsAndCountersSodasUntilOver) {
  StartSingletons(std::string(kSodas) + std::string(kDemand));
  // Both are running, but 3 is an ORDER task and must stay out of the main total.
  Held(1, kStart), Held(3, kStart);
  Hear(SodaInput::OnInputCountChangedForMainTask, "main");
  LogIn();
  Step();
  EXPECT_THAT(Heard(), IsEmpty()) << "what the login holds is counted quietly";
  EXPECT_THAT(Totals(SodaInput::SodaInputCountMapForMainTask()), ElementsAre("11:5")) << "2 in, 3 to make; 3 is ORDER";

  // The event carries the soda and its new total, not the difference: starting task 2 adds 2 to 5
  // and gives "main 11 7". Complete changes nothing, as a main task counts until Over. When the
  // last task for a soda ends, the event says 0 and the entry leaves the map. A repeated Over
  // finds nothing to take away.
  const struct {
    std::function<void()> act;
    std::vector<std::string> heard;
    std::vector<std::string> totals;
  } cases[] = {
      {[this] { Push(2, kStart); }, {"main 11 7"}, {"11:7"}},
      {[this] { Push(4, kStart); }, {"main 12 1"}, {"11:7", "12:1"}},
      {[this] { Push(2, kComplete); }, {}, {"11:7", "12:1"}},
      {[this] { Push(2, kOver); }, {"main 11 5"}, {"11:5", "12:1"}},
      {[this] { Push(1, kOver); }, {"main 11 0"}, {"12:1"}},
      {[this] { Push(1, kOver); }, {}, {"12:1"}},
      {[this] { Push(4, kOver); }, {"main 12 0"}, {}},
  };
  for (const auto& [act, expected, totals] : cases) {
    act();
    EXPECT_EQ(Heard(), expected);
    EXPECT_EQ(Totals(SodaInput::SodaInputCountMapForMainTask()), totals);
  }
}

// A main task that starts by itself at a storage point waits for the point's owner: its sodas count from then on.
TEST_F(Sodas, AMainTaskAtAStoragePointCountsOnceThePointsOwnerHasStarted) {
  // 8 and 10 share owner 9. The owner takes no input itself, so whatever is counted later comes
  // from the waiting tasks.
  StartSingletons(std::string(kSodas) + R"(
table TaskTypeTable
  TaskTypeCode.BRANCH  auto_receive start_type=TaskStartTypeCode.AUTO
table TaskMainStoragePointTable
  8  storage_point_owner=[9]
  10  storage_point_owner=[9]
table TaskTable  counter=[Catches] counter_value=[9]
  8  type=TaskTypeCode.BRANCH input=Colas
  9  type=TaskTypeCode.MAIN
  10  type=TaskTypeCode.BRANCH input=Tonics
)");
  // Makes BRANCH one of the task types that count as main, before the login so that the derivation
  // already goes by it.
  SodaInputMonoConfig::Instance()->taskType.push_back(TaskTypeCode::BRANCH);
  Held(8, kStart), Held(10, kStart);
  Hear(SodaInput::OnInputCountChangedForMainTask, "main");
  LogIn();
  Step();
  EXPECT_THAT(Totals(SodaInput::SodaInputCountMapForMainTask()), IsEmpty()) << "its owner has not started";
  // 10 ends while it is still waiting. It was never added, so nothing may be subtracted or
  // announced.
  Push(10, kOver);
  EXPECT_THAT(Heard(), IsEmpty());
  Push(9, kStart);  // 10 is over by now, and never counts
  EXPECT_THAT(Heard(), ElementsAre("main 11 2"));
  EXPECT_THAT(Totals(SodaInput::SodaInputCountMapForMainTask()), ElementsAre("11:2"));
}

TEST_F(SingletonTest, OrderTasksAreCountedOnceWhileSomeOrderListsThemAndUntilComplete) {
  StartSingletons(std::string(kSodas) + std::string(kDemand));
  constexpr Uid kOrdersUid = 7;
  LoggedInEntity(kOrdersUid, EntityCodeCode::EXPRESS_ORDER);
  // All three have started, yet none counts: no order lists them, and the entity has no order map
  // yet.
  Held(3, kStart), Held(5, kStart), Held(6, kStart);
  Hear(SodaInput::OnInputCountChangedForOrder, "orders");
  Hear(ExpressOrder::OnOrderMapCreate, "bound");
  LogIn();
  Step();
  EXPECT_FALSE(ExpressOrder::OrderMap());

  const auto onLogic = [this](const std::function<void(Dictionary<int64_t, DSExpressOrder>&)>& change) {
    OnWorker([&] {
      TransactionScope transaction;
      const Ptr<Entity> entity = TarnwickManager::Instance()->GetEntity(kOrdersUid);
      auto orders = entity->GetDynamicProperty<Dictionary<int64_t, DSExpressOrder>>(Prop::F_EXPRESS_ORDER_MAP);
      // The first call creates the map and fills it in the same transaction, which is why "bound"
      // and "orders" come together. Later calls find the map and raise no second "bound".
      if (!orders) {
        orders = Dictionary<int64_t, DSExpressOrder>::New();
        entity->DynamicPropertyMap()->SetItem(Prop::F_EXPRESS_ORDER_MAP, orders);
      }
      change(*orders);
      transaction.Commit(false);
    });
    Digest();
  };
  // The task ids are taken as given, so an order can list 404, which is in no table.
  const auto order = [](std::vector<int64_t> tasks) {
    const Ref<DSExpressOrder> made = DSExpressOrder::New();
    for (const int64_t task : tasks) made->Members().Tasks->AddItem(Int64::New(task));
    return made;
  };
  // Follows which orders still list a task. Order 2 repeats 3, so nothing changes; deleting order
  // 1 then leaves 3 counted through order 2, and Cola goes only when that is deleted too. Task 5
  // is listed by orders 3 and 4 and counted once. It ends at Complete, earlier than a main task
  // would, though both orders still list it.
  const struct {
    std::function<void()> act;
    std::vector<std::string> heard;
    std::vector<std::string> totals;
  } cases[] = {
      {[&] { onLogic([&](auto& orders) { orders.SetItem(int64_t{1}, order({3, 6})); }); },
       {"bound", "orders"},
       {"11:2"}},  // 6 takes no soda
      {[&] { onLogic([&](auto& orders) { orders.SetItem(int64_t{2}, order({3, 404})); }); }, {}, {"11:2"}},
      {[&] { onLogic([&](auto& orders) { orders.SetItem(int64_t{3}, order({5})); }); }, {"orders"}, {"11:2", "12:1"}},
      // 6 was counted, with no soda: that it goes is a change all the same.
      {[&] { onLogic([](auto& orders) { orders.DelItem(int64_t{1}); }); }, {"orders"}, {"11:2", "12:1"}},
      {[&] { onLogic([&](auto& orders) { orders.SetItem(int64_t{4}, order({5})); }); }, {}, {"11:2", "12:1"}},
      {[&] { onLogic([](auto& orders) { orders.DelItem(int64_t{2}); }); }, {"orders"}, {"12:1"}},
      {[this] { Push(5, kComplete); }, {"orders"}, {}},
  };
  // The index goes into the trace because the steps are lambdas and could not be told apart in a
  // failure.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(Format("change {0}", i));
    cases[i].act();
    EXPECT_EQ(Heard(), cases[i].heard);
    EXPECT_EQ(Totals(SodaInput::SodaInputCountMapForOrder()), cases[i].totals);
  }
  EXPECT_TRUE(ExpressOrder::OrderMap());
}

TEST_F(SingletonTest, ALaterExpressOrderEntityReplacesTheOrdersOfTheEarlierOne) {
  StartSingletons(std::string(kSodas) + std::string(kDemand));
  Hear(ExpressOrder::OnOrderMapCreate, "bound");
  LogIn();
  Step();
  const auto orders = Dictionary<int64_t, DSExpressOrder>::New();
  // An empty map is enough to be bound: "bound" tells that the map exists, not that it has orders.
  PushEntity(EntityMessage(7, EntityCodeCode::EXPRESS_ORDER, {{Prop::F_EXPRESS_ORDER_MAP, orders}}));
  EXPECT_THAT(Heard(), ElementsAre("bound"));
  EXPECT_TRUE(ExpressOrder::OrderMap());
  // The new entity has no orders yet: the earlier entity's are not its.
  PushEntity(EntityMessage(8, EntityCodeCode::EXPRESS_ORDER));
  EXPECT_FALSE(ExpressOrder::OrderMap());
  // With no map on the new entity there is nothing to bind, so dropping the old map is silent.
  EXPECT_THAT(Heard(), IsEmpty());
}

}  // namespace
}  // namespace project

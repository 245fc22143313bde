/*
 * Checks which unlocked resource ids the TimeMachineResTidListDataSource component lists and in
 * what order. One fixture puts the source on a screen beside a stored filter and count, then
 * raises unlock events by hand and records what the source tells. The other logs in a player whose
 * unlocked ids come from saved data, and checks how the demand of tasks and orders moves ids
 * forward. In both, handlers are attached before Initialize, because the first build of the list
 * happens there.
 */
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/singletons/crafting/soda_input.h"
#include "project/singletons/player_resource.h"
#include "project/ui/list/item_list.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/table/resource.schema.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/tables.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using testing::ElementsAre;

class TimeMachineList : public ScreenTest {
 protected:
  // Id 40 has both types, so it passes a filter of 5 as well as one of 6. Id 99, used below, has
  // no row and therefore no type at all.
  void SetUp() override {
    ScreenTest::SetUp();
    InstallGameContent(R"(
table ResourceTable
  20  type=[5]
  30  type=[6]
  40  type=[5, 6]
)");
  }
  // The filter is stored and both handlers are attached before Initialize, so the first recorded
  // event is the rebuild that Initialize causes.
  void ShowList(int64_t filter) {
    Show(R"("Type": {"components": {"DPStorageForInt64": {}}}, "Count": {"components": {"DPStorageForInt64": {}}},
      "List": {"components": {"TimeMachineResTidListDataSource": {"dpResTypeFilter": "../Type", "dpsResTidCount": "../Count"}}})");
    Store("Type", filter);
    Source().OnItemAdd.Add([this](IItemListDataSourceOf<int64_t>::ItemAddInfo info) {
      events.push_back(Format("add {0} at {1}", info.Data, info.Index));
    });
    Source().OnListRebuild.Add([this] { events.push_back("rebuild"); });
    Source().Initialize();
  }
  IItemListDataSourceOf<int64_t>& Source() const { return Part<IItemListDataSourceOf<int64_t>>("List"); }

  // Kept in order of arrival. An index is the position at the moment of the insertion, so later
  // additions can shift the entry.
  std::vector<std::string> events;
};

TEST_F(TimeMachineList, UnlockedTidsOfTheTypeComeInOrderOneByOne) {
  ShowList(5);
  EXPECT_TRUE(Source().DataList().empty()) << "nothing is unlocked yet";
  EXPECT_EQ(Stored<Int64>("Count"), 0);
  EXPECT_THAT(events, ElementsAre("rebuild"));

  // Traced: 40 enters an empty list at 0, 30 has only type 6 and is dropped, 20 sorts before 40
  // and so also enters at 0, and 99 has no type to match.
  for (const Tid tid : {40, 30, 20, 99}) PlayerResource::OnUnlockResTidAdd.Raise(tid);
  EXPECT_THAT(Source().DataList(), ElementsAre(20, 40));
  EXPECT_THAT(events, ElementsAre("rebuild", "add 40 at 0", "add 20 at 0"));
  EXPECT_EQ(Stored<Int64>("Count"), 2);
}

// A filter of 0 turns the type check off, so even 99, which has no table row, is listed. It
// arrives second but sorts last.
TEST_F(TimeMachineList, WithoutAFilterEveryUnlockedTidIsListed) {
  ShowList(0);
  for (const Tid tid : {40, 99, 20}) PlayerResource::OnUnlockResTidAdd.Raise(tid);
  EXPECT_THAT(Source().DataList(), ElementsAre(20, 40, 99));
}

/// Tonic is asked for by main task 4 and cola, once an order lists it, by order task 3; wood and 13 by nobody.
class TimeMachineDemand : public SingletonTest {
 protected:
  // SetUp logs this entity in and OrderListing looks it up again, so both must use the same uid.
  static constexpr Uid kOrdersUid = 7;

  void SetUp() override {
    StartSingletons(R"(
entity ExpressOrders = 10113
table ResourceTable  db_type=2 type=[777]
  Wood = 7
  Cola = 11  type=[ResourceTypeCode.SODA]
  Tonic = 12  type=[ResourceTypeCode.SODA]
table SodaWikiTable
  Cola
  Tonic
table ResourcePackageTable
  Colas = 61  resource=[Cola] count=[1]
  Tonics = 64  resource=[Tonic] count=[1]
table TaskTable  counter=[Catches] counter_value=[9]
  3  type=TaskTypeCode.ORDER input=Colas
  4  type=TaskTypeCode.MAIN input=Tonics
)");
    // Saved out of order, so a sorted list can't come from the saved order. It has to be in the
    // saved data before LogIn below.
    const Ref<List<Int64>> unlocked = List<Int64>::New(std::vector<int64_t>{13, 11, 7, 12});
    (*saved.logic.mutable_dynamic_property_map())[logic::DynamicPropertyCode::G_UNLOCKED_RESOURCES] =
        ProtobufUtility::Encode(ProtobufUtility::ToCode(unlocked), unlocked);
    LoggedInEntity(kOrdersUid, EntityCodeCode::EXPRESS_ORDER);
    Held(3, kStart), Held(4, kStart);
    LogIn();
    Step();
  }
  // Puts a new map holding one order under key 1 into the entity's property, so a second call
  // would replace the first order instead of adding to it. The write is committed on the worker
  // before Digest is called.
  void OrderListing(int64_t task) {
    OnWorker([&] {
      TransactionScope transaction;
      const Ptr<Entity> entity = TarnwickManager::Instance()->GetEntity(kOrdersUid);
      const auto orders = Dictionary<int64_t, DSExpressOrder>::New();
      const Ref<DSExpressOrder> order = DSExpressOrder::New();
      order->Members().Tasks->AddItem(Int64::New(task));
      orders->SetItem(int64_t{1}, order);
      entity->DynamicPropertyMap()->SetItem(logic::DynamicPropertyCode::F_EXPRESS_ORDER_MAP, orders);
      transaction.Commit(false);
    });
    Digest();
  }
};

TEST_F(TimeMachineDemand, SodasThatMainTasksAskForComeFirstThenThoseOfOrdersThenTheRest) {
  const Ref<Int64> filter = Int64::New(0);
  const Ptr<Component> component =
      AddBound<Component>("TimeMachineResTidListDataSource", {{"dpResTypeFilter", Given(filter)}});
  auto& source = *dynamic_cast<IItemListDataSourceOf<int64_t>*>(component.Get());
  int rebuilds = 0;
  source.OnListRebuild.Add(component, [&rebuilds](bool) { ++rebuilds; });
  source.Initialize();
  // Main task 4 takes package 64, which holds tonic, so 12 leads. Task 3 wants cola too, but no
  // order lists it yet, so 11 stays among the rest, sorted by id: 7, 11, 13.
  EXPECT_THAT(source.DataList(), ElementsAre(12, 7, 11, 13));

  rebuilds = 0;
  // Order task 3 takes package 61, one cola, so 11 moves up behind 12 while 7 and 13 keep their
  // order.
  OrderListing(3);
  ASSERT_THAT(SodaInput::SodaInputCountMapForOrder().Keys(), ElementsAre(11));
  EXPECT_THAT(source.DataList(), ElementsAre(12, 11, 7, 13));
  EXPECT_EQ(rebuilds, 1);

  // This count covers both filter writes below: the first must rebuild once and the second not at
  // all.
  rebuilds = 0;
  filter->SetValue(ResourceTypeCode::SODA);
  Digest();
  EXPECT_THAT(source.DataList(), ElementsAre(12, 11)) << "another type rebuilds the list";
  filter->SetValue(ResourceTypeCode::SODA);
  Digest();
  EXPECT_EQ(rebuilds, 1) << "the same type again changes nothing";
}

}  // namespace
}  // namespace project

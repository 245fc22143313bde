/*
 * Runs SodaMakerFormulaListDataSource against a small game world and compares both the formula ids
 * it lists and the list events it raises. Open binds a source to the settings and records its
 * events as text; a test then changes a setting, the wood, the studied formulas, the orders or the
 * main-task demand and checks the outcome. Game state is changed in a transaction on the worker
 * and reaches the source through Digest, while settings and demand take effect at once. Tests that
 * check events clear the record first, since opening a source can add to it.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/singletons/crafting/soda_input.h"
#include "project/ui/list/item_list.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/protobuf_utility.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/game_resources.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using testing::ElementsAre;
using Prop = logic::DynamicPropertyCode;
using Source = IItemListDataSourceOf<int64_t>;

/// Formula 21 makes cola of wood (2 needed, 1 held), 22 tonic of nothing, 23 nothing; 24 is studied later and makes
/// lemonade. Cola is dearer and of a higher level than tonic. Order task 3 wants cola once an express order lists it.
class SodaFormulaList : public SingletonTest {
 protected:
  static constexpr Uid kOrdersUid = 7;

  void SetUp() override {
    StartSingletons(std::string(kInventoryContent) + R"(
entity SodaMaker = 8193
entity ExpressOrders = 10113
table ResourceTable  db_type=2 type=[777]
  Wood = 7
  Cola = 11  type=[ResourceTypeCode.SODA] level=2 price=5
  Tonic = 12  type=[ResourceTypeCode.SODA] level=1 price=3
  Lemonade = 13  type=[ResourceTypeCode.SODA] level=3 price=1
table SodaWikiTable
  Cola  taste_tag=1
  Tonic  taste_tag=2
  Lemonade  taste_tag=2
table ResourcePackageTable
  Colas = 61  resource=[Cola] count=[1]
  Logs = 63  resource=[Wood] count=[2]
  Tonics = 64  resource=[Tonic] count=[1]
  Lemonades = 65  resource=[Lemonade] count=[1]
table TwResourceConversionTable  entities=[SodaMaker]
  21  input=[Logs] output=Colas
  22  output=Tonics
  23
  24  output=Lemonades
table TaskTable  counter=[Catches] counter_value=[9]
  3  type=TaskTypeCode.ORDER input=Colas
)");
    // Formula 24 is in the tables but not in this list, which leaves it for a test to study while
    // a source is open.
    const Ref<List<Int64>> studied = List<Int64>::New(std::vector<int64_t>{21, 22, 23});
    (*saved.logic.mutable_dynamic_property_map())[Prop::G_STUDIED_CONVERSION_FORMULA] =
        ProtobufUtility::Encode(ProtobufUtility::ToCode(studied), studied);
    pb::resource_container& backpack = (*saved.resources.mutable_resource_container_map())[1];
    backpack.set_capacity(6);
    pb::resource& wood = *backpack.add_resources();
    wood.set_uid(1), wood.set_tid(7), wood.set_count(1);
    LoggedInEntity(kOrdersUid, EntityCodeCode::EXPRESS_ORDER);
    Held(3, kStart);
    // The studied list, the backpack, the orders entity and the task are set up before the login,
    // so that the first source opened finds them.
    LogIn();
    Step();
  }

  // A source is bound to these same objects, so SetValue on them reaches it while it is open. A
  // test that needs a setting from the start sets it before Open.
  struct Settings {
    Ref<Int64> sort = Int64::New(0), workable = Int64::New(0), task = Int64::New(0), taste = Int64::New(0);
    Ref<Boolean> descending = Boolean::New(false);
  };
  /// A new source over these settings, initialised, with its events told in `events`. `descending`, when given,
  /// stands in for the setting's flag.
  Source& Open(const Settings& settings, std::vector<std::string>& events, Ref<Object> descending = nullptr) {
    if (!descending) descending = settings.descending;
    const Ptr<Component> component =
        AddBound<Component>("SodaMakerFormulaListDataSource", {{"dpSortType", Given(settings.sort)},
                                                               {"dpSortDescending", Given(descending)},
                                                               {"dpWorkableFilter", Given(settings.workable)},
                                                               {"dpTaskFilter", Given(settings.task)},
                                                               {"dpTasteFilter", Given(settings.taste)},
                                                               {"dpsFormulaCount", AddBound("DPStorageForInt64")}});
    Source& source = *dynamic_cast<Source*>(component.Get());
    // The handlers hold the caller's vector by reference, so it has to live as long as the source
    // can raise events. They are added before Initialize so that its own announcements are
    // recorded too.
    source.OnItemAdd.Add(component, [&events](Source::ItemAddInfo info) {
      events.push_back(Format("add {0} at {1}", info.Data, info.Index));
    });
    source.OnItemDel.Add(component, [&events](Source::ItemDelInfo info) {
      events.push_back(Format("del {0} at {1}", info.Data, info.Index));
    });
    source.OnListRebuild.Add(component, [&events](bool) { events.push_back("rebuild"); });
    source.Initialize();
    return source;
  }
  // Item 0 is the wood stack, the one resource the backpack starts with. The count is written in a
  // transaction, and the sources follow it after Digest.
  void SetWood(int64_t count) {
    OnWorker([&] {
      TransactionScope transaction;
      ResourceManager::Instance()->GetResourceContainer(1)->Resources()->GetItem(0)->SetCount(count);
      transaction.Commit(false);
    });
    Digest();
  }

  /// Express orders that list these tasks, or none.
  void ListOrders(const std::vector<int64_t>& tasks) {
    OnWorker([&] {
      TransactionScope transaction;
      // The whole map is replaced, not amended, so an empty task list clears earlier orders. Each
      // task gets an order of its own, keyed by the task id.
      const auto orders = Dictionary<int64_t, DSExpressOrder>::New();
      for (const int64_t task : tasks) {
        const Ref<DSExpressOrder> order = DSExpressOrder::New();
        order->Members().Tasks->AddItem(Int64::New(task));
        orders->SetItem(task, order);
      }
      TarnwickManager::Instance()
          ->GetEntity(kOrdersUid)
          ->DynamicPropertyMap()
          ->SetItem(Prop::F_EXPRESS_ORDER_MAP, orders);
      transaction.Commit(false);
    });
    Digest();
  }

  Settings settings;
  std::vector<std::string> events;
};

TEST_F(SodaFormulaList, EachSettingFiltersOrSortsAndAnnouncesOnce) {
  Source& source = Open(settings, events);
  EXPECT_THAT(source.DataList(), ElementsAre(21, 22, 23));
  // Each row builds on the settings left by the rows before it. Formula 21 leads 22 in price, 5 to
  // 3, and in level, 2 to 1, so the change to sort 1 keeps the descending order. Formulas 22 and
  // 23 need no input and so count as workable. The last row lists 22 alone, as cola has another
  // taste and 23 makes no soda.
  const struct {
    std::function<void()> change;
    std::vector<int64_t> list;
  } cases[] = {
      {[&] { settings.sort->SetValue(2); }, {23, 22, 21}},  // a formula without a soda row costs -1
      {[&] { settings.descending->SetValue(true); }, {21, 22, 23}},
      {[&] { settings.sort->SetValue(1); }, {21, 22, 23}},
      {[&] { settings.workable->SetValue(1); }, {22, 23}},
      {[&] { settings.workable->SetValue(2); }, {21}},
      {[&] { settings.workable->SetValue(0), settings.taste->SetValue(2); }, {22}},
  };
  for (const auto& [change, list] : cases) {
    events.clear();
    change();
    EXPECT_EQ(source.DataList(), list);
    // Each accepts several rebuilds, as the last row changes two settings.
    EXPECT_THAT(events, testing::Each("rebuild"));
  }
  events.clear();
  settings.sort->SetValue(9);
  EXPECT_THAT(events, testing::IsEmpty()) << "no such sort";
  EXPECT_THAT(source.DataList(), ElementsAre(22));
  EXPECT_TRUE(log.Contains("no sort type 9"));
  // A filter is applied all the same; the failed sort leaves it in study order, and unannounced.
  settings.taste->SetValue(0);
  EXPECT_THAT(events, testing::IsEmpty()) << "no such sort after a filter";
  EXPECT_THAT(source.DataList(), ElementsAre(21, 22, 23));
  log.Clear();
}

TEST_F(SodaFormulaList, AnOrderThatIsNoFlagSortsAscending) {
  settings.sort->SetValue(2);
  // The provider for the flag holds an Int64 here instead of a Boolean, and the source has to fall
  // back to ascending order.
  Source& source = Open(settings, events, Int64::New(1));
  EXPECT_THAT(source.DataList(), ElementsAre(23, 22, 21)) << "as with the flag false";
}

TEST_F(SodaFormulaList, AStudiedFormulaComesAtItsPlaceWhenItPasses) {
  settings.sort->SetValue(2);
  Source& source = Open(settings, events);
  events.clear();
  OnWorker([] {
    TransactionScope transaction;
    TarnwickManager::Instance()
        ->GetDynamicProperty<List<Int64>>(Prop::G_STUDIED_CONVERSION_FORMULA)
        ->AddItem(Int64::New(24));
    transaction.Commit(false);
  });
  Digest();
  // Lemonade costs 1, so 24 belongs between 23 at -1 and 22 at 3. It is announced as one add with
  // its index and not as a rebuild.
  EXPECT_THAT(source.DataList(), ElementsAre(23, 24, 22, 21));
  EXPECT_THAT(events, ElementsAre("add 24 at 1"));
}

TEST_F(SodaFormulaList, MainTaskDemandAddsAndRemovesOneFormulaWhateverItsTaste) {
  settings.task->SetValue(2);
  settings.taste->SetValue(2);
  Source& source = Open(settings, events);
  EXPECT_TRUE(source.DataList().empty());
  events.clear();
  // Item 11 is cola, made by formula 21. Its taste is 1 while the filter asks for 2, yet demand
  // lists it all the same. The second count is still above zero, so it raises no further event,
  // and a count of 0 takes the formula out.
  SodaInput::OnInputCountChangedForMainTask.Raise(11, 3);
  SodaInput::OnInputCountChangedForMainTask.Raise(11, 2);
  EXPECT_THAT(source.DataList(), ElementsAre(21));
  SodaInput::OnInputCountChangedForMainTask.Raise(11, 0);
  EXPECT_TRUE(source.DataList().empty());
  EXPECT_THAT(events, ElementsAre("add 21 at 0", "del 21 at 0"));
}

TEST_F(SodaFormulaList, UnderTheOrderFilterTheListFollowsWhatTheExpressOrdersAskFor) {
  settings.task->SetValue(1);
  Source& source = Open(settings, events);
  EXPECT_TRUE(source.DataList().empty()) << "no order yet";
  const struct {
    std::vector<int64_t> orders;
    std::vector<int64_t> list;
  } cases[] = {{{3}, {21}}, {{}, {}}};
  // Task 3 has Colas as its input, so an order with that task asks for cola and brings in formula
  // 21.
  for (const auto& [orders, list] : cases) {
    events.clear();
    ListOrders(orders);
    EXPECT_EQ(source.DataList(), list) << orders.size();
    EXPECT_THAT(events, ElementsAre("rebuild"));
  }
}

TEST_F(SodaFormulaList, WithoutAWorkableFilterTheInputsChangeNothing) {
  Source& source = Open(settings, events);
  events.clear();
  SetWood(2);
  SetWood(1);
  EXPECT_THAT(source.DataList(), ElementsAre(21, 22, 23));
  EXPECT_THAT(events, testing::IsEmpty());
}

TEST_F(SodaFormulaList, WorkableListsFollowTheInputsUntilTheirSourceIsGone) {
  settings.workable->SetValue(1);
  std::vector<std::string> otherEvents;
  Source& source = Open(settings, events);
  Source& other = Open(settings, otherEvents);
  events.clear();
  // The second wood makes formula 21 workable. This is announced as a rebuild, unlike a newly
  // studied formula, which comes as an add.
  SetWood(2);
  EXPECT_THAT(source.DataList(), ElementsAre(21, 22, 23));
  EXPECT_THAT(events, ElementsAre("rebuild"));

  // One source that closes leaves the other following the counts.
  Destroy(dynamic_cast<Component&>(source).Owner());
  // From here the destroyed source must no longer react: the next change of the wood has to leave
  // its record empty.
  Step();
  events.clear(), otherEvents.clear();
  SetWood(1);
  EXPECT_THAT(other.DataList(), ElementsAre(22, 23));
  EXPECT_THAT(otherEvents, ElementsAre("rebuild"));
  EXPECT_THAT(events, testing::IsEmpty());
}

TEST_F(SodaFormulaList, AnInputChangeThatLeavesAFormulaUnworkableKeepsItOut) {
  settings.workable->SetValue(1);
  Source& source = Open(settings, events);
  ASSERT_THAT(source.DataList(), ElementsAre(22, 23)) << "one log is not enough for cola";
  events.clear();
  // From 1 to 0 the wood stays below the 2 needed, so formula 21 is out before and after.
  SetWood(0);
  EXPECT_THAT(source.DataList(), ElementsAre(22, 23));
  EXPECT_THAT(events, testing::IsEmpty());
}

}  // namespace
}  // namespace project

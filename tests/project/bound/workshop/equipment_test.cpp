/*
 * Checks the providers for toolbar slots, worn-out tools, processing runs and the formulas a
 * machine has studied. Most tests change an inventory, a list or a map, on the worker where game
 * state is concerned, then settle and step before they read the bound value. They cover changes in
 * both directions, things added and things taken away. The machine test starts its own singletons
 * and saved data, since the studied formulas have to be in place before login.
 */
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/protobuf_utility.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/game_logic_test.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

/// The equipment container (4) has 3 slots; tools are kept there.
class Equipment : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
        4  base_capacity=3
      table ResourceDBTypeTable
        9  container=4 repeat_num=1
      table ResourceTable  db_type=9 type=[ResourceTypeCode.MATERIAL]
        Axe = 21
        Hoe = 22
        Rod = 23
    )");
    // The tools get the uids 1, 2 and 3 in this order; the toolbar maps below refer to them by
    // uid.
    LogIn({{"Axe", 1}, {"Hoe", 1}, {"Rod", 1}});
    Step(3);
  }
};

TEST_F(Equipment, TheFirstFreeToolbarSlotIsEmptyOrHoldsAToolThatIsGone) {
  const Ref<Dictionary<int64_t, Int64>> slots = Dictionary<int64_t, Int64>::New();
  slots->SetItem(0, Int64::New(1));
  slots->SetItem(1, Int64::New(2));
  // The container's capacity of 3 leaves the slots 0 to 2. Slot 5 is ignored, so slot 2 is the
  // first one free.
  slots->SetItem(5, Int64::New(3));  // beyond the capacity
  const auto first = AddBound("DPIndexOfFirstAvailableToolbar", {{"dpToolBarMap", Given(slots)}});
  EXPECT_EQ(Shown<Int64>(first), 2);
  slots->SetItem(2, Int64::New(3));
  Step();
  // With slots 0 to 2 all holding tools that exist, the answer is -1.
  EXPECT_EQ(Shown<Int64>(first), -1);
  // Index 1 is the hoe with uid 2. Slot 1 still names that uid, but a slot whose tool is gone
  // counts as free.
  CommitOnWorker([&] { Inventory().GetResourceContainer(4)->Resources()->DelItem(1); });
  Settle();
  Step(2);
  EXPECT_EQ(Shown<Int64>(first), 1) << "the hoe is gone";
}

// The answer follows every change of the toolbar and of the equipment, taking a slot off and a tool coming back
// included: a stale slot would be offered for a tool while an earlier one stands free, or is taken again.
TEST_F(Equipment, TheFirstFreeSlotFollowsSlotsTakenOffAndToolsComingBack) {
  const Ref<Dictionary<int64_t, Int64>> slots = Dictionary<int64_t, Int64>::New();
  slots->SetItem(0, Int64::New(1));
  slots->SetItem(1, Int64::New(2));
  slots->SetItem(2, Int64::New(3));
  const auto first = AddBound("DPIndexOfFirstAvailableToolbar", {{"dpToolBarMap", Given(slots)}});
  EXPECT_EQ(Shown<Int64>(first), -1);
  // The map is keyed by slot, so this empties slot 1 while the hoe stays in the container.
  slots->DelItem(1);
  Step(2);
  EXPECT_EQ(Shown<Int64>(first), 1) << "the slot taken off is free";

  Ref<Resource> axe;
  CommitOnWorker([&] {
    const Ref<List<Resource>> tools = Inventory().GetResourceContainer(4)->Resources();
    // The removed axe is kept, so that the same resource with uid 1 can be put back later. It is
    // found by uid and not by an assumed index.
    axe = tools->DelItem(tools->GetItemIndexWhere([](const Ref<Resource>& tool) { return tool->Uid() == 1; }));
  });
  Settle();
  Step(2);
  // Slot 0 still names uid 1, which no longer exists, and it comes before the empty slot 1.
  EXPECT_EQ(Shown<Int64>(first), 0) << "the axe is gone";
  CommitOnWorker([&] { Inventory().GetResourceContainer(4)->Resources()->AddItem(axe); });
  Settle();
  Step(2);
  // Slot 0 is taken again without any change to the map, and slot 1 is still empty.
  EXPECT_EQ(Shown<Int64>(first), 1) << "the axe is back in slot 0";
}

TEST_F(Equipment, TheResourceWhoseDurabilityRanOut) {
  const auto zero = AddBound("DPZeroDurabilityResourceUid");
  int heard = 0;
  // The value object must exist before any tool has worn out, because the test subscribes to it
  // here.
  const Subscription hearing = Cast<Int64>(zero->Value())->OnValueChanged.Subscribe([&](auto&&...) { ++heard; });
  FightPersistenceDataManager::OnDurabilityZero.Raise(7);
  FightPersistenceDataManager::OnDurabilityZero.Raise(7);
  Step();
  EXPECT_EQ(Shown<Int64>(zero), 7);
  // The second raise brings the same uid and changes nothing, so one change is heard for the two.
  EXPECT_EQ(heard, 1);
}

TEST_F(Equipment, ARunTakesItsWholeInputFromTheSource) {
  const Ref<List<Resource>> input = List<Resource>::New(), source = List<Resource>::New();
  input->AddItem(Resource::New(1, 11, 3));
  input->AddItem(Resource::New(2, 12, 2));
  source->AddItem(Resource::New(3, 11, 6));
  source->AddItem(Resource::New(4, 11, 4));
  const auto runs = AddBound("DPProcessTableRemainTimesByInput",
                             {{"dataProvider", Given(input)}, {"containerDataProvider", Given(source)}});
  // The source has 6 + 4 = 10 of resource 11, enough for three runs, but nothing of 12. The
  // scarcest input decides.
  EXPECT_EQ(Shown<Int64>(runs), 0) << "no stone";
  const Ref<Resource> stone = Resource::New(5, 12, 3);
  source->AddItem(stone);
  Step();
  // 10 / 3 gives 3 runs and 3 / 2 gives 1, rounded down; the smaller one counts.
  EXPECT_EQ(Shown<Int64>(runs), 1);
  stone->SetCount(5);
  Step();
  // 5 / 2 gives 2, still below the 3 runs that resource 11 allows.
  EXPECT_EQ(Shown<Int64>(runs), 2) << "a stack that joined later is followed";
  // An input that asks for 0 must neither divide by zero nor count as unlimited; the answer is 0
  // runs.
  input->GetItem(0)->SetCount(0);
  EXPECT_EQ(Shown<Int64>(AddBound("DPProcessTableRemainTimesByInput",
                                  {{"dataProvider", Given(input)}, {"containerDataProvider", Given(source)}})),
            0)
      << "an input of none";
}

// The machine's list holds the formulas studied for its level, in the order studied; one studied later at that level
// joins it, one of another level does not. A machine without a level lists nothing and hears nothing.
TEST_F(SingletonTest, TheMachineListsTheFormulasStudiedForItsLevel) {
  StartSingletons(R"(
entity MaterialsMachine = 10241
table TwResourceConversionTable  entities=[MaterialsMachine]
  61
  62
  63
  64
  65
table CapsuleConversionFormulaInfoTable
  61  level=1
  62  level=2
  63  level=2
  64  level=1
  65  level=0
)");
  using logic::DynamicPropertyCode;
  // Studied formulas are stored in the saved logic data, so they are written before LogIn. The
  // order 62, 61 differs from the order of the table.
  const Ref<List<Int64>> studied = List<Int64>::New(std::vector<int64_t>{62, 61});
  (*saved.logic.mutable_dynamic_property_map())[DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA] =
      ProtobufUtility::Encode(ProtobufUtility::ToCode(studied), studied);
  LoggedInEntity(7, EntityCodeCode::MATERIALS_PROCESSING,
                 {{tarnwick::table::DynamicPropertyCode::LEVEL, Int64::New(2)}});
  // Machine 8 gets no level property, unlike machine 7, which has level 2.
  LoggedInEntity(8, EntityCodeCode::MATERIALS_PROCESSING);
  LogIn();
  Step();
  // Two providers are chained: a uid gives the entity, and the entity gives the list.
  const auto listOf = [](Uid machine) {
    const Ptr<DataProvider> entity = AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(machine))}});
    return AddBound("DPMaterialsProcessingStudiedFormulaList", {{"dpEntity", entity}});
  };
  const Ptr<DataProvider> levelled = listOf(7), unlevelled = listOf(8);
  EXPECT_THAT(binding::NumbersOf(levelled), testing::ElementsAre(62));
  EXPECT_THAT(binding::NumbersOf(unlevelled), testing::IsEmpty());

  // 64 is of level 1, 63 of level 2 and 65 of level 0. The last one shows that a machine without a
  // level is not treated as one of level 0.
  for (const Tid formula : {64, 63, 65}) {
    OnWorker([&] {
      // Each formula is added and committed in a transaction of its own and digested before the
      // next one.
      TransactionScope transaction;
      TarnwickManager::Instance()
          ->GetDynamicProperty<List<Int64>>(DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA)
          ->AddItem(Int64::New(formula));
      transaction.Commit(false);
    });
    Digest();
  }
  Step();
  EXPECT_THAT(binding::NumbersOf(levelled), testing::ElementsAre(62, 63));
  EXPECT_THAT(binding::NumbersOf(unlevelled), testing::IsEmpty());

  // The reference outlives the list, so the life number can be compared after the provider's owner
  // is destroyed.
  const Ref<Object> first = Cast<ICollectionList>(levelled->Value())->GetItem(0);
  const int32_t firstLife = first->Life();
  Destroy(levelled->Owner());
  Step(2);
  EXPECT_NE(first->Life(), firstLife) << "the formulas go with the list";
}

}  // namespace
}  // namespace project

/*
 * Drives the crafting singletons through a login and then through changes in play, and compares
 * the events they raise with the lists they keep. A test loads a small table text, puts what the
 * server already holds into the saved state, subscribes, and only then calls LogIn and Step, so an
 * event raised by the derivation would be caught. Later changes come through Push for tasks,
 * PushEntity for entities, or a committed transaction on the worker followed by Digest. Heard()
 * hands over what arrived since it was last read, so an expectation covers one step and not the
 * whole test.
 */
#include "project/singletons/crafting/formulas.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/protobuf_utility.h"
#include "support/base/clean_slate.h"
#include "support/project/singleton_fixture.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Prop = logic::DynamicPropertyCode;

constexpr Uid kMakerUid = 3;

// The weapon formulas' new marks last for the process; each test starts without them.
ON_EACH_TEST(WeaponFormulaMarks) {
  // The marks are copied into a vector first, because EraseRedDot takes entries out of the
  // collection that the loop would otherwise be walking.
  for (const Tid formula : std::vector<Tid>(WeaponFormula::NewStudiedFormula())) WeaponFormula::EraseRedDot(formula);
}

TEST_F(SingletonTest, CapsuleFormulasUnlockWhenLearnedAndTheirTasksAreDoneAndTheirCountsAreFollowed) {
  // 31 asks for nothing and is open from the login, 32 waits for task 1, 33 for being studied, and
  // 34 for both task 2 and its study. 41 overrides the table's default entity, so the capsule
  // maker must never list it.
  StartSingletons(R"(
entity CapsuleMaker = 5633
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
table TwResourceComposeStaticTable  entity=5633
  31
  32  condition=[1]
  33  study=900
  34  study=900 condition=[2]
  41  entity=12417 study=900
)");
  LoggedInEntity(kMakerUid, EntityCodeCode::CAPSULE_MAKER);
  Hear(CapsuleFormula::OnFormulaUnlocked, "unlocked");
  Hear(CapsuleFormula::OnProduceCountChanged, "count");
  LogIn();
  Step();
  EXPECT_THAT(CapsuleFormula::UnLockedFormulaList(), ElementsAre(31));
  EXPECT_THAT(Heard(), IsEmpty());

  // The commit makes the change visible and Digest brings it to the client side, so the events are
  // there by the time Heard() is read.
  const auto onWorker = [this](const std::function<void(TarnwickManager&)>& change) {
    OnWorker([&] {
      TransactionScope transaction;
      change(*TarnwickManager::Instance());
      transaction.Commit(false);
    });
    Digest();
  };
  // The rows run in order on one shared state: 34, for example, unlocks only because an earlier
  // row finished task 2.
  const struct {
    std::function<void()> act;
    std::vector<std::string> heard;
  } cases[] = {
      {[this] { Push(1, kOver); }, {"unlocked 32"}},
      {[&] {
         onWorker([](TarnwickManager& logic) {
           // The list did not exist at the login, so this covers a property that appears later. 41
           // stands first in it and is studied too, but it is another machine's formula, which
           // leaves "unlocked 33".
           logic.GetDynamicProperties()->SetItem(Prop::G_STUDIED_STATIC_FORMULA,
                                                 List<Int64>::New(std::vector<int64_t>{41, 33}));
         });
       },
       {"unlocked 33"}},
      {[this] { Push(2, kOver); }, {}},
      {[&] {
         // Task 2 ended in the row before without an event, as 34 was not studied yet. Adding 34
         // to the existing list meets its second requirement, so the order of the two does not
         // matter.
         onWorker([](TarnwickManager& logic) {
           logic.GetDynamicProperty<List<Int64>>(Prop::G_STUDIED_STATIC_FORMULA)->AddItem(Int64::New(34));
         });
       },
       {"unlocked 34"}},
      {[&] {
         onWorker([](TarnwickManager& logic) {
           // Sets a whole new map, whose entries are reported as they stand: 31 with 2. The next
           // row instead changes an entry inside the map that is already followed.
           const auto counts = Dictionary<int64_t, Int64>::New();
           counts->SetItem(31, 2);
           logic.GetEntity(kMakerUid)->DynamicPropertyMap()->SetItem(Prop::F_CAPSULE_COUNT_MAP, counts);
         });
       },
       {"count 31 2"}},
      {[&] {
         onWorker([](TarnwickManager& logic) {
           logic.GetEntity(kMakerUid)
               ->GetDynamicProperty<Dictionary<int64_t, Int64>>(Prop::F_CAPSULE_COUNT_MAP)
               ->SetItem(31, 5);
         });
       },
       {"count 31 5"}},
      // A count that leaves the map and comes back is followed once, not once for each time it came.
      {[&] {
         onWorker([](TarnwickManager& logic) {
           const auto counts =
               logic.GetEntity(kMakerUid)->GetDynamicProperty<Dictionary<int64_t, Int64>>(Prop::F_CAPSULE_COUNT_MAP);
           // DelItem gives back the removed count object, and the same object goes in again. A
           // subscription left over from its first stay would report SetValue a second time and
           // make a third event. Neither event shows 5, though the count held 5 when it was put
           // back: listeners read the value as it is after the commit.
           const Ref<Int64> count = counts->DelItem(31);
           counts->SetItem(31, count);
           count->SetValue(6);
         });
       },
       {"count 31 6", "count 31 6"}},
  };
  for (const auto& [act, expected] : cases) {
    act();
    EXPECT_EQ(Heard(), expected);
  }
  // 41 is in the studied list by now and still absent here, since its row names another entity.
  EXPECT_THAT(CapsuleFormula::UnLockedFormulaList(), ElementsAre(31, 32, 33, 34));
}

// The studied list that the login brings unlocks its own formulas, and no other that waits for its study.
// A condition task counts once it is Complete; a formula waiting on two unlocks when the second is done.
TEST_F(SingletonTest, CapsuleFormulasUnlockWhenTheirConditionTasksComplete) {
  StartSingletons(R"(
entity CapsuleMaker = 5633
table TaskTable  type=TaskTypeCode.CONDITION counter=[Catches] counter_value=[9]
  1
  2
table TwResourceComposeStaticTable  entity=5633
  32  condition=[1]
  33  condition=[1, 2]
)");
  LoggedInEntity(kMakerUid, EntityCodeCode::CAPSULE_MAKER);
  Hear(CapsuleFormula::OnFormulaUnlocked, "unlocked");
  LogIn();
  Step();
  EXPECT_THAT(CapsuleFormula::UnLockedFormulaList(), IsEmpty());
  // Complete is enough for these CONDITION tasks, while the MAIN tasks of the test above are
  // pushed to Over. 33 lists both tasks and stays locked here.
  Push(1, kComplete);
  EXPECT_THAT(Heard(), ElementsAre("unlocked 32"));
  Push(2, kComplete);
  EXPECT_THAT(Heard(), ElementsAre("unlocked 33"));
  EXPECT_THAT(CapsuleFormula::UnLockedFormulaList(), ElementsAre(32, 33));
}

TEST_F(SingletonTest, CapsuleFormulasStudiedBeforeTheLoginUnlockAndTheOthersWait) {
  StartSingletons(R"(
entity CapsuleMaker = 5633
table TwResourceComposeStaticTable  entity=5633  study=900
  33
  35
)");
  // Writes the encoded list straight into the saved state, before LogIn reads it, so it arrives
  // with the login and not as a change in play. Both rows need study and only 33 is in the list,
  // so 35 stays locked.
  const Ref<List<Int64>> studied = List<Int64>::New(std::vector<int64_t>{33});
  (*saved.logic.mutable_dynamic_property_map())[Prop::G_STUDIED_STATIC_FORMULA] =
      ProtobufUtility::Encode(ProtobufUtility::ToCode(studied), studied);
  LoggedInEntity(kMakerUid, EntityCodeCode::CAPSULE_MAKER);
  LogIn();
  Step();
  EXPECT_THAT(CapsuleFormula::UnLockedFormulaList(), ElementsAre(33));
}

TEST_F(SingletonTest, CookingTypesUnlockedAtTheLoginWhenCompleteAndLaterOnlyAtOver) {
  // 11 names no task and is open from the start. 13 and 14 share task 2, so a single push must
  // announce both, in table order.
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
table FoodMajorIngredientTypeTable
  11  unlock_task=0
  12  unlock_task=1
  13  unlock_task=2
  14  unlock_task=2
)");
  Held(1, kComplete), Held(2, kStart);
  Hear(Cook::OnMajorIngredientTypeUnlocked, "unlocked");
  LogIn();
  Step();
  EXPECT_THAT(Cook::UnlockedMajorIngredientTypeList(), ElementsAre(11, 12));
  // The same state that unlocked 12 at the login does nothing in play; 13 and 14 wait for Over.
  Push(2, kComplete);
  EXPECT_THAT(Heard(), IsEmpty());
  Push(2, kOver);
  EXPECT_THAT(Heard(), ElementsAre("unlocked 13", "unlocked 14"));
}

TEST_F(SingletonTest, WeaponAndMaterialsFormulasAreFiledFromTheStudiedListsAndDecorationCountsWaitForTheirMaker) {
  // 59 and 64 override the default machine and must be ignored. 63 belongs to the right machine
  // but has no level row, and it is left out as well.
  StartSingletons(R"(
entity WeaponMaker = 13569
entity MaterialsMachine = 10241
entity DecorationMaker = 12417
table TwResourceComposeStaticTable  entity=WeaponMaker
  51
  52
  59  entity=5633
table TwResourceConversionTable  entities=[MaterialsMachine]
  61
  62
  63
  64  entities=[8193]
table CapsuleConversionFormulaInfoTable
  61  level=1
  62  level=2
  64  level=2
)");
  Hear(WeaponFormula::OnNewFormulaListChange, "weapon");
  // This event carries a pair of formula and level, so it is written into the shared heard list by
  // hand: 62 at level 2 reads "materials 62/2".
  const Subscription materials = MaterialsProcessing::OnFormulaAdd.Subscribe([this](std::pair<Tid, int64_t> added) {
    heard.push_back(Format("materials {0}/{1}", added.first, added.second));
  });
  Hear(DecorationFormula::OnProduceCountChanged, "decorations");
  LogIn();
  Step();
  const auto onWorker = [this](const std::function<void(TarnwickManager&)>& change) {
    OnWorker([&] {
      TransactionScope transaction;
      change(*TarnwickManager::Instance());
      transaction.Commit(false);
    });
    Digest();
  };
  const auto counts = [](Tid formula, int64_t count) {
    const auto made = Dictionary<int64_t, Int64>::New();
    made->SetItem(formula, count);
    return made;
  };
  constexpr Uid kDecorationUid = 5, kOthersUid = 6;
  const struct {
    std::function<void()> act;
    std::vector<std::string> heard;
  } cases[] = {
      // Both lists appear in play: what they hold is announced at once, a formula once, others never.
      {[&] {
         onWorker([](TarnwickManager& logic) {
           // 59 belongs to another machine and the second 52 is a duplicate, which leaves one
           // event.
           logic.GetDynamicProperties()->SetItem(Prop::G_STUDIED_STATIC_FORMULA,
                                                 List<Int64>::New(std::vector<int64_t>{59, 52, 52}));
         });
       },
       {"weapon 52"}},
      {[&] {
         onWorker([](TarnwickManager& logic) {
           // The events follow the order of the list and not of the table: 62 comes before 61.
           logic.GetDynamicProperties()->SetItem(Prop::G_STUDIED_CONVERSION_FORMULA,
                                                 List<Int64>::New(std::vector<int64_t>{62, 63, 64, 61, 62}));
         });
       },
       {"materials 62/2", "materials 61/1"}},
      {[] { WeaponFormula::EraseRedDot(52); }, {"weapon 52"}},
      {[] { WeaponFormula::EraseRedDot(52); }, {}},
      {[&] {
         onWorker([](TarnwickManager& logic) {
           logic.GetDynamicProperty<List<Int64>>(Prop::G_STUDIED_STATIC_FORMULA)->AddItem(Int64::New(51));
         });
       },
       {"weapon 51"}},
      // Another player's decoration maker is not the player's.
      {[&] {
         // The uid must be in the set before the entity arrives, so that the maker is already
         // known as another player's when it is looked at.
         OtherPlayerDisplayManager::EntityUidSet.Add(kOthersUid);
         PushEntity(
             EntityMessage(kOthersUid, EntityCodeCode::DECORATION_MAKER, {{Prop::F_CAPSULE_COUNT_MAP, counts(71, 4)}}));
       },
       {}},
      {[&] { PushEntity(EntityMessage(kDecorationUid, EntityCodeCode::DECORATION_MAKER)); }, {}},
      {[&] {
         // The player's own maker came in the row before without a count map, so its counts can
         // only be followed once the property appears.
         onWorker([&](TarnwickManager& logic) {
           logic.GetEntity(kDecorationUid)->DynamicPropertyMap()->SetItem(Prop::F_CAPSULE_COUNT_MAP, counts(72, 1));
         });
       },
       {"decorations 72 1"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(Format("change {0}", i));
    cases[i].act();
    EXPECT_EQ(Heard(), cases[i].heard);
  }
  // 52 lost its mark and 51 kept it. Erasing raises the same event as adding, but a second erase
  // of 52 finds no mark and is silent.
  EXPECT_THAT(WeaponFormula::NewStudiedFormula(), ElementsAre(51));
  // The level is matched exactly: asking for 2 does not bring 61, which is filed under 1.
  EXPECT_THAT(MaterialsProcessing::GetStudiedFormulasByEntityLevel(2), ElementsAre(62));
  EXPECT_THAT(MaterialsProcessing::GetStudiedFormulasByEntityLevel(1), ElementsAre(61));
  // Holds 72 alone; 71, from the other player's maker, was never merged in.
  EXPECT_EQ(DecorationFormula::FormulaCountMap()->Count(), 1);
  // The set outlives the test, so uid 6 would otherwise still count as another player's in the
  // tests that follow.
  OtherPlayerDisplayManager::EntityUidSet.Clear();
}

TEST_F(SingletonTest, FormulasStudiedBeforeTheLoginAreFiledWithoutEvents) {
  StartSingletons(R"(
entity MaterialsMachine = 10241
table TwResourceConversionTable  entities=[MaterialsMachine]
  61
table CapsuleConversionFormulaInfoTable
  61  level=1
)");
  const Ref<List<Int64>> studied = List<Int64>::New(std::vector<int64_t>{61});
  (*saved.logic.mutable_dynamic_property_map())[Prop::G_STUDIED_CONVERSION_FORMULA] =
      ProtobufUtility::Encode(ProtobufUtility::ToCode(studied), studied);
  // The machine's LEVEL is what the lookup by entity goes by: level 1 finds 61.
  LoggedInEntity(7, EntityCodeCode::MATERIALS_PROCESSING,
                 {{tarnwick::table::DynamicPropertyCode::LEVEL, Int64::New(1)}});
  const Subscription materials = MaterialsProcessing::OnFormulaAdd.Subscribe([this](std::pair<Tid, int64_t> added) {
    heard.push_back(Format("materials {0}/{1}", added.first, added.second));
  });
  LogIn();
  Step();
  EXPECT_THAT(Heard(), IsEmpty());
  EXPECT_THAT(MaterialsProcessing::GetStudiedFormulasByEntityLevel(TarnwickManager::Instance()->GetEntity(7)),
              ElementsAre(61));
  // The base is no processing machine, so it gets an empty list although 61 is studied.
  EXPECT_THAT(MaterialsProcessing::GetStudiedFormulasByEntityLevel(TarnwickManager::Instance()->GetEntity(kBaseUid)),
              IsEmpty());
}

}  // namespace
}  // namespace project

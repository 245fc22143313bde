/*
 * Follows capsule formulas and cooking ingredient types from the login into play. What the login
 * already satisfies must be in the lists without an event, and what is met later must raise
 * exactly one. Task states arrive through Push and studied or count data through worker
 * transactions, so the subscriptions are made before LogIn and stay in place throughout.
 */
#include "project/singletons/formulas.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/logic/properties.schema.h"
#include "support/project/singleton_fixture.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Prop = logic::DynamicPropertyCode;

constexpr Uid kMakerUid = 3;

TEST_F(SingletonTest, CapsuleFormulasUnlockWhenLearnedAndTheirTasksAreDoneAndTheirCountsAreFollowed) {
  // The four formulas of entity 5633 cover the combinations: no requirement, a task, a study, and
  // both. 41 belongs to another entity.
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

  // Digest must follow the commit, or Heard() would be read before the client has taken in the
  // change.
  const auto onWorker = [this](const std::function<void(TarnwickManager&)>& change) {
    OnWorker([&] {
      TransactionScope transaction;
      change(*TarnwickManager::Instance());
      transaction.Commit(false);
    });
    Digest();
  };
  // Each row builds on those before it: finishing task 2 is silent because 34 is not studied yet,
  // and the row after it supplies the study.
  const struct {
    std::function<void()> act;
    std::vector<std::string> heard;
  } cases[] = {
      {[this] { Push(1, kOver); }, {"unlocked 32"}},
      {[&] {
         onWorker([](TarnwickManager& logic) {
           logic.GetDynamicProperties()->SetItem(Prop::G_STUDIED_STATIC_FORMULA,
                                                 List<Int64>::New(std::vector<int64_t>{41, 33}));
         });
       },
       {"unlocked 33"}},
      {[this] { Push(2, kOver); }, {}},
      {[&] {
         onWorker([](TarnwickManager& logic) {
           logic.GetDynamicProperty<List<Int64>>(Prop::G_STUDIED_STATIC_FORMULA)->AddItem(Int64::New(34));
         });
       },
       {"unlocked 34"}},
      {[&] {
         onWorker([](TarnwickManager& logic) {
           const auto counts = Dictionary<int64_t, Int64>::New();
           counts->SetItem(31, 2);
           logic.GetEntity(kMakerUid)->DynamicPropertyMap()->SetItem(Prop::F_CAPSULE_COUNT_MAP, counts);
         });
       },
       {"count 31 2"}},
      {[&] {
         onWorker([](TarnwickManager& logic) {
           // Changes an entry of the map set one row earlier, so the entries must be followed and
           // not just the property.
           logic.GetEntity(kMakerUid)
               ->GetDynamicProperty<Dictionary<int64_t, Int64>>(Prop::F_CAPSULE_COUNT_MAP)
               ->SetItem(31, 5);
         });
       },
       {"count 31 5"}},
  };
  for (const auto& [act, expected] : cases) {
    act();
    EXPECT_EQ(Heard(), expected);
  }
  EXPECT_THAT(CapsuleFormula::UnLockedFormulaList(), ElementsAre(31, 32, 33, 34));
}

TEST_F(SingletonTest, CookingTypesUnlockedAtTheLoginWhenCompleteAndLaterOnlyAtOver) {
  // 11 has no task to wait for; 13 and 14 wait for the same one and are announced together.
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
  // Task 1 is Complete in the login's data, which unlocks 12. Task 2 has only started and reaches
  // Complete in play, where it takes Over to unlock.
  Held(1, kComplete), Held(2, kStart);
  Hear(Cook::OnMajorIngredientTypeUnlocked, "unlocked");
  LogIn();
  Step();
  EXPECT_THAT(Cook::UnlockedMajorIngredientTypeList(), ElementsAre(11, 12));
  Push(2, kComplete);
  EXPECT_THAT(Heard(), IsEmpty());
  Push(2, kOver);
  EXPECT_THAT(Heard(), ElementsAre("unlocked 13", "unlocked 14"));
}

}  // namespace
}  // namespace project

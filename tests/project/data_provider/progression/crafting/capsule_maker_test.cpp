/*
 * Checks the providers behind making decorations: the comfort and level limits of a formula, the
 * comfort that a container's decorations give, and the order of formulas and tags. The fixture
 * installs small tables once per test; inputs are objects that the test keeps and changes, taking
 * a step before it reads again.
 */
#include "orvanta/transaction/transaction_manager.h"
#include "support/project/game_logic_test.h"
#include "support/tarnwick/binding_test.h"

namespace project {
namespace {

/// Formula 81 has three steps; the decoration maker (12417) makes 81, 82 and 83.
class CapsuleMaker : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // The formulas of the maker are listed as 83, 81, 82, so an ascending result cannot come from
    // the row order.
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Lamp = 11
        Rug = 12
        Wood = 13
      table DecorationInfoTable
        Lamp  comfort_value=5
        Rug  comfort_value=3
      table DecorationTagTable
        1  parent=0
        2  parent=1
        3  parent=0
      table CapsuleFormulaInfoTable
        81  max_count=2 max_level=4 condition_comfort=[0, 10, 30] sorting=[1, 2, 3]
        82  max_count=1
        83  max_count=5
      table TwResourceComposeStaticTable  entity=12417
        83  target=Rug
        81  target=Lamp
        82  target=Lamp
    )");
    Step(3);
  }
};

TEST_F(CapsuleMaker, AFormulasStepComfortAndLevelLimit) {
  const Ref<Int64> count = Int64::New(1);
  const auto comfort = AddBound("DPCapsuleFormulaLimitComfort",
                                {{"formulaDataProvider", Given(Int64::New(81))}, {"countDataProvider", Given(count)}});
  // The count is a zero-based index into the comfort steps [0, 10, 30], so 1 gives 10, and 3 lies
  // beyond the last index, 2.
  EXPECT_EQ(Shown<Int64>(comfort), 10);
  count->SetValue(3);
  Step();
  EXPECT_EQ(Shown<Int64>(comfort), 0) << "past the last step";

  EXPECT_EQ(Shown<Int64>(AddBound("DPCapsuleFormulaLimitLevel", {{"formulaDataProvider", Given(Int64::New(81))}})), 4);
  const Ref<Dictionary<int64_t, Int64>> raised = Dictionary<int64_t, Int64>::New();
  const auto level = AddBound("DPCapsuleFormulaLimitLevel", {{"formulaDataProvider", Given(Int64::New(81))},
                                                             {"limitLevelUpMapDataProvider", Given(raised)}});
  EXPECT_EQ(Shown<Int64>(level), 4);
  // Raises formula 81 by 2 over its table limit: 4 + 2 = 6.
  raised->SetItem(81, Int64::New(2));
  Step();
  EXPECT_EQ(Shown<Int64>(level), 6);
}

TEST_F(CapsuleMaker, DecorationsGiveComfortAndComeInOrder) {
  LogIn({{"Lamp", 3}, {"Rug", 1}, {"Wood", 4}});
  const auto comfort = AddBound("DPDecorationComfortValue", {{"resourceContainer", int64_t{1}}});
  // Lamp gives 5 and Rug 3, whatever their amounts; Wood has no decoration row and adds nothing.
  EXPECT_EQ(Shown<Int64>(comfort), 8) << "each entry once";
  OnWorker([&] {
    TransactionScope transaction;
    // A second Lamp entry with an id of its own counts again: 8 + 5 = 13.
    Inventory().GetResourceContainer(1)->Resources()->AddItem(Resource::New(90, Id("Lamp"), 1));
    transaction.Commit(/*requireSync=*/false);
  });
  Settle();
  Step(2);
  EXPECT_EQ(Shown<Int64>(comfort), 13);
  EXPECT_FALSE(AddBound("DPDecorationComfortValue", {{"resourceContainer", int64_t{77}}})->Value());

  const Ref<List<Int64>> studied = List<Int64>::New(std::vector<int64_t>{83, 81});
  const Ref<Dictionary<int64_t, Int64>> produced = Dictionary<int64_t, Int64>::New();
  // Formula 83 is now at its most, 5 of 5, so it falls behind 81, though still ahead of 82, which
  // is not studied.
  produced->SetItem(83, Int64::New(5));
  const auto formulas =
      AddBound("DPDecorationFormulaList", {{"studiedListDataProvider", Given(studied)},
                                           {"producedCountMapDataProvider", Given(produced)},
                                           {"extraCountMaxDataProvider", Given(Dictionary<int64_t, Int64>::New())}});
  EXPECT_EQ(Dump(formulas->Value()), "[81, 83, 82]") << "studied first; of those, one below its most";
  studied->AddItem(Int64::New(82));
  Step();
  EXPECT_EQ(Dump(formulas->Value()), "[81, 82, 83]");

  // Tag 2 has a parent and is left out.
  EXPECT_EQ(Dump(AddBound("DPDecorationTagList")->Value()), "[1, 3]");
}

}  // namespace
}  // namespace project

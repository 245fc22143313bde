/*
 * Checks the comfort and level limits of capsule formulas, the comfort that decorations give, and
 * the order in which formulas are listed. Small tables give formulas steps, a maximum count and
 * sorting numbers; the tests then change the bound lists and maps and read the result after a
 * step. A list is sorted when it is made and when its bound list of formulas changes, while a
 * change in a map of counts waits for the next sort. The capsule formula list is also made anew
 * when the form it lies in opens. Entry objects are compared by identity, because a sort has to
 * move them and not rewrite their numbers.
 */
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using binding::NumbersOf;

/// Formula 81 has three steps; the decoration maker (12417) makes 81, 82 and 83.
class CapsuleMaker : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // The compose rows stand as 83, 81, 82, an order that none of the expected lists has, so a
    // list left unsorted would be noticed.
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
  // The count is the index into condition_comfort: 1 picks 10 out of 0, 10, 30.
  EXPECT_EQ(Shown<Int64>(comfort), 10);
  // Index 3 is one past the last of the three steps, and the answer falls back to 0.
  count->SetValue(3);
  Step();
  EXPECT_EQ(Shown<Int64>(comfort), 0) << "past the last step";

  EXPECT_EQ(Shown<Int64>(AddBound("DPCapsuleFormulaLimitLevel", {{"formulaDataProvider", Given(Int64::New(81))}})), 4);
  const Ref<Dictionary<int64_t, Int64>> raised = Dictionary<int64_t, Int64>::New();
  const auto level = AddBound("DPCapsuleFormulaLimitLevel", {{"formulaDataProvider", Given(Int64::New(81))},
                                                             {"limitLevelUpMapDataProvider", Given(raised)}});
  // An empty map adds nothing, so the limit is the max_level of 4, as it is with no map bound.
  EXPECT_EQ(Shown<Int64>(level), 4);
  raised->SetItem(81, Int64::New(2));
  Step();
  // The map is read by formula id, and its 2 is added: 4 + 2 = 6.
  EXPECT_EQ(Shown<Int64>(level), 6);
}

TEST_F(CapsuleMaker, DecorationsGiveComfortAndComeInOrder) {
  LogIn({{"Lamp", 3}, {"Rug", 1}, {"Wood", 4}});
  const auto comfort = AddBound("DPDecorationComfortValue", {{"resourceContainer", int64_t{1}}});
  // Lamp 5 plus Rug 3. The 3 lamps are one entry and count 5, not 15, and Wood has no decoration
  // row.
  EXPECT_EQ(Shown<Int64>(comfort), 8) << "each entry once";
  CommitOnWorker([&] { Inventory().GetResourceContainer(1)->Resources()->AddItem(Resource::New(90, Id("Lamp"), 1)); });
  Settle();
  Step(2);
  // A second entry of the same decoration counts again: 8 + 5 = 13.
  EXPECT_EQ(Shown<Int64>(comfort), 13);
  // A container that does not exist gives no value at all, which is not the same as a comfort of
  // 0.
  EXPECT_FALSE(AddBound("DPDecorationComfortValue", {{"resourceContainer", int64_t{77}}})->Value());

  int assigned = 0;
  // The event covers all Int64 objects, so assignments are filtered by the identity of the comfort
  // value.
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, comfort->Value()); });
  CommitOnWorker([&] { Inventory().GetResourceContainer(1)->Resources()->AddItem(Resource::New(91, Id("Wood"), 1)); });
  Settle();
  EXPECT_EQ(assigned, 0) << "an entry that is no decoration leaves the comfort alone";
  // The rug that comes and the lamp that goes are one change on the worker: 13 + 3 - 5 = 11. The
  // provider still writes once for each of them.
  CommitOnWorker([&] {
    const auto resources = Inventory().GetResourceContainer(1)->Resources();
    resources->AddItem(Resource::New(92, Id("Rug"), 1));
    // Walking from the end keeps the indices still to be visited valid after a deletion.
    for (int i = resources->Count() - 1; i >= 0; --i) {
      if (resources->GetItem(i)->Uid() == 90) resources->DelItem(i);
    }
  });
  Settle();
  EXPECT_EQ(Shown<Int64>(comfort), 11);
  EXPECT_EQ(assigned, 2) << "each decoration that comes or goes is counted on its own";

  const Ref<List<Int64>> studied = List<Int64>::New(std::vector<int64_t>{83, 81});
  const Ref<Dictionary<int64_t, Int64>> produced = Dictionary<int64_t, Int64>::New();
  // Formula 83 has reached its max_count of 5, and 81 stands at 0 of 2. Both are studied, so 81
  // goes before 83, and 82, which is not studied, comes last.
  produced->SetItem(83, Int64::New(5));
  produced->SetItem(81, Int64::New(0));
  const Ref<Dictionary<int64_t, Int64>> extra = Dictionary<int64_t, Int64>::New();
  const auto formulas = AddBound("DPDecorationFormulaList", {{"studiedListDataProvider", Given(studied)},
                                                             {"producedCountMapDataProvider", Given(produced)},
                                                             {"extraCountMaxDataProvider", Given(extra)}});
  EXPECT_EQ(Dump(formulas->Value()), "[81, 83, 82]") << "studied first; of those, one below its most";
  const Ref<List<Int64>> shown = Cast<List<Int64>>(formulas->Value());
  // This entry holds 83. It is kept to show below that a sort changes its place and not its
  // number.
  const Ref<Int64> second = shown->GetItem(1);
  // 82 has no produced count and a max_count of 1, so it joins 81 ahead of the exhausted 83.
  studied->AddItem(Int64::New(82));
  Step();
  EXPECT_EQ(Dump(formulas->Value()), "[81, 82, 83]");
  EXPECT_TRUE(Same(formulas->Value(), shown));
  EXPECT_TRUE(Same(shown->GetItem(2), second)) << "the entries move, each with its formula";
  EXPECT_EQ(second->Value(), 83);
  // 81 is now at 2 of 2, which would put it behind 82, but the old order stays until the studied
  // list changes.
  produced->GetItem(81)->SetValue(2);
  Step();
  EXPECT_EQ(Dump(formulas->Value()), "[81, 82, 83]") << "a count alone sorts nothing";
  // This removes 83, which was studied first. The sort that follows also takes in the earlier
  // count: 82 is below its most, 81 is not, and 83 is no longer studied.
  studied->DelItem(0);
  Step();
  EXPECT_EQ(Dump(formulas->Value()), "[82, 81, 83]") << "a change of the studied list sorts again";
  extra->SetItem(81, Int64::New(1));
  Step();
  EXPECT_EQ(Dump(formulas->Value()), "[82, 81, 83]") << "nor does a map's change";

  // Tags 1 and 3 have parent 0; tag 2 lies under tag 1 and is left out.
  EXPECT_EQ(Dump(AddBound("DPDecorationTagList")->Value()), "[1, 3]");
}

/// 91 and 92 have a step left, 95 is at its maximum, 93 and 94 wait for management-scale steps of levels 3 and 2.
class CapsuleFormulaOrder : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // The scale level of a formula comes from the task row with the same id as its unlock row: 94
    // is unlocked by 301, which asks for 2, and 93 by 302, which asks for 3.
    Install(R"(
      table CapsuleFormulaInfoTable
        91  max_count=3 condition_comfort=[0, 50] sorting=[5, 4]
        92  max_count=3 condition_comfort=[20] sorting=[1]
        93  max_count=1 condition_comfort=[0] sorting=[1]
        94  max_count=1 condition_comfort=[0] sorting=[1]
        95  max_count=1 condition_comfort=[0, 0] sorting=[1, 1]
      table TaskTable
        301  counter=[Catches] counter_value=[2]
        302  counter=[Catches] counter_value=[3]
      table ManagementScaleUnlockTable
        301  static_formula=[94]
        302  static_formula=[93]
    )");
    Step(3);
  }
  /// The list of these formulas, with 93 and 94 next and no additions to their most.
  static Ptr<DataProvider> FormulaList(const Ref<List<Int64>>& formulas, const Ref<Dictionary<int64_t, Int64>>& counts,
                                       int64_t comfort, Ptr<SceneObject> object = nullptr) {
    // The next list ranks 93 and 94 but adds neither of them: a list of just 91 and 92 stays at
    // two entries.
    return AddBound("DPCapsuleFormulaList",
                    {{"listDataProvider", Given(formulas)},
                     {"nextListDataProvider", Given(List<Int64>::New(std::vector<int64_t>{93, 94}))},
                     {"countMapDataProvider", Given(counts)},
                     {"maxCountAdditionMapDataProvider", Given(Dictionary<int64_t, Int64>::New())},
                     {"comfortDataProvider", Given(Int64::New(comfort))}},
                    std::move(object));
  }
};

TEST_F(CapsuleFormulaOrder, FormulasComeInDisplayOrderAndFollowTheirList) {
  // With no count yet, 91 needs comfort 0 and 92 needs 20. At 10 only 91 meets its need and leads.
  // From 20 on both do, and the sorting number decides, 1 for 92 before 5 for 91. 95 is at 1 of 1
  // and follows, then 94 before 93 by their scale levels.
  const struct {
    int64_t comfort;
    std::vector<int64_t> order;
  } cases[] = {{10, {91, 92, 95, 94, 93}}, {20, {92, 91, 95, 94, 93}}, {30, {92, 91, 95, 94, 93}}};
  for (const auto& c : cases) {
    // The lists are built afresh for each case, because the steps below edit them.
    const Ref<List<Int64>> formulas = List<Int64>::New(std::vector<int64_t>{93, 96, 95, 94, 92, 91});
    const Ref<Dictionary<int64_t, Int64>> counts = Dictionary<int64_t, Int64>::New();
    counts->SetItem(95, Int64::New(1));
    const auto list = FormulaList(formulas, counts, c.comfort);
    EXPECT_EQ(NumbersOf(list), c.order) << "96 has no row; comfort " << c.comfort;
    // Index 4 is formula 92.
    formulas->DelItem(4);
    Step();
    std::vector<int64_t> without = c.order;
    std::erase(without, 92);
    EXPECT_EQ(NumbersOf(list), without);
    // It returns at the end of the bound list, so its old place in the result can come from
    // sorting alone.
    formulas->AddItem(Int64::New(92));
    Step();
    EXPECT_EQ(NumbersOf(list), c.order) << "sorted in again";
    formulas->AddItem(Int64::New(96));
    Step();
    EXPECT_EQ(NumbersOf(list), c.order) << "nor is 96 taken in when added";
  }
}

TEST_F(CapsuleFormulaOrder, AnAddedFormulaIsAppendedAndTheEntriesMoveRatherThanChange) {
  const Ref<List<Int64>> formulas = List<Int64>::New(std::vector<int64_t>{93, 95, 94, 91});
  const Ref<Dictionary<int64_t, Int64>> counts = Dictionary<int64_t, Int64>::New();
  counts->SetItem(95, Int64::New(1));
  const auto list = FormulaList(formulas, counts, 10);
  ASSERT_EQ(NumbersOf(list), (std::vector<int64_t>{91, 95, 94, 93}));
  const Ref<List<Int64>> value = Cast<List<Int64>>(list->Value());
  // These entries hold 91 and 95. They are followed by identity through both sorts below.
  const Ref<Int64> first = value->GetItem(0), second = value->GetItem(1);
  std::string heard;
  const Subscription adding = value->OnItemAdd.Subscribe([&] { heard += "+"; });
  const Subscription deleting = value->OnItemDeleted.Subscribe([&] { heard += "-"; });
  formulas->AddItem(Int64::New(92));
  Step();
  EXPECT_EQ(NumbersOf(list), (std::vector<int64_t>{91, 92, 95, 94, 93}));
  // One addition and no deletion is heard: moving entries to their sorted places raises neither
  // event.
  EXPECT_EQ(heard, "+");
  EXPECT_EQ(second->Value(), 95) << "the entry moved down with its formula";
  EXPECT_TRUE(Same(value->GetItem(2), second));
  // 91 is now at 3 of 3, and its count lies past its two steps. The order takes this in when the
  // list next changes.
  counts->SetItem(91, Int64::New(3));
  formulas->AddItem(Int64::New(96));  // no row: the list's change alone sorts again
  Step();
  EXPECT_EQ(NumbersOf(list), (std::vector<int64_t>{92, 95, 91, 94, 93}));
  // Formula 96 is not taken in, so nothing is added, and the sort itself stays silent.
  EXPECT_EQ(heard, "+");
  EXPECT_EQ(first->Value(), 91);
  EXPECT_TRUE(Same(value->GetItem(2), first));
}

TEST_F(CapsuleFormulaOrder, AFormulaBelowItsMostWithNoStepLeftGoesAfterThoseWithAStep) {
  const Ref<Dictionary<int64_t, Int64>> counts = Dictionary<int64_t, Int64>::New();
  counts->SetItem(91, Int64::New(2));  // both its steps taken, one short of its most
  // Both given orders are tried, so that the result cannot come from the order of the input. 92
  // needs comfort 20 and has only 10, yet it still goes before 91, which has no step left.
  for (const std::vector<int64_t>& given : {std::vector<int64_t>{91, 92}, std::vector<int64_t>{92, 91}}) {
    EXPECT_EQ(NumbersOf(FormulaList(List<Int64>::New(given), counts, 10)), (std::vector<int64_t>{92, 91}))
        << "given " << given.front() << " first";
  }
}

TEST_F(CapsuleFormulaOrder, TheOpeningOfItsOwnFormReadsTheCountsAfresh) {
  const Ptr<forms::Form> form = SceneObject::Create("CapsuleMaker")->AddComponent<forms::Form>();
  form->Owner()->MoveToScene(Scene::Active());
  const Ptr<SceneObject> inside = SceneObject::Create("List");
  // The provider sits on a child of the form, which makes this form its own and the other one
  // foreign.
  inside->SetParent(form->Owner());
  const Ref<Dictionary<int64_t, Int64>> counts = Dictionary<int64_t, Int64>::New();
  counts->SetItem(95, Int64::New(1));
  const auto list = FormulaList(List<Int64>::New(std::vector<int64_t>{93, 95, 94, 92, 91}), counts, 10, inside);
  const std::vector<int64_t> before = {91, 92, 95, 94, 93};
  EXPECT_EQ(NumbersOf(list), before);
  // At 3 of 3 formula 91 should drop behind 95, but nothing sorts the list until the form opens.
  counts->SetItem(91, Int64::New(3));
  Step();
  EXPECT_EQ(NumbersOf(list), before) << "a count alone sorts nothing";
  const Ptr<forms::Form> other = SceneObject::Create("Elsewhere")->AddComponent<forms::Form>();
  forms::FormManager::FormOpen.Raise(other);
  Step();
  EXPECT_EQ(NumbersOf(list), before) << "another form";
  // Taken before the form opens, since the provider then lets the old list go.
  const Ref<Int64> first = Cast<List<Int64>>(list->Value())->GetItem(0);
  forms::FormManager::FormOpen.Raise(form);
  Step();
  EXPECT_EQ(NumbersOf(list), (std::vector<int64_t>{92, 95, 91, 94, 93})) << "91 is at its most and has no step left";
  EXPECT_EQ(first->Value(), 0) << "the entries of the list it let go are given back";
}

}  // namespace
}  // namespace project

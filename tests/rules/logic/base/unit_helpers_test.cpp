/*
 * Checks the helpers that compute units share, for lists and counts in properties, the time left,
 * the output of formulas and the life of buffs. A helper that needs a `ComputeUnitParam` is called
 * inside a running flow: RunWith stores a lambda in `script`, and the Script step calls it.
 * Results come back through captured locals or through the property, and are compared once the
 * flow has returned. The other helpers are called directly, against the small tables that SetUp
 * installs.
 */
#include "rules/common.h"
#include "rules/logic/base/buff_list.h"
#include "rules/logic/base/common_steps.h"
#include "rules/logic/base/formula_output.h"
#include "support/rules/game_logic_test.h"
#include "tarnwick/runtime/unit_registry.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::Pair;

using Numbers = std::vector<int64_t>;
// Given in place of a property code, it makes a helper work on the property that the step's `on=`
// names, so the same call serves Seeds, Stock or Total.
constexpr Tid kAny = tarnwick::DynamicPropertyCode::ANY;

/// Reads the queue of formulas, which it declares.
class CUNewestQueued : public ComputeUnit {
 public:
  // Static, since the test holds no instance of the unit that the flow runs.
  static inline std::optional<Tid> newest;

 private:
  Status Run(ComputeUnitParam& param) override {
    newest = NewestQueuedFormula(param);
    return Success;
  }
};

class UnitHelpers : public GameLogicTest {
 protected:
  static constexpr Tid kNewestUnit = 64'000'900;

  void SetUp() override {
    // The unit is declared before the base SetUp runs; the constant installed after it gives
    // scripts a name for the same tid.
    DeclareUnit<CUNewestQueued>("Newest", kNewestUnit).Uses({tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK});
    GameLogicTest::SetUp();
    Install(Format("const Newest={0}", kNewestUnit));
    Install(R"(
      properties Own = 1
        Seeds = 900
        Stock = 901
        Total = 902
      table ResourceTable  db_type=2
        Wood = 701  type=[70, 71]
        Plank = 702  type=[72]
      table ResourcePackageTable
        Planks = 60  resource=[Plank, Wood] count=[3, 1]
      table TwResourceConversionTable
        Saw = 50  output=Planks
        Idle = 51
      table TwBuffTable
        1  type=3
        2  type=4
    )");
  }

  /// Runs `body` as a step of the subject's flow, with its one property on `property`.
  bool RunWith(std::string_view property, std::function<void(ComputeUnitParam&)> body, const Values& params = {}) {
    // `script` keeps the body after this call, while the locals that a body captures by reference
    // last only as long as the test's own scope.
    script = [body = std::move(body)](ComputeUnitParam& param) {
      body(param);
      return ComputeUnit::Success;
    };
    return RunSteps(std::string("Script on=").append(property), params);
  }
};

TEST_F(UnitHelpers, AbsentPropertiesReadAsEmptyAndListsServeAsSets) {
  bool before = true, first = false;
  ASSERT_TRUE(RunWith("Seeds", [&](ComputeUnitParam& param) {
    // Seeds has not been set yet, so this reads an absent property. Adding 4, 5 and 4 then leaves
    // [4, 5], because a value already listed is not added again.
    before = IsListedIn(param, kAny, 4);
    AddToListIn(param, kAny, 4);
    AddToListIn(param, kAny, 5);
    AddToListIn(param, kAny, 4);
    first = IsListedIn(param, kAny, 4);
  }));
  EXPECT_FALSE(before);
  EXPECT_TRUE(first);
  EXPECT_THAT(Get<IdList>("Seeds"), ElementsAre(4, 5));

  // A list built directly may hold a value twice. RemoveFirst takes out one occurrence, so [4, 5,
  // 4] becomes [5, 4], and it returns false where there is nothing to remove. A null list holds
  // nothing.
  const Ref<IdList> list = IdList::New(Numbers{4, 5, 4});
  EXPECT_TRUE(Holds(list, 4) && !Holds(list, 6) && !Holds(nullptr, 4));
  EXPECT_TRUE(RemoveFirst(*list, 4));
  EXPECT_FALSE(RemoveFirst(*list, 6));
  EXPECT_THAT(ToPlain(list), ElementsAre(5, 4));
}

TEST_F(UnitHelpers, CountsAddUpWithoutOverflowing) {
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  const Ref<Counts> counts = Counts::New();
  AddToEntry(*counts, 3, 5);
  // 5 plus the maximum would overflow, so the entry stops at the maximum. An entry that is absent
  // counts from 0, which makes the next one -2.
  AddToEntry(*counts, 3, kMost);
  AddToEntry(*counts, 4, -2);
  EXPECT_THAT(ToPlain(counts), ElementsAre(Pair(3, kMost), Pair(4, -2)));
  EXPECT_EQ(EntryOf(counts, 9) + EntryOf(Ref<Counts>(), 3), 0);

  Set("Stock", Counts::New(std::map<int64_t, int64_t>{{3, 2}}));
  // `missing` starts at -1 so that the 0 expected later must come from CountIn.
  int64_t held = 0, missing = -1;
  ASSERT_TRUE(RunWith("Stock", [&](ComputeUnitParam& param) {
    held = CountIn(param, kAny, 3);
    missing = CountIn(param, kAny, 4);
    ClearProperty(param, kAny);
  }));
  EXPECT_EQ(held, 2);
  EXPECT_EQ(missing, 0);
  EXPECT_TRUE(Get<Counts>("Stock").Empty());

  // Adds the amounts one after another within a single step. Total is kept between runs: the first
  // leaves 5 - 2 = 3, and the second adds the maximum to that 3 and stops at the maximum.
  const auto addToTotal = [&](std::vector<int64_t> amounts) {
    return RunWith("Total", [&](ComputeUnitParam& param) {
      for (const int64_t amount : amounts) AddToProperty(param, kAny, amount);
    });
  };
  ASSERT_TRUE(addToTotal({5, -2}));
  EXPECT_EQ(Get<Int64>("Total"), 3);
  ASSERT_TRUE(addToTotal({kMost}));
  EXPECT_EQ(Get<Int64>("Total"), kMost);
}

TEST_F(UnitHelpers, TheClientMayBeAMinuteOutAboutTheTimeLeft) {
  constexpr int64_t kShown = 100'000;
  // What the client shows, the time really left, and whether they agree.
  const std::tuple<int64_t, int64_t, bool> cases[] = {
      {kShown, kShown, true},
      {kShown, kShown - 60'000, true},
      {kShown, kShown + 60'000, true},
      {kShown, kShown - 60'001, false},
      {kShown, kShown + 60'001, false},
      {0, 30'000, true},
      {0, 0, true},
      {-1, 0, false},
  };
  for (const auto& [shown, timeLeft, agrees] : cases) {
    // Starts as the wrong answer, so a body that did not run would fail the comparison.
    bool answer = !agrees;
    ASSERT_TRUE(RunWith("Seeds", [&](ComputeUnitParam& param) { answer = ClientAgreesOnTimeLeft(param, timeLeft); },
                        {{"Script", shown}}));
    EXPECT_EQ(answer, agrees) << shown << " shown for " << timeLeft;
  }
}

TEST_F(UnitHelpers, AFormulaStandsForWhatItsOutputPackageHolds) {
  // Saw leads to the package Planks, whose two arrays pair up as 3 Plank and 1 Wood. The first
  // output is the first in the package, not the lowest tid: Plank is 702 and Wood 701.
  EXPECT_THAT(OutputCountsOf(Id("Saw")), ElementsAre(Pair(Id("Plank"), 3), Pair(Id("Wood"), 1)));
  EXPECT_EQ(FirstOutputOf(Id("Saw")), Id("Plank"));
  EXPECT_EQ(OutputStacksOf(Id("Saw")).size(), 2);
  // Idle has a row without an output and 99 has no row; both read as empty, with 0 for the first
  // output.
  for (const Named& formula : {Named("Idle"), Named(99)}) {
    EXPECT_TRUE(OutputCountsOf(Id(formula)).Empty());
    EXPECT_EQ(FirstOutputOf(Id(formula)), 0);
    EXPECT_TRUE(OutputStacksOf(Id(formula)).empty());
  }
  EXPECT_TRUE(IsOfResourceType(Id("Wood"), 71));
  EXPECT_FALSE(IsOfResourceType(Id("Plank"), 71) || IsOfResourceType(99, 71));

  // Set to 0 first, so that the empty value expected below must have been written by the run.
  CUNewestQueued::newest = 0;
  ASSERT_TRUE(RunSteps("Newest"));
  EXPECT_EQ(CUNewestQueued::newest, std::nullopt);
  // The newest formula is the one at the end of the queue, here Saw.
  Set(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK,
      List<Object>::New(std::vector<Ref<Object>>{Int64::New(Id("Idle")), Int64::New(Id("Saw"))}));
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(CUNewestQueued::newest, Id("Saw"));
}

TEST_F(UnitHelpers, BuffsAreRemovedByTidOrTypeAndRenewedToTheEnd) {
  const Ptr<Entity> subject = Subject();
  OnWorker([&] {
    for (const int64_t tid : {1, 2, 1, 3}) subject->BuffList()->AddItem(Buff::New(tid, kStartTime, 1000));
  });
  EXPECT_TRUE(IsBuffOfType(1, 3));
  // Buff 9 has no row, and that does not make it a buff of type 0.
  EXPECT_FALSE(IsBuffOfType(2, 3) || IsBuffOfType(9, 0));
  const auto tids = [&] {
    Numbers carried;
    for (const Ref<Buff>& buff : subject->BuffList()) carried.push_back(buff->Tid()->Value());
    return carried;
  };
  // Removal takes every match: both buffs with tid 1 go. Type 4 then takes buff 2, while buff 3,
  // which has no row, stays.
  OnWorker([&] { RemoveBuffs(*subject, WithTid(1)); });
  EXPECT_THAT(tids(), ElementsAre(2, 3));
  OnWorker([&] { RemoveBuffs(*subject, OfType(4)); });
  EXPECT_THAT(tids(), ElementsAre(3));

  // A buff that is still running lasts `life` from now on, at the end of the list; an endless one stays as it is.
  OnWorker([&] {
    subject->BuffList()->AddItem(Buff::New(2, kStartTime - 400, 1000));
    subject->BuffList()->AddItem(Buff::New(4, kStartTime - 400, kEndlessLife));
  });
  ASSERT_TRUE(RunWith("Seeds", [&](ComputeUnitParam& param) {
    // The same index reaches two buffs. The list is [3, 2, 4]; renewing buff 2 moves it to the
    // end, so index 1 is then the endless buff 4, which keeps its place and its life.
    RenewBuff(param, subject->BuffList()->GetItem(1), kStartTime, 5000);
    RenewBuff(param, subject->BuffList()->GetItem(1), kStartTime, 5000);
  }));
  EXPECT_THAT(tids(), ElementsAre(3, 4, 2));
  EXPECT_EQ(subject->BuffList()->GetItem(2)->EndTime(), kStartTime + 5000);
  EXPECT_EQ(subject->BuffList()->GetItem(1)->Life()->Value(), kEndlessLife);

  ASSERT_TRUE(RunWith("Seeds", [&](ComputeUnitParam& param) {
    RenewBuff(param, subject->BuffList()->GetItem(2), kStartTime, kEndlessLife);
  }));
  EXPECT_EQ(subject->BuffList()->GetItem(2)->Life()->Value(), kEndlessLife);

  // One that starts later ends at now + life all the same, unless it is made endless.
  OnWorker([&] {
    subject->BuffList()->AddItem(Buff::New(5, kStartTime + 400, 1000));
    subject->BuffList()->AddItem(Buff::New(6, kStartTime + 400, 1000));
  });
  ASSERT_TRUE(RunWith("Seeds", [&](ComputeUnitParam& param) {
    // Index 3 is buff 5 at first. Its renewal moves it behind buff 6, so the next line reaches
    // buff 6 and moves that to the end in turn, which restores the order 5, 6.
    RenewBuff(param, subject->BuffList()->GetItem(3), kStartTime, kEndlessLife);
    MakeBuffEndless(param, subject->BuffList()->GetItem(3), kStartTime);
  }));
  EXPECT_THAT(tids(), ElementsAre(3, 4, 2, 5, 6));
  // Buff 5 keeps its start at now + 400, so its life is 400 shorter to end at now + kEndlessLife.
  // MakeBuffEndless sets the full value whatever the start.
  EXPECT_EQ(subject->BuffList()->GetItem(3)->Life()->Value(), kEndlessLife - 400);
  EXPECT_EQ(subject->BuffList()->GetItem(4)->Life()->Value(), kEndlessLife);

  // One that ends just now has not expired yet: it keeps its start.
  OnWorker([&] { subject->BuffList()->AddItem(Buff::New(7, kStartTime - 1000, 1000)); });
  ASSERT_TRUE(RunWith(
      "Seeds", [&](ComputeUnitParam& param) { MakeBuffEndless(param, subject->BuffList()->GetItem(5), kStartTime); }));
  EXPECT_EQ(subject->BuffList()->GetItem(5)->StartTime()->Value(), kStartTime - 1000);
}

}  // namespace
}  // namespace rules::logic

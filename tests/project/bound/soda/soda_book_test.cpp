/*
 * Checks the providers behind the soda book: its level and formula lists, effect lines, research
 * lines, selling and the growing stock. One set of small tables serves most tests, with gaps such
 * as missing rows and texts that the providers must cope with. Tests that depend on tasks or
 * holdings call Start first, and task changes are committed on the worker, settled and stepped
 * before a value is read. Many checks compare identity or life counters, because some providers
 * assign their object anew while others replace it.
 */
#include "orvanta/localization/localization_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/bound/general/auto_flush.h"
#include "project/common.h"
#include "rules/table/soda_making.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

/// Cola and lemonade are sodas, sugar is not. Research lines A (1 → 2 → 3), B (behind task 60: 5 → 6) and C (7).
class SodaBook : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // Several rows are there for their gaps: conversion 33 names a package without a row, formula
    // 32 is hidden, Cola lists buff 999 that does not exist, and task 62 has no counter value.
    Install(R"(
      table ResourceTable  db_type=2
        Cola = 11  type=[ResourceTypeCode.SODA]
        Lemonade = 12  type=[ResourceTypeCode.SODA]
        Sugar = 13  type=[ResourceTypeCode.MATERIAL]
      table ResourcePackageTable
        ColaOut = 41  resource=[Cola] count=[1]
        LemonOut = 42  resource=[Sugar, Lemonade] count=[1, 1]
      table TwResourceConversionTable
        31  output=ColaOut
        32  output=LemonOut
        33  output=999
      table TaskTable
        60  counter=[Catches] counter_value=[4]
        61  counter=[Catches] counter_value=[2]
        62
        70
        71
        72
      table SodaBookLevelTable
        101  level=3 relate_task=70
        102  level=1
        103  level=2 relate_task=71
        104  level=2 relate_task=72
      table SodaMakerProduceExtraInfoTable
        31
        32  hide_in_book
        33
      table TwBuffTable
        201  style=BuffStyleCode.PER_MILLION value=2500 life=60 desc=5001
        202  style=BuffStyleCode.PER_TEN_THOUSAND value=2500 life=30 desc=5001
        203  style=0 value=7 life=5 desc=5001
        204  value=1 desc=5002
      table SodaWikiTable
        Cola  buff=[201, 202, 203, 204, 999] ext_desc=5003 ext=["x", "y"] sell_time=10
        Lemonade  buff=[203] ext_desc=5002 sell_time=3
      table SodaTechnologyTable
        1  tech_type=1 level=1 next=2
        2  tech_type=1 level=2 next=3 front=[1] condition=61
        3  tech_type=1 level=3 front=[2]
        5  tech_type=2 level=1 next=6 condition=60
        6  tech_type=2 level=2 front=[5] condition=62
        7  tech_type=3 level=1
      table SellTasklineTable
        1  tasks=[70, 71, 72]
    )");
    Step(3);
    auto& texts = *LocalizationManager::Instance();
    // Text 5002 is left without a string; buff 204 and the extra line of Lemonade refer to it and
    // should yield no line.
    texts.AddRawString(5001, "+{0} for {1}s");
    texts.AddRawString(5003, "also {0} and {1}");
  }
  // Logs in with all six tasks started and those in `over` already ended. It has to run before
  // Over, which looks its task up without a check for null.
  void Start(std::vector<Tid> over, const Amounts& holdings = {}) {
    LogIn(holdings, StartedTasks({60, 61, 62, 70, 71, 72}, over));
    Step(2);
  }
  void Over(Tid tid) {
    CommitOnWorker([&] { Tasks().GetTask(tid)->SetState(TaskState::Over); });
    Settle();  // the commit raises the change of state
    Step();
  }
};

TEST_F(SodaBook, TheBooksLevelsAndFormulas) {
  // Row 102 has no related task and is left out, although its level is the lowest.
  EXPECT_EQ(Dump(AddBound("DPSodaBonusList")->Value()), "[103, 104, 101]") << "by level, ties in table order";
  EXPECT_EQ(Dump(AddBound("DPSodaBookShowFormulaList")->Value()), "[31, 33]");
  const Ref<Int64> level = Int64::New(2);
  const auto row = AddBound("DPSodaBookLevelTable", {{"dataProvider", Given(level)}});
  // Rows 103 and 104 are both level 2, and the first in the table is the one found.
  EXPECT_EQ(Shown<Int64>(row), 103);
  const Ptr<Object> ofTwo = row->Value();
  level->SetValue(9);
  Step();
  EXPECT_EQ(Shown<Int64>(row), 0);
  EXPECT_FALSE(Same(ofTwo, row->Value())) << "another level starts it afresh";
}

// The elements of these lists are made by the providers, which give them back as they go.
TEST_F(SodaBook, TheListsRecycleTheirOwnElementsWhenTheyGo) {
  // Holding a cola gives the selling list an element; the loop below reads item 0 of each list, so
  // none may be empty.
  Start({}, {{"Cola", 1}});
  const std::vector<Ptr<DataProvider>> lists{AddBound("DPSodaBonusList"), AddBound("DPSodaBookShowFormulaList"),
                                             AddBound("DPSodaEffectDesc", {{"dataProvider", Given(Int64::New(11))}}),
                                             AddBound("DPSodaSellSodaList", {{"containerTid", int64_t{1}}})};
  std::vector<std::pair<Ref<Object>, int32_t>> firsts;
  for (const Ptr<DataProvider>& list : lists) {
    // The Ref and the Life are taken before the owner is destroyed, as the list can't be asked for
    // its element afterwards.
    const Ref<Object> first = Cast<ICollectionList>(list->Value())->GetItem(0);
    firsts.emplace_back(first, first->Life());
    Destroy(list->Owner());
  }
  Step(2);
  for (size_t i = 0; i < firsts.size(); ++i) EXPECT_NE(firsts[i].first->Life(), firsts[i].second) << i;
}

TEST_F(SodaBook, WhetherFormulasMakeAResource) {
  const Ref<List<Int64>> formulas = List<Int64>::New(std::vector<int64_t>{33, 31});
  const Ref<Int64> resource = Int64::New(12);
  const auto makes = AddBound("DPResourceConversionFormulaContainsTargetResourceTid",
                              {{"tidDataProvider", Given(resource)}, {"formulaListDataProvider", Given(formulas)}});
  // Formula 33 has no package behind its output and 31 makes only cola, so nothing here gives
  // lemonade until 32 is added.
  EXPECT_FALSE(Shown<Boolean>(makes));
  const Ptr<Object> first = makes->Value();
  formulas->AddItem(Int64::New(32));
  Step();
  EXPECT_TRUE(Shown<Boolean>(makes));
  EXPECT_FALSE(Same(first, makes->Value())) << "a formula added starts it afresh";
  const Ptr<Object> second = makes->Value();
  resource->SetValue(13);
  Step();
  EXPECT_FALSE(Same(second, makes->Value())) << "so does another resource";
  EXPECT_TRUE(Shown<Boolean>(makes)) << "sugar comes out of the lemonade formula too";
  resource->SetValue(14);
  Step();
  EXPECT_FALSE(Shown<Boolean>(makes));
}

TEST_F(SodaBook, EffectLinesScaleByStyleAndSkipWhatHasNoText) {
  const Ref<Int64> soda = Int64::New(11);
  const auto lines = AddBound("DPSodaEffectDesc", {{"dataProvider", Given(soda)}});
  // The first two styles turn the value into a percentage: 2500 per million is 0.25 and 2500 per
  // ten thousand is 25, while style 0 shows the 7 as it is. Buffs 204 and 999 give no line, and
  // the extra line takes its words from the wiki row.
  EXPECT_EQ(Dump(lines->Value()), "[+0.25 for 60s, +25 for 30s, +7 for 5s, also x and y]");
  const Ptr<Object> list = lines->Value();
  soda->SetValue(12);
  Step();
  EXPECT_EQ(Dump(lines->Value()), "[+7 for 5s]") << "no text for its extra line";
  EXPECT_TRUE(Same(lines->Value(), list)) << "the same list, assigned anew";
}

TEST_F(SodaBook, ResearchShowsHeldLevelsAndPlaceholdersOfOpenLines) {
  Start({});
  // 6's task has no counter value; 9 has no row.
  for (const auto& [tech, level] : std::vector<std::pair<int64_t, int64_t>>{{2, 2}, {6, 1}, {1, 1}, {9, -1}}) {
    const auto unlock = AddBound("DPSodaResearchTechnologyUnlockLevel", {{"dataProvider", Given(Int64::New(tech))}});
    EXPECT_EQ(Shown<Int64>(unlock), level) << tech;
  }
  {
    const Ref<Int64> tech = Int64::New(2);
    const auto unlock = AddBound("DPSodaResearchTechnologyUnlockLevel", {{"dataProvider", Given(tech)}});
    std::vector<int64_t> assigned;
    const Subscription sets = Int64::OnSetEvent.Subscribe([&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t value) {
      if (Same(target, unlock->Value())) assigned.push_back(value);
    });
    // Both changes fall within one step, so a provider that read the tid only at the step would
    // write 2 alone and miss the 1 of tech 6.
    tech->SetValue(6);
    tech->SetValue(2);
    Step();
    EXPECT_THAT(assigned, testing::ElementsAre(1, 2)) << "each change writes the level of the tid it carried";
  }
  const Ref<List<Int64>> held = List<Int64>::New(std::vector<int64_t>{2});
  const auto list = AddBound("DPSodaResearchTechnologyList", {{"dataProvider", Given(held)}});
  // Line A is represented by its held level 2, and line C, open but without a held level, by a
  // placeholder for its first level 7.
  EXPECT_EQ(Dump(list->Value()), "[7, 2]") << "placeholder first; line B is locked";
  CommitOnWorker([&] { Tasks().GetTask(60)->SetState(TaskState::Complete); });
  Settle();
  Step();
  EXPECT_EQ(Dump(list->Value()), "[7, 2]") << "line B waits for its task to end";
  Over(60);
  EXPECT_EQ(Dump(list->Value()), "[7, 5, 2]") << "line B opens with a placeholder";
  // The placeholders are the provider's own, and go back to the pool when they leave.
  const Ref<Int64> placeholderB = Cast<Int64>(Cast<List<Int64>>(list->Value())->GetItem(1));
  const Ref<Int64> placeholderC = Cast<Int64>(Cast<List<Int64>>(list->Value())->GetItem(0));
  const int32_t lifeB = placeholderB->Life(), lifeC = placeholderC->Life();
  held->AddItem(Int64::New(5));
  Step();
  // Once held, 5 no longer sorts with the placeholders: it ties with 2 on the unlock level of the
  // next tech and follows it by tid.
  EXPECT_EQ(Dump(list->Value()), "[7, 2, 5]") << "the held level takes the placeholder's place";
  EXPECT_NE(placeholderB->Life(), lifeB) << "the replaced placeholder is recycled";
  EXPECT_EQ(placeholderC->Life(), lifeC);
  held->DelItem(1);
  Step();
  EXPECT_EQ(Dump(list->Value()), "[7, 2]") << "and leaving does not bring the placeholder back";
  // The list mixes objects of two owners. Destroying the provider must recycle its placeholders
  // but leave alone the numbers that belong to the held list.
  const Ref<Object> held2 = held->GetItem(0);
  const int32_t life2 = held2->Life();
  Destroy(list->Owner());
  Step(2);
  EXPECT_NE(placeholderC->Life(), lifeC) << "the placeholders go with the provider";
  EXPECT_EQ(held2->Life(), life2) << "the held levels are the relied list's";

  const Ref<Int64> type = Int64::New(1);
  const auto tech = AddBound("DPSodaResearchTechTidByTypeAndLevel",
                             {{"dpTechType", Given(type)}, {"dpTechTypeLevel", Given(Int64::New(3))}});
  EXPECT_EQ(Shown<Int64>(tech), 3);
  type->SetValue(2);
  Step();
  // Type 2 ends at level 2, so asking for its level 3 finds no tech and gives 0.
  EXPECT_EQ(Shown<Int64>(tech), 0);
}

TEST_F(SodaBook, AHeldLevelTakesThePlaceOfThePlaceholderAtTheHeadOfTheList) {
  Start({});
  const Ref<List<Int64>> held = List<Int64>::New(std::vector<int64_t>{2});
  const auto list = AddBound("DPSodaResearchTechnologyList", {{"dataProvider", Given(held)}});
  ASSERT_EQ(Dump(list->Value()), "[7, 2]");
  const Ref<Int64> placeholder = Cast<Int64>(Cast<List<Int64>>(list->Value())->GetItem(0));
  const int32_t life = placeholder->Life();
  const Ref<Int64> seven = Int64::New(7);
  held->AddItem(seven);
  Step();
  // Placeholder and held level carry the same tid, so the printed list is the same before and
  // after. Identity and the changed Life are what prove the swap.
  EXPECT_EQ(Dump(list->Value()), "[7, 2]") << "line C is shown once";
  EXPECT_TRUE(Same(Cast<List<Int64>>(list->Value())->GetItem(0), seven));
  EXPECT_NE(placeholder->Life(), life);
}

TEST_F(SodaBook, ResearchListsLinesAtTheirLastLevelFirstThenByTheUnlockLevelOfTheNext) {
  Start({60});
  // 7 ends its line; the next levels of 2 and 5 unlock at 1 (then the tid decides), that of 1 at 2.
  const auto list = AddBound("DPSodaResearchTechnologyList",
                             {{"dataProvider", Given(List<Int64>::New(std::vector<int64_t>{2, 5, 1, 7}))}});
  EXPECT_EQ(Dump(list->Value()), "[7, 2, 5, 1]");
}

TEST_F(SodaBook, ALineThatRunsInACircleIsWalkedOnce) {
  Start({});
  // These rows replace the whole table, so lines A to C are gone. Tech 10 leads to 11 and 11 back
  // to 10, and a walk along `next` that did not remember where it had been would not end.
  InstallTable<SodaTechnologyTable>(R"({"10": {"tid": 10, "tech_type": 4, "level": 1, "next": 11},
      "11": {"tid": 11, "tech_type": 4, "level": 2, "next": 10, "front": [10]}})");
  const auto open = AddBound("DPSodaResearchTechnologyList", {{"dataProvider", Given(List<Int64>::New())}});
  EXPECT_EQ(Dump(open->Value()), "[10]") << "no level held: its first level's placeholder";
  const auto held =
      AddBound("DPSodaResearchTechnologyList", {{"dataProvider", Given(List<Int64>::New(std::vector<int64_t>{11}))}});
  EXPECT_EQ(Dump(held->Value()), "[11]");
}

TEST_F(SodaBook, SellingListsSodasTimesAndTheTaskLine) {
  Start({70}, {{"Cola", 15}, {"Sugar", 1}, {"Lemonade", 2}});
  const auto sodas = AddBound("DPSodaSellSodaList", {{"containerTid", int64_t{1}}});
  EXPECT_EQ(Dump(sodas->Value()), "[12, 11]") << "two stacks of cola, one entry; sugar is no soda";
  // Removes the first stack of the soda, not all of them, and waits until the commit has reached
  // the providers. A stack of that soda must exist, as the index found is used unchecked.
  const auto dropStack = [&](Tid soda) {
    CommitOnWorker([&] {
      const Ref<List<Resource>> stacks = Inventory().GetResourceContainer(1)->Resources();
      stacks->DelItem(stacks->GetItemIndexWhere([&](const Ref<Resource>& each) { return each->Tid() == soda; }));
    });
    Settle();
    Step();
  };
  dropStack(11);
  EXPECT_EQ(Dump(sodas->Value()), "[12, 11]") << "one stack of cola is left";
  dropStack(11);
  EXPECT_EQ(Dump(sodas->Value()), "[12]");

  const Ref<List<Int64>> waiting = List<Int64>::New(std::vector<int64_t>{11, 12});
  const auto time = AddBound("DPSodaSellEstimatedTime", {{"waitingTaskListProvider", Given(waiting)},
                                                         {"buffAdditionDataProvider", Given(Double::New(4000.9))}});
  // Sell times are in seconds and the result in milliseconds. The reduction of 4000.9 counts as
  // 4000, so cola gives 10000 - 4000 = 6000. Each soda is held at 0 by itself; otherwise
  // lemonade's -1000 would lower the sum to 5000.
  EXPECT_EQ(Shown<Int64>(time), 6000) << "lemonade's 3 s less 4 s counts as 0";
  waiting->AddItem(Int64::New(11));
  Step();
  EXPECT_EQ(Shown<Int64>(time), 12000);

  const auto line = AddBound("DPSodaSellTaskLineOverCount", {{"taskLineTidProvider", Given(Int64::New(1))}});
  EXPECT_EQ(Shown<Int64>(line), 1);
  Over(71);
  Over(72);
  EXPECT_EQ(Shown<Int64>(line), 3);
  // Putting task 72 back to Start makes it end a second time, which would give 4 if the provider
  // counted endings instead of tasks.
  CommitOnWorker([&] { Tasks().GetTask(72)->SetState(TaskState::Start); });
  Over(72);
  EXPECT_EQ(Shown<Int64>(line), 3) << "a task is counted once, however often it ends";
  EXPECT_FALSE(AddBound("DPSodaSellTaskLineOverCount", {{"taskLineTidProvider", Given(Int64::New(2))}})->Value());
}

TEST_F(SodaBook, TheEstimatedTimeOfSalesBeyondTheLargestNumberStaysThere) {
  // In milliseconds one such sale is 9223372036854775000, which just fits into 64 signed bits. The
  // second makes the sum overflow, so it has to stop at the maximum instead of wrapping to a
  // negative time.
  InstallTable<SodaWikiTable>(R"({"11": {"tid": 11, "sell_time": 9223372036854775}})");
  const auto time = AddBound("DPSodaSellEstimatedTime",
                             {{"waitingTaskListProvider", Given(List<Int64>::New(std::vector<int64_t>{11, 11}))},
                              {"buffAdditionDataProvider", Given(Double::New(0))}});
  EXPECT_EQ(Shown<Int64>(time), std::numeric_limits<int64_t>::max());
}

TEST_F(SodaBook, TheSodaStockGrowsToItsMaximumAndThenStopsPolling) {
  const int64_t now = Time::NowMillisecond();
  const Ref<Int64> start = Int64::New(now - 1000);
  // The velocity is per hour, so 3600 adds one soda a second: a base of 10 that started 1000 ms
  // ago shows 11.
  const auto amount = AddBound("DPSodaCalculateOriginSodaAmount", {{"dataProvider", Given(Int64::New(10))},
                                                                   {"maxValueDataProvider", Given(Int64::New(12))},
                                                                   {"startTimeDataProvider", Given(start)},
                                                                   {"velocityDataProvider", Given(Int64::New(3600))}});
  EXPECT_DOUBLE_EQ(Shown<Double>(amount), 11);
  // Timer id 0 means that no timer is set. The id is read afresh on each call, because a restart
  // may bring another timer.
  const auto polls = [&] {
    const uint32_t timer = Cast<DPAutoFlushBase>(amount)->TimerId();
    return timer != 0 && TimerManager::Instance()->IsRunning(timer);
  };
  EXPECT_TRUE(polls());
  StepSeconds(2);
  // Two more seconds would make 13, but the maximum caps it at 12, and with nothing left to grow
  // the timer ends.
  EXPECT_DOUBLE_EQ(Shown<Double>(amount), 12) << "at its maximum";
  EXPECT_FALSE(polls());
  start->SetValue(0);
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(amount), 10) << "no start time: the base amount";
  // Starting from now puts the amount back at 10, below the maximum, so there is growth to poll
  // for again.
  start->SetValue(Time::NowMillisecond());
  Step();
  EXPECT_TRUE(polls()) << "a change starts it again";
}

}  // namespace
}  // namespace project

/*
 * Tests the selling of sodas: hot tastes and how they are drawn, the sale queue and its pay, the
 * daily activity and the billboard. One fixture installs the tables and logs in with Colas and
 * Tonics, and the tests drive the units through the scripts below. An offer stores each soda's
 * reward in a list beside the queue, using the hot taste of that moment; selling moves the reward
 * into the takings, and cashing up pays them out. Properties carry over between scripts, so a soda
 * must be offered, then sold, then cashed, in that order.
 */
#include "orvanta/time/time.h"
#include "rules/common.h"
#include "rules/logic/soda_sell/hot_taste.h"
#include "rules/table/settings.schema.h"
#include "rules/table/soda_selling.schema.h"
#include "support/base/clock_seeded.h"
#include "support/rules/feature_test.h"
#include "support/tarnwick/tables.h"

namespace rules::logic {
namespace {

constexpr std::string_view kFlush = "F_SODA_SELL_HOT_TASTE_FLUSH TASK_TID=Gate GUARANTEED_COUNT=2";
constexpr std::string_view kForesee = "F_SODA_SELL_HOT_TASTE_FLUSH_IN_ADVANCE TASK_TID=Gate GUARANTEED_COUNT=2";
constexpr std::string_view kPlayCard = "F_SODA_SELL_HOT_TASTE_FLUSH_MANUALLY RESOURCE=given.1";
// The loop passes once for each soda: two Colas and one Tonic make three passes. Each pass checks
// for room, queues one soda and stores its reward, so the reward list grows in step with the
// queue.
constexpr std::string_view kOffer = R"(
    sodas = F_SODA_SELL_CAL_TASK_LIST_BY_UID_COUNT_MAP RESOURCE_UID_COUNT_MAP=given.1
    LOOP_START
    soda = F_SODA_SELL_TASK_ADD_CHECK FLOW_TID=Subject.Rebuild CAPACITY=3 TASK_LIST=sodas.TASK_LIST
    F_SODA_SELL_CALCULATE_REWARD_BY_HOT_TASTE SODA_TID=soda
    LOOP_BY_TIMES_FOR_MEMORY TIMES=sodas.TASK_COUNT)";
// The reward has to be fetched after a sale has been taken from the queue and before it is removed
// as the current task. Without a sale taken out, the unit refuses.
constexpr std::string_view kSellNext = R"(
    LOOP_BY_QUEUE_EXTRACT_TO_CURRENT_TASK
    F_SODA_SELL_CALCULATE_INPUT_TIME
    F_SODA_SELL_GET_SPECIFIC_REWARD
    LOOP_BY_QUEUE_REMOVE_CURRENT_TASK)";
constexpr std::string_view kCashUp = "F_SODA_SELL_CLAIM_REWARD CURRENCY=Gold\nRESOURCE_HANDLE_OUTPUT CONTAINER=0";

class SodaSelling : public FeatureTest {
 protected:
  void SetUp() override {
    StartFeature(R"(G_SODA_SELL_UNLOCKED_TASTE G_STUDIED_CONVERSION_FORMULA F_CAPSULE_SODA_TASTE_UNLOCK_STATE
        G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_TASTE_TID G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_BONUS_TID
        G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_NOT_HIGHEST_COUNT G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_IN_ADVANCE_TASTE_TID
        G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_IN_ADVANCE_BONUS_TID G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_IN_ADVANCE_WEEK_ZERO_TIME
        G_SODA_SELL_HOT_TASTE_MANUAL_FLUSH_TASTE_TID G_SODA_SELL_HOT_TASTE_MANUAL_FLUSH_BONUS_TID
        G_SODA_SELL_HOT_TASTE_MANUAL_FLUSH_START_TIME G_SODA_SELL_HOT_TASTE_MANUAL_FLUSH_DURATION
        EXTEND_QUEUE_COUNT F_SODA_SELL_TASK_REWARD_LIST F_SODA_SELL_TASK_IS_HOT_TASTE_LIST F_SODA_SELL_REWARD_TO_CLAIM
        G_DAILY_ACTIVITY_ZEROTIME_REWARD_MAP G_DAILY_ACTIVITY_INPUT_SODA_TID_COUNT_MAP_BY_HOT_TASTE
        G_DAILY_ACTIVITY_INPUT_SODA_TID_COUNT_MAP_EXCEPT_HOT_TASTE G_DAILY_ACTIVITY_TABLE_TID G_BILLBOARD_SODA_SELL_RANK)",
                 R"(
const Sweet=7 Bitter=8 Sour=9
table ResourceTable  db_type=2 type=[ResourceTypeCode.SODA]
  Cola = 40  price=15
  Tonic = 41  price=10.5
  Lemonade = 42
table SodaWikiTable
  Cola  taste_tag=Sweet sell_time=30
  Tonic  taste_tag=Bitter sell_time=45
  Lemonade  taste_tag=Sour
table HotSellBonusTable  guarenteed_count_add=1
  Dull = 1  level=1 factor=0 weight=50
  Best = 3  level=3 factor=50 weight=20
  Good = 2  level=2 factor=20 weight=30
table HotTasteFlushCardInfoTable  taste=Bitter duration_time=600
  Wood  hot_level_up=1
  Stone  hot_level_up=5
table ResourcePackageTable
  Colas = 50  resource=[Wood, Cola] count=[1, 1]
  Mixed = 51  resource=[Tonic, Cola] count=[1, 1]
  Lemonades = 52  resource=[Lemonade] count=[1]
table TwResourceConversionTable
  60  output=Colas
  61  output=Mixed study=1
  62  output=Lemonades condition=[Gate]
table CapsuleConversionFormulaInfoTable  capsule=Wood
  60
  61
  62
table DailyActivityForSodaSellTable  money_min=[0, 100] money_max=[100, 999] package=[TwoWood, TenGold]
  3
  5  condition=Gate
  2
table BillboardSodaSellTable
  BillboardCode.SODA_SELL  rank_begin=[1, 2] rank_end=[1, 5] package=[TenGold, TwoWood]
table CounterTable
  Earned = 8001  type=GOLD_BY_SODA_SELL
  ColasSold = 8002  type=SELL_TARGET_TID link=[Cola]
  ColasQueued = 8003  type=SODA_SELL_COUNT link=[Cola]
)");
    // The Wait keeps the flow running after its check, so that a test can make an offer while the
    // rebuild is under way.
    Install(R"(
extend Subject
  flow Rebuild = 900
    F_SODA_SELL_UPDATE_CHECK CONDITIONAL_TASK=0
    Wait static.1=1000
)");
    // The order gives the uids that the offers use: 1 for the Colas and 2 for the Tonics.
    LogIn({{"Cola", 5}, {"Tonic", 5}});
  }

  // Gate is the TASK_TID of the two player flushes, and until it is finished they set no hot
  // taste.
  void OpenWith(Numbers tastes) {
    Finish("Gate");
    Set(kUnlockedTastes, IdList::New(tastes));
  }
  // Gives the taste and its bonus. Both read as 0 when no hot taste is set.
  Numbers Hot(HotTasteSlot slot = kAutomaticHotTaste) { return {Get<Int64>(slot.taste), Get<Int64>(slot.bonus)}; }
  /// The draw has a generator of its own, seeded with the clock's ticks: `draws` are the numbers it must give, each as
  /// {n, the number in [0, n)}, and the clock is moved to a tick where it does. The shared generator is scripted to
  /// the far end of every range, and has no say.
  Numbers After(std::string_view steps, const std::vector<std::pair<int64_t, int64_t>>& draws) {
    // One generator gives the numbers in turn, so a tick has to match the whole sequence and not
    // just one draw. An empty list matches at once.
    MoveClockUntil([&](Random& random) {
      return std::ranges::all_of(draws, [&](const auto& draw) { return random.Int64(0, draw.first) == draw.second; });
    });
    Draw(std::vector<double>(draws.size(), 0.999));
    // Nothing here checks that the steps use up the draws. Tests build on that: numbers that would
    // lead to another result show that nothing was drawn.
    EXPECT_TRUE(Try(steps));
    Random::Script({});
    return Hot();
  }
};

// The first draw goes by the weights in table order: 0 to 49 is Dull, 50 to 69 is Best and 70 to
// 99 is Good. The second draw picks one of the unlocked tastes, so its range is their number.
TEST_F(SodaSelling, ARunOfBadDrawsEndsInTheBestBonus) {
  Set(kUnlockedTastes, IdList::New(Numbers{7}));
  EXPECT_EQ(After(kFlush, {}), (Numbers{0, 0}));
  // This flush does not ask for Gate. Its Good is not the highest level, so it counts as the first
  // bad draw.
  EXPECT_EQ(After("F_SODA_SELL_HOT_TASTE_FLUSH_GM GUARANTEED_COUNT=2", {{100, 90}, {1, 0}}), (Numbers{7, 2}));
  OpenWith({7, 8});
  // Dull has a factor of 0, which means no hot taste and no second draw. It is the second bad draw
  // in a row and so reaches GUARANTEED_COUNT.
  EXPECT_EQ(After(kFlush, {{100, 49}}), (Numbers{0, 0}));
  EXPECT_EQ(After(kFlush, {{2, 1}}), (Numbers{8, 3}));  // guaranteed
  EXPECT_EQ(After(kFlush, {{100, 90}, {2, 0}}), (Numbers{7, 2}));
  // Good had brought the count back up to 1, and a Best that comes by luck clears it as the
  // guaranteed one does.
  EXPECT_EQ(After(kFlush, {{100, 50}, {2, 0}}), (Numbers{7, 3}));
  EXPECT_EQ(Get<Int64>(Prop::G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_NOT_HIGHEST_COUNT), 0);
}

TEST_F(SodaSelling, TheSmallestFactorIsAHotTasteAlready) {
  // The row joins the three that are there, so the weights now add up to 200 and the draw of 180
  // falls to Mild. Its factor of 1 is enough for a hot taste.
  Install(R"(
table HotSellBonusTable  guarenteed_count_add=1
  Mild = 4  level=0 factor=1 weight=100
)");
  OpenWith({7, 8});
  // Mild holds the second half of the weights.
  EXPECT_EQ(After(kFlush, {{200, 180}, {2, 0}}), (Numbers{7, 4}));
}

// A flush that finds no taste unlocked starts the empty list, and leaves the hot taste and the count of bad draws.
TEST_F(SodaSelling, WithoutTastesAFlushMakesTheListAndDrawsNothing) {
  Finish("Gate");
  Set(kAutomaticHotTaste.taste, 7);
  ASSERT_FALSE(Property(kUnlockedTastes));
  // The first flush makes the list and the other two find it empty, so both states are covered.
  for (const std::string_view flush :
       {kFlush, kForesee, std::string_view("F_SODA_SELL_HOT_TASTE_FLUSH_GM GUARANTEED_COUNT=2")}) {
    ASSERT_TRUE(Try(flush)) << flush;
    EXPECT_EQ(Stored(kUnlockedTastes), "[]") << flush;
    EXPECT_EQ(Hot(), (Numbers{7, 0})) << flush;
    EXPECT_FALSE(Property(Prop::G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_IN_ADVANCE_TASTE_TID)) << flush;
    EXPECT_FALSE(Property(Prop::G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_NOT_HIGHEST_COUNT)) << flush;
  }
}

TEST_F(SodaSelling, AForecastIsMadeOnceAndHoldsForItsWeek) {
  OpenWith({7, 8});
  // 60 falls to Best and 1 is the second taste, so {8, 3} is foreseen for the coming week.
  After(kForesee, {{100, 60}, {2, 1}});
  After(kForesee, {{100, 90}, {2, 0}});  // foreseen already: draws nothing
  // The flush of the current week still draws for itself and leaves the forecast alone.
  EXPECT_EQ(After(kFlush, {{100, 90}, {2, 0}}), (Numbers{7, 2}));
  Clock::Advance(Time::WEEK);
  // The numbers would give {7, 2}; the forecast is used in their place.
  EXPECT_EQ(After(kFlush, {{100, 90}, {2, 0}}), (Numbers{8, 3}));
  Clock::Advance(Time::WEEK);
  // The forecast does not reach a second week, so the flush draws again and gets Dull.
  EXPECT_EQ(After(kFlush, {{100, 0}}), (Numbers{0, 0}));
}

TEST_F(SodaSelling, ACardRaisesTheBonusForAWhile) {
  ExpectRefused(kPlayCard, {{"no card", {Loose("Cola")}}});
  ASSERT_TRUE(Try(kPlayCard, {Loose("Wood")}));
  // With no automatic bonus the card counts from level 1, so one level up is Good.
  EXPECT_EQ(Hot(kManualHotTaste), (Numbers{8, 2}));
  ASSERT_TRUE(Try(kPlayCard, {Loose("Stone")}));
  // Five levels up would go past the table, and the bonus stops at its highest level, Best.
  EXPECT_EQ(Hot(kManualHotTaste), (Numbers{8, 3}));
  // Good is level 2, so the Wood card's single step now leads to Best as well.
  Set(kAutomaticHotTaste.bonus, 2);
  ASSERT_TRUE(Try(kPlayCard, {Loose("Wood")}));

  // The duration_time of 600 is in seconds. At 599'999 ms the taste still holds, and at exactly
  // 600'000 it ends.
  Clock::AdvanceMilliseconds(599'999);
  ASSERT_TRUE(Try("F_SODA_SELL_HOT_TASTE_FLUSH_MANUALLY_DURATION_CHECK"));
  EXPECT_EQ(Hot(kManualHotTaste), (Numbers{8, 3}));
  Clock::AdvanceMilliseconds(1);
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Hot(kManualHotTaste), (Numbers{0, 0}));
}

TEST_F(SodaSelling, TastesComeWithMachinesAndFormulas) {
  ASSERT_TRUE(Try("F_SODA_SELL_UNLOCK_TASTE_BY_SODA_MACHINE SODA_MACHINE_RESOURCE=given.1", {Loose("Wood")}));
  Finish("Gate");
  // Gate is finished now, yet the second run does not add Lemonade's 9, whose formula 62 has Gate
  // as its condition. Formula 61, marked study=1, does not come with the machine either. The Wood
  // that formula 60 yields beside its Cola has no taste and is passed over.
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Stored(kUnlockedTastes), "[7]");
  ASSERT_TRUE(Try("F_SODA_SELL_UNLOCK_TASTE_BY_FORMULA_STUDY FORMULA_TID=given.1", {62}));
  // The unknown formula is skipped and the repeated one counts once. Mixed yields Tonic and Cola,
  // and Cola's 7 is in the list already, so 8 alone is added at the end.
  ASSERT_TRUE(Try("F_SODA_SELL_UNLOCK_TASTE_BY_FORMULA_BATCH_STUDY FORMULA_TID_LIST=given.1", {Numbers{404, 61, 61}}));
  EXPECT_EQ(Stored(kUnlockedTastes), "[7, 9, 8]");
}

TEST_F(SodaSelling, NoMachineAndNoFormulasUnlockNothingAndMarkNothing) {
  constexpr std::string_view kBatch = "F_SODA_SELL_UNLOCK_TASTE_BY_FORMULA_BATCH_STUDY FORMULA_TID_LIST=given.1";
  EXPECT_TRUE(Try("F_SODA_SELL_UNLOCK_TASTE_BY_SODA_MACHINE SODA_MACHINE_RESOURCE=given.1", {Ref<Resource>()}));
  EXPECT_TRUE(Try(kBatch, {Numbers{}}));
  EXPECT_FALSE(Property(kUnlockedTastes));
  EXPECT_FALSE(Property(DynamicPropertyCode::F_CAPSULE_SODA_TASTE_UNLOCK_STATE));
  EXPECT_FALSE(Try(kBatch, {Any()})) << "a batch that was not handed over";
  // The refusal has no code of its own. An empty Any is not taken for an empty list, which passes.
  EXPECT_EQ(ErrorId(), 0);
  TakeErrors();
}

TEST_F(SodaSelling, PaysForEachSaleWhatItWasWorthWhenItWasQueued) {
  Set(kAutomaticHotTaste.taste, 7);
  Set(kAutomaticHotTaste.bonus, 2);
  // Uid 404 is not owned, but with a count of 0 it asks for nothing and does not spoil the offer.
  // Cola is hot with a factor of 20, so it is worth 15 * 1.2 = 18, and Tonic's 10.5 becomes 11.
  ASSERT_TRUE(Try(kOffer, {CountMap{{1, 1}, {404, 0}, {2, 1}}}));
  EXPECT_EQ(Reports().size(), 2);
  // The card makes 8 the hot taste in place of 7, so this Cola is queued at its plain 15. The
  // rewards stored before it do not change.
  ASSERT_TRUE(Try(kPlayCard, {Loose("Wood")}) && Try(kOffer, {CountMap{{1, 1}}}));
  EXPECT_EQ(Stored(Prop::F_SODA_SELL_TASK_REWARD_LIST), "[18, 11, 15]");
  ExpectRefused(kCashUp, {{"nothing is sold", {}, ErrorCode::F_SODA_SELL_CLAIM_REWARD_NO_REWARD_TO_CLAIM}});
  ExpectRefused("F_SODA_SELL_GET_SPECIFIC_REWARD",
                {{"no sale has left the queue", {}, ErrorCode::F_SODA_SELL_GET_SPECIFIC_REWARD_QUEUE_DATA_INVALID}});

  // The times are sell_time in milliseconds. The hot flag comes from the offer too: the first Cola
  // is still hot, although the card has changed the taste since.
  for (const auto& [time, hot] : {std::pair{30'000, true}, {45'000, false}, {30'000, false}}) {
    ASSERT_TRUE(Try(kSellNext));
    EXPECT_EQ(reached->record->ResourceTime()->Value(), time);
    EXPECT_EQ(Output<bool>(ComputeUnitCode::F_SODA_SELL_GET_SPECIFIC_REWARD, 2), hot);
  }
  ASSERT_TRUE(Try(kCashUp));
  // 18 + 11 + 15 = 44, and two of the three sodas were Colas.
  EXPECT_EQ((Numbers{Owned("Gold"), Counted("Earned"), Counted("ColasSold")}), (Numbers{44, 44, 2}));
  // Cashing up has emptied the takings, so a second time there is nothing to claim.
  EXPECT_FALSE(RunAgain());
}

// A soda counts as offered once it is queued, before it sells.
TEST_F(SodaSelling, EachQueuedSodaIsCountedByItsKind) {
  ASSERT_TRUE(Try(kOffer, {CountMap{{1, 2}, {2, 1}}}));
  EXPECT_EQ((Numbers{Counted("ColasQueued"), Counted("ColasSold")}), (Numbers{2, 0}));
}

TEST_F(SodaSelling, NothingIsPaidForASaleThatDidNotLeaveTheQueue) {
  ASSERT_TRUE(Try(kOffer, {CountMap{{1, 1}, {2, 1}}}));
  // Setting the current task by hand leaves two sodas waiting beside two rewards. Had a sale
  // really been taken out, the queue would be one shorter than the reward list.
  Set(tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, int64_t{40});
  ExpectRefused("F_SODA_SELL_GET_SPECIFIC_REWARD",
                {{"the queue is as offered", {}, ErrorCode::F_SODA_SELL_GET_SPECIFIC_REWARD_QUEUE_DATA_INVALID}});
}

// The client's counts are held to what one loop can pass: up to that many sodas are queued.
TEST_F(SodaSelling, AsManySodasAsALoopCanPassAreQueuedAndNoMore) {
  Manager().SetMaxLoopPasses(2);
  // 2 + 1 = 3 passes exceed the limit of 2. The offer fails as a whole, and the reward list below
  // holds nothing from it.
  ExpectRefused(kOffer, {{"one past the loop's passes", {CountMap{{1, 2}, {2, 1}}}}});
  EXPECT_TRUE(Try(kOffer, {CountMap{{1, 1}, {2, 1}}}));
  EXPECT_EQ(Stored(Prop::F_SODA_SELL_TASK_REWARD_LIST), "[15, 11]");
}

TEST_F(SodaSelling, BusySlotsCountTowardsTheCapacityAndHoldUpARebuild) {
  // An owned entity with a current task takes up one of the three places. Three more sodas would
  // make four, which fits once EXTEND_QUEUE_COUNT adds a place.
  const Ref<Entity> slot = AddEntity("Subject", {{tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, 40}}, Subject());
  ExpectRefused(kOffer, {{"the third", {CountMap{{1, 3}}}, ErrorCode::F_SODA_SELL_TASK_ADD_CHECK_NOT_ENOUGH_CAPACITY},
                         {"not owned", {CountMap{{404, 1}}}},
                         {"absurdly many", {CountMap{{1, int64_t{1} << 40}}}}});
  Set(Prop::EXTEND_QUEUE_COUNT, 1);
  EXPECT_TRUE(Try(kOffer, {CountMap{{1, 3}}}));

  // The sale running in the slot holds up the rebuild. The three Colas waiting in the queue do
  // not: the rebuild starts as soon as the slot is cleared.
  EXPECT_FALSE(Run(Subject(), "Subject.Rebuild"));
  EXPECT_EQ(ErrorId(), ErrorCode::F_SODA_SELL_UPDATE_CHECK_HAVE_RUNNING_TASK);
  Set(slot, tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK, {});
  ASSERT_TRUE(Run(Subject(), "Subject.Rebuild"));
  ExpectRefused(kOffer, {{"being rebuilt", {CountMap{{1, 1}}}, ErrorCode::F_SODA_SELL_TASK_ADD_CHECK_ENTITY_UPDATING}});
}

// As a condition the refusal fails no flow, and so must leave the shop as it found it: without a queue, if it had none.
TEST_F(SodaSelling, AFullShopIsLeftWithoutAQueueItDidNotHave) {
  // CAPACITY=0 has no room even for a first soda. The branch turns the refusal into a flow that
  // passes, so whatever the check had written would be kept.
  ASSERT_TRUE(Try(R"(
    sodas = F_SODA_SELL_CAL_TASK_LIST_BY_UID_COUNT_MAP RESOURCE_UID_COUNT_MAP=given.1
    if not F_SODA_SELL_TASK_ADD_CHECK FLOW_TID=Subject.Rebuild CAPACITY=0 TASK_LIST=sodas.TASK_LIST
      F_SODA_SELL_UPDATE_CHECK CONDITIONAL_TASK=0)",
                  {CountMap{{1, 1}}}));
  // A property that does not exist reads as "none"; an empty queue would read as "[]".
  EXPECT_EQ(Stored(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK), "none");
}

// The takings are there to be added to before the current sale is looked for: a shop whose lists are in step keeps
// them, at 0, though it has no sale to pay.
TEST_F(SodaSelling, TheTakingsAreSetUpBeforeTheCurrentSaleIsAskedFor) {
  ASSERT_TRUE(Try(kOffer, {CountMap{{1, 2}}}));
  // One soda waiting beside two rewards looks like the moment after a sale was taken out, except
  // that no current task is set.
  Set(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK, IdList::New(Numbers{40}));
  // The condition lets the flow pass although the unit refuses, so what the unit wrote before
  // refusing can be seen.
  ASSERT_TRUE(Try(R"(
    if not F_SODA_SELL_GET_SPECIFIC_REWARD
      F_SODA_SELL_UPDATE_CHECK CONDITIONAL_TASK=0)"));
  EXPECT_EQ(Stored(Prop::F_SODA_SELL_REWARD_TO_CLAIM), "0");
  EXPECT_EQ(Stored(Prop::F_SODA_SELL_TASK_REWARD_LIST), "[15, 15]");
}

TEST_F(SodaSelling, TheDailyActivityRewardsTheLatestDaysMoney) {
  constexpr std::string_view kSold =
      "F_DAILY_ACTIVITY_ADD_BY_SODA_SELL SODA_TID=given.1 REWARD=given.2 IS_TASTE=given.3";
  constexpr Tid kHotSales = Prop::G_DAILY_ACTIVITY_INPUT_SODA_TID_COUNT_MAP_BY_HOT_TASTE;
  ExpectRefused("F_DAILY_ACTIVITY_SETTLE", {{"no day has begun"}});
  const int64_t today = Time::GetZeroTime(Time::Now());
  // The days are listed out of order, so the latest is not the last entry. Settling by yesterday's
  // 5 would pay TwoWood.
  Set(Prop::G_DAILY_ACTIVITY_ZEROTIME_REWARD_MAP, Counts::New(CountMap{{today, 0}, {today - Time::DAY, 5}}));
  // A sale that earned nothing still counts its soda.
  ASSERT_TRUE(Try(kSold, {41, 20, false}) && Try(kSold, {40, 40, true}) && RunAgain() && Try(kSold, {40, 0, true}));
  Clock::Advance(Time::DAY);
  // The new day has no entry in the map, so this sale passes without being counted. The Colas stay
  // at 3: two sold for 40 and one for 0.
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Stored(kHotSales), "{40: 3}");
  ExpectRefused(kSold, {{"a loss", {40, -1, true}}, {"no soda", {11, 1, true}}});

  // The day made 20 + 40 + 40 = 100, which is the maximum of the first band and the minimum of the
  // second. The second one pays, so a band does not include its maximum.
  ASSERT_TRUE(Try("F_DAILY_ACTIVITY_SETTLE"));
  EXPECT_EQ(Staged(), "{10: 10}");
  // Row 5 has Gate as its condition, which is not finished here, and 3 is taken before 2.
  EXPECT_EQ(Get<Int64>(Prop::G_DAILY_ACTIVITY_TABLE_TID), 3);
  EXPECT_EQ(Stored(kHotSales), "{}");

  // A band without its minimum or its maximum is none: the day settles without its reward, and the next day's flows
  // go on.
  for (const char* bounds :
       {R"("money_min": [0, 100], "money_max": [100])", R"("money_min": [0], "money_max": [100, 999])"}) {
    SCOPED_TRACE(bounds);
    InstallTable<DailyActivityForSodaSellTable>(
        Format(R"({{"3": {{"tid": 3, {0}, "package": [{1}, {2}]}}}})", bounds, Id("TwoWood"), Id("TenGold")));
    // 500 would fall into the second band, which is the one cut short in both cases.
    Set(Prop::G_DAILY_ACTIVITY_ZEROTIME_REWARD_MAP, Counts::New(CountMap{{today + 10 * Time::DAY, 500}}));
    ASSERT_TRUE(RunAgain());
    EXPECT_EQ(Staged(), "{}");
  }
}

TEST_F(SodaSelling, TheBillboardRewardsBandsOfRanks) {
  ExpectRefused("F_GLOBAL_BILLBOARD_SODA_SELL_GET_AWARD", {{"not ranked"}});
  // Both ends belong to a band, so rank 5 still gets TwoWood. A rank behind the last band passes
  // with an empty award, unlike having no rank at all.
  for (const auto& [rank, award] : {std::pair{1, "{10: 10}"}, {5, "{11: 2}"}, {6, "{}"}}) {
    Set(Prop::G_BILLBOARD_SODA_SELL_RANK, rank);
    ASSERT_TRUE(RunAgain());
    EXPECT_EQ(Staged(), award);
  }
  // A band without its end is none.
  InstallTable<BillboardSodaSellTable>(
      Format(R"({{"{0}": {{"tid": {0}, "rank_begin": [1, 2], "rank_end": [1], "package": [{1}, {2}]}}}})",
             BillboardCode::SODA_SELL, Id("TenGold"), Id("TwoWood")));
  // Rank 2 is where the band without an end begins.
  Set(Prop::G_BILLBOARD_SODA_SELL_RANK, 2);
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Staged(), "{}");
}

}  // namespace
}  // namespace rules::logic

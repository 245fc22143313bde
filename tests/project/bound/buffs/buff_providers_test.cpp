/*
 * Checks the providers that list, group, total and display buffs, above all how they follow a
 * buff's end without being told. The fixture fixes the server time, registers a catalogue of kinds
 * and holds one entity. Tests describe kinds with Kind, give the entity buffs with Add, and bind a
 * provider to it with Bound or to plain lists with AddBound. Changes reach a provider through the
 * lists' events and need a Step to show; ends come from a timer, so those tests step by seconds.
 */
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/bound/buffs/buff_expiry.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/tables.h"
#include "support/tarnwick/logic_test.h"
#include "tarnwick/external_action/external_action.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using Style = IBuff::BuffStyle;

// SetUp makes this the server time, and a buff's end is its start plus its life. One started at
// kNow - 10 with a life of 20 ends 10 ms after the test begins.
constexpr int64_t kNow = 1'704'038'400'000;
// A buff started at kNow takes the life kForever - kNow, so that start and life add up to exactly
// the largest value. A longer life would overflow the sum.
constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

/// The tids of a list of buffs, or of tids, as text.
std::string Tids(Ptr<Object> list) {
  // A space follows each tid, the last one too, so two buffs of tid 1 read "1 1 " and an empty
  // list reads as no text.
  std::string text;
  for (const Ref<Object>& element : *Cast<ICollectionList>(list)) {
    // This is null for an element that is a plain tid, which is then read as an Int64.
    const Ptr<Buff> buff = As<Buff>(element);
    text += Format("{0} ", buff ? buff->Tid()->Value() : Cast<Int64>(element)->Value());
  }
  return text;
}

/// An entity provider that gives what the test sets.
class GivenBuffEntity : public DPEntityBase {
  REFLECTED(GivenBuffEntity);

 public:
  static Ptr<DataProvider> Of(Ref<Entity> entity) {
    const Ptr<GivenBuffEntity> provider = SceneObject::Create("entity")->AddComponent<GivenBuffEntity>();
    // Set before the provider is handed out, because nothing here initialises it again: Initialize
    // gives whatever the member holds when it runs.
    provider->m_Entity = std::move(entity);
    return provider;
  }
  int64_t EntityTid() const override { return m_Entity ? m_Entity->Tid() : 0; }

 private:
  Ref<Object> Initialize() override { return m_Entity; }

  Ref<Entity> m_Entity;
};
DESCRIBE(GivenBuffEntity, "Tests");

class BuffProviders : public BindingTest {
 protected:
  static constexpr int64_t kGroup = 5, kCondition = 7, kSpeed = 3;

  void SetUp() override {
    // These are started here instead of through BindingTest::SetUp. The grouping by description
    // text needs the LocalizationManager.
    Start<TransactionManager, BindingDriver, LocalizationManager>();
    // Has to come before the first Add, which counts a buff's start back from the current time.
    Time::SetServerTime(kNow, 0);
    RegisterExternalAction(buffs);
    entity = Entity::New(5, 100, 1, 0);
  }
  void TearDown() override {
    ForgetExternalActions();
    BindingTest::TearDown();
  }

  void Kind(Tid tid, TestBuffs::Kind kind) { buffs->kinds.Add(tid, kind); }
  /// A buff that started `ago` ms before now.
  Ref<Buff> Add(Tid tid, int64_t ago, int64_t life) {
    Ref<Buff> buff = Buff::New(tid, Time::NowMillisecond() - ago, life);
    entity->BuffList()->AddItem(buff);
    return buff;
  }
  // A call wraps the same entity in a new provider, so two lists bound in one test share the buffs
  // but not their source.
  Ptr<DataProvider> Bound(std::string_view type, FieldValues more = {}) {
    Ptr<DataProvider> list = AddBound(type, {{"entity", GivenBuffEntity::Of(entity)}});
    for (const auto& [name, value] : more) SetField(*list, name, value);
    return list;
  }
  // 0 means that no timer is armed. The provider must be a BuffExpiryBase.
  static uint32_t TimerOf(Ptr<DataProvider> provider) { return Cast<BuffExpiryBase>(provider)->TimerId(); }

  const std::shared_ptr<TestBuffs> buffs = std::make_shared<TestBuffs>();
  Ref<Entity> entity;
};

TEST_F(BuffProviders, EachListKeepsTheLiveBuffsOfItsRule) {
  // The list by group ignores the condition, so it keeps buff 5 and loses 4. The other two go by
  // the sign of the value as well, which leaves the 0 of buff 3 out of both, and they also hold to
  // the group they are given, so 4 is missing from the additions.
  Kind(1, {.value = 10, .group = kGroup, .condition = kCondition});
  Kind(2, {.value = -10, .group = kGroup, .condition = kCondition});
  Kind(3, {.value = 0, .group = kGroup, .condition = kCondition});
  Kind(4, {.value = 10, .group = kGroup + 1, .condition = kCondition});
  Kind(5, {.value = 10, .group = kGroup, .condition = kCondition + 1});
  for (const Tid tid : {1, 2, 3, 4, 5}) Add(tid, 0, 1000);
  Add(1, 1000, 1000);  // its end is now: it has ended
  const FieldValues rule = {{"buffGroup", kGroup}, {"buffCondition", kCondition}};
  EXPECT_EQ(Tids(Bound("DPBuffListByGroupAndEntity", rule)->Value()), "1 2 3 5 ");
  EXPECT_EQ(Tids(Bound("DPBuffForAdditionByConditionAndEntity", rule)->Value()), "1 ");
  EXPECT_EQ(Tids(Bound("DPBuffForSubtractionByConditionAndEntity", rule)->Value()), "2 ");

  const Ptr<DataProvider> additions = Bound("DPBuffForAdditionByConditionAndEntity", rule);
  const Ref<Buff> later = Add(1, 0, 5000);
  Add(2, 0, 5000);
  Step();
  EXPECT_EQ(Tids(additions->Value()), "1 1 ");
  // A deletion takes the first equal buff, and one it does not hold changes nothing.
  entity->BuffList()->DelItem(entity->BuffList()->GetItemIndex(later));
  entity->BuffList()->DelItem(1);
  Step();
  EXPECT_EQ(Tids(additions->Value()), "1 ");
}

TEST_F(BuffProviders, BuffsLeaveAtTheirEndsAndOnlyReachableEndsArmATimer) {
  Kind(1, {.group = kGroup});
  // This buff and the next end at the same moment: -1000 + 2000 and -500 + 1500 both give 1000 ms
  // from now.
  Add(1, 1000, 2000);
  Add(1, 500, 1500);
  Add(1, 0, kForever - kNow);  // ends at the largest time: listed, and never by itself
  const Ptr<DataProvider> list = Bound("DPBuffListByGroupAndEntity", {{"buffGroup", kGroup}});
  EXPECT_EQ(Tids(list->Value()), "1 1 1 ");
  EXPECT_NE(TimerOf(list), 0u);
  std::vector<int32_t> deleted;
  const Subscription heard = Cast<ICollection>(list->Value())
                                 ->OnItemDeleted.Subscribe([&](Ptr<Object>, const Reference& key, const Reference&) {
                                   // The key is the index at the time of the deletion. Going from
                                   // the last to the first keeps the smaller indexes valid while
                                   // several buffs leave in one tick.
                                   deleted.push_back(key.int32Value());
                                 });
  StepSeconds(1.2);
  EXPECT_THAT(deleted, testing::ElementsAre(1, 0));  // both in one tick, the last first
  EXPECT_EQ(Cast<ICollectionList>(list->Value())->Count(), 1);
  // The buff that is left ends at the largest time, and for that no timer is kept.
  EXPECT_EQ(TimerOf(list), 0u);

  // An end beyond the wheel's reach arms nothing, until a nearer one comes.
  Add(1, 0, BuffExpiryBase::kLongestDue + 1000);
  Step();
  EXPECT_EQ(TimerOf(list), 0u);
  Add(1, 0, 100);
  Step();
  EXPECT_NE(TimerOf(list), 0u);
  StepSeconds(0.3);
  // The buff of 100 ms has gone. The one that never ends and the one beyond the longest due
  // remain.
  EXPECT_EQ(Cast<ICollectionList>(list->Value())->Count(), 2);
}

// Only the timer of the next end stays pending: a nearer end replaces it, and none outlives the provider.
TEST_F(BuffProviders, ANearerEndReplacesTheArmedTimerAndNoneOutlivesTheList) {
  Kind(1, {.group = kGroup});
  Add(1, 0, 60'000);
  const Ptr<DataProvider> list = Bound("DPBuffListByGroupAndEntity", {{"buffGroup", kGroup}});
  // Called for its effect alone: the timer read next must already be the one for the buff that
  // ends in 60 s.
  list->Value();
  const uint32_t far = TimerOf(list);
  ASSERT_NE(far, 0u);
  Add(1, 0, 30'000);
  Step();
  const uint32_t near = TimerOf(list);
  ASSERT_NE(near, 0u);
  ASSERT_NE(near, far);
  EXPECT_FALSE(TimerManager::IsRunning(far));
  EXPECT_TRUE(TimerManager::IsRunning(near));
  // No Step follows, so the timer has to be cancelled by the destruction itself and not at some
  // later tick.
  DestroyNow(list->Owner());
  EXPECT_FALSE(TimerManager::IsRunning(near));
}

TEST_F(BuffProviders, AnEndedBuffAddedBeforeTheTickIsTakenOutAtTheNext) {
  Kind(1, {.group = kGroup});
  Add(1, 0, 60'000);
  const Ptr<DataProvider> list = Bound("DPBuffListByGroupAndEntity", {{"buffGroup", kGroup}});
  // Between its end and the wheel's tick the list still holds the ended buff, and is due at once.
  const Ref<Buff> shortLived = Buff::New(1, kNow - 10, 20);
  // Goes straight into the provider's own list. The entity never held this buff, so no deletion
  // there can remove it and its end alone must.
  Cast<ICollectionList>(list->Value())->AddItem(shortLived);
  entity->BuffList()->AddItem(Buff::New(1, kNow, 60'000));
  Step();
  StepSeconds(0.1);
  // The two buffs of 60 s, one from before the list was bound and one added since.
  EXPECT_EQ(Cast<ICollectionList>(list->Value())->Count(), 2);
  EXPECT_FALSE(Cast<ICollectionList>(list->Value())->Contains(shortLived));
}

TEST_F(BuffProviders, TheMapGroupsByDescriptionTextUnderTheFirstId) {
  // The description ids come from this table, so the test needs no Kind.
  InstallGameContent(R"(
    table TwBuffTable
      1  desc=101
      2  desc=102
      3  desc=103
  )");
  LocalizationManager::Instance()->AddRawString(101, "Faster");
  LocalizationManager::Instance()->AddRawString(102, "Faster");
  LocalizationManager::Instance()->AddRawString(103, "Stronger");
  // Buff 2 comes first, so its id 102 becomes the key for the text "Faster". Buff 1 has the id 101
  // but the same text and joins that group.
  Add(2, 0, 1000);
  Add(3, 0, 5000);
  const Ref<Buff> first = Add(1, 0, 1000);
  const Ptr<DataProvider> map = Bound("DPBuffListMapForDescAndEntity");
  const auto groups = [&] {
    std::string text;
    for (const auto& [key, list] : *Cast<ICollectionDictionary>(map->Value())) {
      text += Format("{0}: {1}; ", key.Get<int64_t>(), Tids(list));
    }
    return text;
  };
  EXPECT_EQ(groups(), "102: 2 1 ; 103: 3 ; ");
  entity->BuffList()->DelItem(entity->BuffList()->GetItemIndex(first));
  Step();
  EXPECT_EQ(groups(), "102: 2 ; 103: 3 ; ");
  // A list handed out stays whole when its entry goes, by a deletion or an end.
  Ref<Object> ending;
  for (const auto& [key, list] : *Cast<ICollectionDictionary>(map->Value())) {
    if (key.Get<int64_t>() == 102) ending = list;
  }
  ASSERT_TRUE(ending);
  // Read while the map still has the entry, and compared after the group has ended and a further
  // frame has passed. An equal number is the sign that the list held here was left alone.
  const int32_t life = ending->Life();
  StepSeconds(1.2);
  EXPECT_EQ(groups(), "103: 3 ; ");
  Step();
  EXPECT_EQ(ending->Life(), life);
}

TEST_F(BuffProviders, ATotalAddsTheValuesByTheFirstStyle) {
  struct Case {
    std::vector<int64_t> tids;
    double total;
    bool mixed;
  };
  // The first buff sets the style. 50000 per million is 0.05, and a buff of another style is left
  // out with an error: 11, 16, 11 gives 0.05 + 0.05 and skips the 0.25. FixedInt totals are whole,
  // with a half going to the even neighbour, so 2.5 alone gives 2 and 3.5 alone gives 4.
  Kind(10, {.value = 50000, .style = Style::PerMillion});
  Kind(11, {.value = 5, .style = Style::PerHundred});
  Kind(12, {.value = 2.5, .style = Style::FixedInt});
  Kind(13, {.value = 3.5, .style = Style::FixedInt});
  Kind(14, {.value = -2.5, .style = Style::FixedInt});
  Kind(15, {.value = 1500, .style = Style::PerTenThousand});
  Kind(16, {.value = 0.25, .style = Style::FixedFloat});
  const Case cases[] = {
      {{}, 0, false},      {{10, 11}, 0.05, true}, {{12, 13, 14}, 4, false},
      {{15}, 0.15, false}, {{16, 16}, 0.5, false}, {{11, 16, 11}, 0.1, true},
  };
  for (const auto& [tids, total, mixed] : cases) {
    const Ptr<DataProvider> sum = AddBound("DPBuffTotalAddition", {{"dataProvider", Given(List<Int64>::New(tids))}});
    EXPECT_DOUBLE_EQ(Shown<Double>(sum), total) << Tids(List<Int64>::New(tids));
    // A mixed case has exactly one buff of a foreign style and so expects one error. Taking the
    // errors also clears them for the next case.
    EXPECT_EQ(TakeErrors().size(), mixed ? 1u : 0u) << Tids(List<Int64>::New(tids));
  }
}

TEST_F(BuffProviders, ATotalOfTidsHearsAddedTidsAndOneOfBuffsOnlyLiveOnes) {
  Kind(12, {.value = 2.5, .style = Style::FixedInt});
  Kind(13, {.value = 3.5, .style = Style::FixedInt});
  const Ref<List<Int64>> tids = List<Int64>::New(std::vector<int64_t>{12});
  const Ptr<DataProvider> ofTids = AddBound("DPBuffTotalAddition", {{"dataProvider", Given(tids)}});
  EXPECT_DOUBLE_EQ(Shown<Double>(ofTids), 2);
  tids->AddItem(Int64::New(13));
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(ofTids), 6);
  tids->DelItem(0);
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(ofTids), 4);

  const Ref<List<Buff>> list = List<Buff>::New();
  // Its end was 1000 ms ago. The total must check the time itself and cannot trust that a listed
  // buff is alive.
  list->AddItem(Buff::New(13, kNow - 2000, 1000));  // ended, but still listed
  list->AddItem(Buff::New(12, kNow, 1000));
  const Ptr<DataProvider> ofBuffs = AddBound("DPBuffTotalAddition", {{"dataProvider", Given(list)}});
  EXPECT_DOUBLE_EQ(Shown<Double>(ofBuffs), 2);
  StepSeconds(1.2);
  EXPECT_DOUBLE_EQ(Shown<Double>(ofBuffs), 0);
  EXPECT_EQ(list->Count(), 2);  // the input is only read
}

TEST_F(BuffProviders, AnEntityTotalIsWhatItsBuffsMakeOfTheBase) {
  Kind(1, {.type = kSpeed, .value = 50, .group = kGroup, .condition = kCondition});
  Kind(2, {.type = kSpeed, .value = 50, .group = kGroup + 1, .condition = kCondition});
  Kind(3, {.type = kSpeed + 1, .value = 50, .group = kGroup, .condition = kCondition});
  Kind(4, {.type = BuffTypeCode::TIME_PASS, .value = 100, .group = kGroup, .condition = kCondition});
  const Ref<Int64> base = Int64::New(100);
  const auto total = [&](std::string_view type, int64_t buffType) {
    const Ptr<DataProvider> total = AddBound(type, {{"entity", GivenBuffEntity::Of(entity)},
                                                    {"baseValueDataProvider", Given(base)},
                                                    {"buffCondition", kCondition},
                                                    {"buffType", buffType}});
    // Told by the type's name, since the provider without Group in its name is not given this
    // field.
    if (type.find("Group") != std::string_view::npos) SetField(*total, "buffGroup", kGroup);
    return total;
  };
  const Ptr<DataProvider> any = total("DPBuffTotalAdditionByConditionAndEntity", kSpeed);
  const Ptr<DataProvider> grouped = total("DPBuffTotalAdditionByGroupAndConditionAndEntity", kSpeed);
  const Ptr<DataProvider> time = total("DPBuffTotalAdditionByConditionAndEntity", BuffTypeCode::TIME_PASS);
  // Read while the entity has no buffs, so the numbers below can only come from buffs that were
  // added after binding.
  EXPECT_DOUBLE_EQ(Shown<Double>(any), 0);
  Add(1, 0, 1000);
  Add(2, 0, 1000);
  Add(3, 0, 1000);
  Add(4, 0, 1000);
  Step();
  // Buffs 1 and 2 are of the speed type and add 50 % of 100 each. The grouped total leaves out
  // buff 2 for its group, and both leave out buff 3 for its type.
  EXPECT_DOUBLE_EQ(Shown<Double>(any), 100);
  EXPECT_DOUBLE_EQ(Shown<Double>(grouped), 50);
  EXPECT_GT(Shown<Double>(time), 0);  // a faster clock saves time
  base->SetValue(200);
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(any), 200);
  EXPECT_DOUBLE_EQ(Shown<Double>(grouped), 100);
  // Index 1 is buff 2, the one outside the group, so the first total falls to the grouped one,
  // which stays.
  entity->BuffList()->DelItem(1);
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(any), 100) << "a deleted buff counts no more";
  EXPECT_DOUBLE_EQ(Shown<Double>(grouped), 100);
  StepSeconds(1.2);
  EXPECT_DOUBLE_EQ(Shown<Double>(any), 0);
  EXPECT_DOUBLE_EQ(Shown<Double>(time), 0);
}

TEST_F(BuffProviders, ABuffShowsItsOwnNumbersAndItsValueTruncated) {
  struct Case {
    Style style;
    double value, shown;
  };
  // Shares are shown in percent: 50000 per million is 5 and 1500 per ten thousand is 15. What is
  // left is cut towards zero, so 12.9 gives 12 and -3.7 gives -3, where a total would round; a
  // FixedFloat keeps its fraction.
  const Case cases[] = {{Style::PerMillion, 50000, 5}, {Style::PerTenThousand, 1500, 15},
                        {Style::PerHundred, 12.9, 12}, {Style::FixedInt, -3.7, -3},
                        {Style::FixedInt, 2.5, 2},     {Style::FixedFloat, 0.25, 0.25}};
  // The tids run from 1 in the order of the cases. Kinds 1 and 2 are used again below, where they
  // show 5 and 15.
  for (Tid tid = 0; const auto& [style, value, shown] : cases) {
    Kind(++tid, {.value = value, .style = style});
    const Ptr<DataProvider> display = AddBound("DPBuffValue", {{"dataProvider", Given(Buff::New(tid, 0, 1))}});
    EXPECT_DOUBLE_EQ(Shown<Double>(display), shown) << value;
  }

  const Ref<Buff> buff = Buff::New(1, 20, 30);
  const Ptr<GivenProvider> source = Given(buff);
  const Ptr<DataProvider> life = AddBound("DPBuffLife", {{"dataProvider", Ptr<DataProvider>(source)}});
  const Ptr<DataProvider> display = AddBound("DPBuffValue", {{"dataProvider", Ptr<DataProvider>(source)}});
  // The provider gives the buff's own life object and not a copy of it.
  EXPECT_TRUE(Same(life->Value(), buff->Life()));
  EXPECT_EQ(Shown<Int64>(AddBound("DPBuffStartTime", {{"dataProvider", Ptr<DataProvider>(source)}})), 20);
  const Ptr<Object> shownBefore = display->Value();
  // Changes the buff in place from kind 1 to kind 2. The display has to follow from 5 to 15 by
  // writing into the value object it has already handed out.
  buff->CopyForm(Buff::New(2, 20, 30));
  Step();
  EXPECT_DOUBLE_EQ(Shown<Double>(display), 15);
  EXPECT_TRUE(Same(display->Value(), shownBefore));
}

TEST_F(BuffProviders, TidsOfOneTypeKeepTheInputsElements) {
  Kind(1, {.type = kSpeed});
  Kind(2, {.type = kSpeed + 1});
  const Ref<List<Int64>> tids = List<Int64>::New(std::vector<int64_t>{1, 2, 1});
  const Ptr<DataProvider> speed =
      AddBound("DPBuffTidListByType", {{"dataProvider", Given(tids)}, {"buffType", kSpeed}});
  EXPECT_EQ(Tids(speed->Value()), "1 1 ");
  // The elements are shared with the input, so a value set on one of them shows in both lists.
  EXPECT_TRUE(Same(Cast<ICollectionList>(speed->Value())->GetItem(0), tids->GetItem(0)));
  tids->AddItem(Int64::New(2));
  // The second of the two equal tids, held here because it is about to leave the input. The output
  // drops its first 1 instead.
  const Ref<Int64> leaving = tids->GetItem(2);
  tids->DelItem(2);
  Step();
  EXPECT_EQ(Tids(speed->Value()), "1 ");
  // By value: the first equal tid goes, and the one left is the element that left the input.
  EXPECT_TRUE(Same(Cast<ICollectionList>(speed->Value())->GetItem(0), leaving));
}

}  // namespace
}  // namespace project

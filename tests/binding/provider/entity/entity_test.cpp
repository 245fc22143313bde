#include "binding/common.h"
#include "binding/provider/entity/main_keys.h"
#include "binding/provider/provider_test.h"
#include "binding/provider/time/now_time.h"
#include "orvanta/time/time.h"
#include "support/tarnwick/logic_test.h"

namespace binding {
namespace {

class EntityProviderTest : public LogicTest {
 protected:
  static constexpr int64_t kFarm = 100, kPlot = 200, kGrow = 201, kWater = 900;

  void SetUp() override {
    LogicTest::SetUp();
    Install(R"(
entity Farm = 100
entity Plot = 200  parent=Farm infinitely
  static Yield = 0  buffs=[5]
  variant LEVEL=0  Yield=[]
  variant LEVEL=1  Yield=[10, 11, 12]
  variant LEVEL=2  Yield=20
  flow Grow = 201  taskTides=[7, 8]
    Wait static.1=60000
)");
    farm = AddEntity(kFarm);
  }

  Ptr<DPEntityBase> ProviderOf(Ptr<Entity> entity) {
    return AddBound<DPEntityBase>("DPEntityByUid", {{"dataProvider", Given(Int64::New(entity->Uid()))}});
  }
  /// Commits a change on the worker, and lets the providers hear of it.
  void Change(const std::function<void()>& change) {
    OnWorker([&] {
      TransactionScope transaction;
      change();
      transaction.Commit(/*requireSync=*/false);
    });
    Settle();
    Step();
  }
  Ref<Entity> Put(Uid uid, Tid tid, int64_t index) {
    Ref<Entity> entity = Entity::New(uid, tid, index, 0);
    Change([&] { Manager().AddEntity(entity); });
    return entity;
  }
  void Remove(Uid uid) {
    OnWorker([&] {
      const Ref<Entity> entity = Manager().GetEntity(uid);
      Manager().RemoveEntity(uid);
      entity->Recycle();
    });
    Change([] {});
  }
  Ref<FlowRunning> Suspend(Ptr<Entity> entity, int64_t ago, int64_t skip) {
    auto flow = FlowRunning::New();
    flow->StartTime()->SetValue(Time::NowMillisecond() - ago);
    flow->Duration()->SetValue(60'000);
    flow->SkipDuration()->SetValue(skip);
    OnWorker([&] { entity->FlowRunningMap()->SetItem(kGrow, flow); });
    return flow;
  }

  Ref<Entity> farm;
};

TEST_F(EntityProviderTest, LevelsClimbAsFarAsThereAreAncestors) {
  const Ref<Entity> plot = AddEntity(kPlot, {}, farm);
  auto provider = ProviderOf(plot);
  EXPECT_TRUE(Same(provider->GetEntity(0), plot));
  EXPECT_TRUE(Same(provider->GetEntity(2), farm));
  EXPECT_TRUE(Same(provider->GetEntity(5), farm));
}

TEST_F(EntityProviderTest, PickersFollowEntitiesAsTheyComeAndGo) {
  auto number = Int64::New(2);
  auto uidOf = [](std::string_view type, FieldValues fields) {
    auto uid = AddBound("DPEntityUid", {{"dataProvider", AddBound(type, fields)}});
    uid->Value();
    return uid;
  };
  auto first = uidOf("DPEntity", {{"entityTid", kPlot}});
  auto byIndex = uidOf("DPEntityByIndex", {{"entityTid", kPlot}, {"dataProvider", Given(number)}});
  auto byUid = uidOf("DPEntityByUid", {{"entityTid", kPlot}, {"dataProvider", Given(number)}});
  auto picked = [&] {
    Step();
    Numbers uids;
    for (auto each : {first, byIndex, byUid}) uids.push_back(ValueOf(Cast<Int64>(each->Value())));
    return uids;
  };
  Put(11, kPlot, 1);
  Put(12, kPlot, 1);
  Put(13, kPlot, 2);
  Put(14, kFarm, 2);
  EXPECT_EQ(picked(), (Numbers{11, 13, 0}));
  Remove(11);
  number->SetValue(12);
  EXPECT_EQ(picked(), (Numbers{12, 0, 12}));
  number->SetValue(14);
  EXPECT_EQ(picked(), (Numbers{12, 0, 0}));

  DPEntity::FilterCallback = [](Ptr<Component>, Uid uid) { return uid != 12; };
  const ScopeExit unfiltered([] { DPEntity::FilterCallback = nullptr; });  // the hook outlives the test
  EXPECT_FALSE(AddBound("DPEntity", {{"entityTid", kPlot}})->Value());
}

TEST_F(EntityProviderTest, ListsDropEntitiesThatWereRecycledBeforeTheyHeard) {
  Put(11, kPlot, 1);
  Put(12, kPlot, 1);
  Put(13, kPlot, 2);
  Ptr<ICollection> entities = Cast<ICollection>(AddBound("DPEntities", {{"entityTid", kPlot}})->Value());
  Ptr<Object> indexes = AddBound("DPEntityIndexes", {{"entityTid", kPlot}})->Value();
  Put(14, kPlot, 2);
  Put(15, kFarm, 3);
  EXPECT_EQ(NumbersIn(indexes), (Numbers{1, 1, 2}));
  EXPECT_EQ(entities->Count(), 4) << "a farm is no plot";
  Remove(11);
  Remove(15);
  EXPECT_EQ(NumbersIn(indexes), (Numbers{1, 2}));
  EXPECT_EQ(entities->Count(), 3);
}

TEST_F(EntityProviderTest, ChildListsKeepToOneKindInOrder) {
  auto childList = [&](std::string_view type, std::optional<bool> clip = {}) {
    auto provider = AddBound(type, {{"entity", ProviderOf(farm)}, {"childrenEntityTid", kPlot}});
    if (clip) SetField(*provider, "propertyTid", kWater), SetField(*provider, "clipNullElement", *clip);
    return provider->Value();
  };
  const Ref<Entity> first = AddEntity(kPlot, {}, farm);
  Ptr<Object> uids = childList("DPChildEntityUid");
  Ptr<Object> all = childList("DPChildDynamicProperty", false), clipped = childList("DPChildDynamicProperty", true);
  AddEntity(kFarm, {}, farm);
  const Ref<Entity> second = AddEntity(kPlot, {}, farm), third = AddEntity(kPlot, {}, farm);
  Change([&] {
    second->DynamicPropertyMap()->SetItem(kWater, 0);
    third->DynamicPropertyMap()->SetItem(kWater, 5);
  });
  EXPECT_EQ(NumbersIn(uids), (Numbers{first->Uid(), second->Uid(), third->Uid()}));
  EXPECT_EQ(NumbersIn(all), (Numbers{-1, 0, 5}));
  EXPECT_EQ(NumbersIn(clipped), Numbers{5});
}

TEST_F(EntityProviderTest, ADynamicPropertyIsOfferedWhileItExistsAndHasTheRightClass) {
  auto ofParent = AddBound(
      "DPDynamicPropertyForInt64",
      {{"entity", ProviderOf(AddEntity(kPlot, {}, farm))}, {"entityLevel", int64_t{2}}, {"propertyTid", kWater}});
  auto global = AddBound("DPDynamicProperty", {{"isGlobal", true}, {"propertyTid", kWater}});
  auto reader = AddBound("DPListLength", {{"dataProvider", global}});
  EXPECT_FALSE(ofParent->Value());
  EXPECT_EQ(Shown<Int64>(reader), 0);
  Change([&] {
    farm->DynamicPropertyMap()->SetItem(kWater, 3);
    Manager().GetDynamicProperties()->SetItem(kWater, NumberList({1, 2}));
  });
  EXPECT_EQ(Shown<Int64>(reader), 2);
  EXPECT_TRUE(Same(ofParent->Value(), farm->GetDynamicProperty(kWater)));
  Change([&] { farm->DynamicPropertyMap()->DelItem(kWater); });
  EXPECT_FALSE(ofParent->Value());

  auto wrong = AddBound("DPDynamicPropertyForString", {{"isGlobal", true}, {"propertyTid", kWater}});
  EXPECT_THROW(wrong->Value(), CastError);
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("不是类型[Orvanta.DataStructure.String]")));
}

TEST_F(EntityProviderTest, StaticPropertiesFollowRealAndSubstituteMainKeys) {
  const Ref<Entity> plot = AddEntity(kPlot, {}, farm);
  auto shift = Int64::New(1);
  auto yield = [&](std::string_view type, const Any& offsets = {}) {
    auto provider = AddBound(type, {{"entity", ProviderOf(plot)}, {"propertyTid", Id("Plot.Yield")}});
    if (offsets.HasValue()) SetField(*provider, "offsets", offsets);
    return provider;
  };
  constexpr int64_t kLevel = DynamicPropertyCode::LEVEL;
  auto now = yield("DPStaticProperty");
  auto next = yield("DPStaticPropertyForOffset", std::vector<MainKeyOffset>{{kLevel, Given(shift)}});
  auto fixed = yield("DPStaticPropertyForCustomAny", std::vector<MainKeyCustomAny>{{kLevel, 2}, {kLevel, 1}});
  auto shown = [&] { return Format("{0},{1},{2}", now->Value(), next->Value(), fixed->Value()); };
  Ptr<ICollection> array = Cast<ICollection>(yield("DPStaticPropertyToArray")->Value());
  Ptr<ICollection> below = Cast<ICollection>(
      yield("DPStaticPropertyToArrayForCustomOffset", std::vector<MainKeyCustomOffset>{{kLevel, -1}})->Value());
  EXPECT_EQ(shown(), "10,20,20");
  EXPECT_EQ(array->Count(), 3);
  EXPECT_EQ(below->Count(), 0);

  Change([&] { plot->DynamicPropertyMap()->SetItem(kLevel, 2); });
  EXPECT_EQ(shown(), "20,,20");
  EXPECT_EQ(array->Count(), 1);
  EXPECT_EQ(below->Count(), 3);
  shift->SetValue(-1);
  Step();
  EXPECT_EQ(shown(), "20,10,20");

  EXPECT_EQ(NumbersIn(AddBound("DPTasks", {{"entity", ProviderOf(plot)}, {"flowTid", kGrow}})->Value()),
            (Numbers{7, 8}));
}

TEST_F(EntityProviderTest, ASkipCountsAlsoOnceItHasMadeTheWaitDue) {
  struct Case {
    int64_t ago, skip;
    Numbers remainingRunningTotal;
  };
  const Case cases[] = {
      {10'000, 0, {50'000, 10'000, 60'000}},  {10'000, 5'000, {45'000, 15'000, 60'000}},
      {57'000, 5'000, {0, 62'000, 60'000}},   {-4'000, 0, {64'000, 0, 60'000}},
      {Time::NowMillisecond(), 0, {0, 0, 0}},
  };
  for (const Case& each : cases) {
    const Ref<Entity> plot = AddEntity(kPlot, {}, farm);
    Suspend(plot, each.ago, each.skip);
    Numbers times;
    for (auto type : {"DPRemainTime", "DPRunningTime", "DPTotalTime"}) {
      times.push_back(Shown<Int64>(AddBound(type, {{"entity", ProviderOf(plot)}, {"flowTid", kGrow}})));
    }
    EXPECT_EQ(times, each.remainingRunningTotal) << each.ago << " " << each.skip;
  }
}

TEST_F(EntityProviderTest, BuffsSpeedUpAWaitAndRaiseAStaticProperty) {
  buffs->kinds = {{1, {.type = BuffTypeCode::TIME_PASS, .value = 100}},
                  {2, {.type = BuffTypeCode::STATIC_PROPERTY, .value = 50, .condition = 5}}};
  const Ref<Entity> plot = AddEntity(kPlot, {}, farm);
  auto yield = AddBound("DPStaticProperty", {{"entity", ProviderOf(plot)}, {"propertyTid", Id("Plot.Yield")}});
  EXPECT_EQ(Shown<String>(yield), "10");

  const Ref<FlowRunning> flow = Suspend(plot, 10'000, 0);
  Change([&] {
    plot->BuffList()->AddItems({Buff::New(1, 1, INT64_MAX), Buff::New(2, 1, INT64_MAX)});
    flow->AddBuff(plot->Uid(), 1);
  });
  EXPECT_EQ(Shown<String>(yield), "15");
  const FieldValues wait = {{"entity", ProviderOf(plot)}, {"flowTid", kGrow}};
  const int64_t doubled = 2 * (Time::NowMillisecond() - flow->StartTime()->Value());
  EXPECT_EQ(Shown<Int64>(AddBound("DPRunningTime", wait)), doubled);
  EXPECT_EQ(Shown<Int64>(AddBound("DPRemainTime", wait)), 60'000 - doubled);
}

TEST_F(EntityProviderTest, CountdownsTickAndFollowFlowsAndChildren) {
  const Ref<Entity> first = AddEntity(kPlot, {}, farm), second = AddEntity(kPlot, {}, farm);
  auto start = AddBound("DPStartTime", {{"entity", ProviderOf(second)}, {"flowTid", kGrow}});
  Ptr<Object> remaining = AddBound("DPChildFlowRemainTime", {{"entity", ProviderOf(farm)},
                                                             {"childrenEntityTid", kPlot},
                                                             {"flowTid", kGrow},
                                                             {"flushType", FlushType::Second}})
                              ->Value();
  EXPECT_EQ(Shown<Int64>(start), 0);

  const Ref<FlowRunning> flow = Suspend(second, 0, 0);
  StepSeconds(10);
  EXPECT_EQ(Shown<Int64>(start), flow->StartTime()->Value());
  EXPECT_THAT(NumbersIn(remaining), testing::ElementsAre(0, testing::AllOf(testing::Ge(50'000), testing::Le(50'550))));

  Change([&] {
    farm->Children()->DelItem(0);
    second->FlowRunningMap()->DelItem(kGrow);
  });
  EXPECT_EQ(NumbersIn(remaining), Numbers{0});
  EXPECT_EQ(Shown<Int64>(start), 0);
}

}  // namespace
}  // namespace binding

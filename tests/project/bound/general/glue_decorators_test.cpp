#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/storage/storage.h"
#include "binding/provider/time/now_time.h"
#include "orvanta/resource/resource.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/bound/buffs/buff_settlement_decorators.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"
#include "support/tarnwick/logic_test.h"
#include "tarnwick/external_action/external_action.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using testing::ElementsAre;

/// Monday 2024-01-01 00:00 in UTC+8.
constexpr int64_t kMonday = 1'704'038'400'000;
int64_t At(double hours) { return kMonday + std::llround(hours * 3'600'000); }

Ref<List<Int64>> Times(std::vector<int64_t> seconds) { return List<Int64>::New(seconds); }

/// Every change the provider's value announces, as text.
struct Heard {
  explicit Heard(Ptr<DataProvider> provider)
      : subscription(provider->Value()->OnValueChanged.Subscribe(
            [this](Ptr<Object>, const Reference&, const Reference& value) { changes.push_back(ToText(value)); })) {}
  std::vector<std::string> Take() { return std::exchange(changes, {}); }

  std::vector<std::string> changes;
  Subscription subscription;
};

using TimeDecorators = BindingTest;

TEST_F(TimeDecorators, AWindowHoldsStrictlyInsideItsBounds) {
  struct Case {
    const char* type;
    int64_t start, end;
    double hours;
    bool inside;
  };
  const Case cases[] = {
      {"DDInTimeForFixedEveryday", 36000, 64800, 10, false},
      {"DDInTimeForFixedEveryday", 36000, 64800, 10 + 1 / 3600.0, true},
      {"DDInTimeForFixedEveryday", 36000, 64800, 18 - 1 / 3600.0, true},
      {"DDInTimeForFixedEveryday", 36000, 64800, 18, false},
      {"DDInTimeForFixedEveryday", 36000, 36000, 10, false},
      // Across midnight: after its start, or before its end.
      {"DDInTimeForFixedEveryday", 79200, 7200, 23, true},
      {"DDInTimeForFixedEveryday", 79200, 7200, 25, true},
      {"DDInTimeForFixedEveryday", 79200, 7200, 27, false},
      {"DDInTimeForFixedEveryWeek", 0, 86400, 1 / 3600.0, true},
      {"DDInTimeForFixedEveryWeek", 0, 86400, 24 - 1 / 3600.0, true},
      {"DDInTimeForFixedEveryWeek", 0, 86400, 24, false},
      {"DDInTimeForFixedEveryWeek", 0, 86400, 168 + 1, true},
  };
  for (const auto& [type, start, end, hours, inside] : cases) {
    Time::SetServerTime(At(hours), 0);
    const Ptr<DataProvider> window =
        AddBound(Format("Project.Tarnwick.DataDecorator.{0}", type),
                 {{"startDataProvider", Given(Int64::New(start))}, {"endDataProvider", Given(Int64::New(end))}});
    EXPECT_EQ(Shown<Boolean>(window), inside) << type << " " << start << " " << end << " at " << hours;
  }
}

TEST_F(TimeDecorators, AWindowFollowsTheClockOnItsOwnTimer) {
  Time::SetServerTime(At(10) - 600, 0);
  const Ptr<DataProvider> window =
      AddBound("Project.Tarnwick.DataDecorator.DDInTimeForFixedEveryday",
               {{"startDataProvider", Given(Int64::New(36000))}, {"endDataProvider", Given(Int64::New(64800))}});
  EXPECT_FALSE(Shown<Boolean>(window));
  StepSeconds(2);
  EXPECT_TRUE(Shown<Boolean>(window));
}

TEST_F(TimeDecorators, TheRemainingTimeRunsToTheNextFlushTime) {
  const std::tuple<const char*, std::vector<int64_t>, double, int64_t> cases[] = {
      {"Everyday", {43200, 72000}, 11, 3'600'000},
      {"Everyday", {43200, 72000}, 12, 0},
      {"Everyday", {43200, 72000}, 12 + 1 / 3600.0, 28'799'000},
      {"Everyday", {43200, 72000}, 21, 54'000'000},
      {"Everyday", {72000, 43200}, 11.5, 1'800'000},
      {"Everyday", {}, 11, 0},
      {"EveryWeek", {0}, 1, 167 * 3'600'000LL},
      {"EveryWeek", {86400, 0}, 1, 23 * 3'600'000LL},
  };
  for (const auto& [period, seconds, hours, remaining] : cases) {
    Time::SetServerTime(At(hours) + 400, 0);  // parts of a second are dropped
    const Ref<List<Int64>> times = Times(seconds);
    const Ptr<DataProvider> remain =
        AddBound(Format("Project.Tarnwick.DataDecorator.DDRemainTimeSinceNextFlushTimeForFixed{0}", period),
                 {{"dataProvider", Given(times)}});
    EXPECT_EQ(Shown<Int64>(remain), remaining) << period << " " << hours;
    EXPECT_TRUE(std::ranges::is_sorted(times->Value(), {}, [](const Ref<Int64>& time) { return time->Value(); }));
  }
}

TEST_F(TimeDecorators, TheRemainingTimeFollowsTheListAndItsFlushType) {
  Time::SetServerTime(At(11), 0);
  const Ref<List<Int64>> times = Times({});
  const Ptr<DataProvider> still =
      AddBound("Project.Tarnwick.DataDecorator.DDRemainTimeSinceNextFlushTimeForFixedEveryday",
               {{"dataProvider", Given(times)}});
  const Ptr<DataProvider> ticking =
      AddBound("Project.Tarnwick.DataDecorator.DDRemainTimeSinceNextFlushTimeForFixedEveryday",
               {{"dataProvider", Given(times)}, {"flushType", binding::FlushType::Second}});
  EXPECT_EQ(Shown<Int64>(still), 0);
  times->AddItem(Int64::New(43200));
  Step();
  EXPECT_EQ(Shown<Int64>(still), 3'600'000);
  StepSeconds(10);
  EXPECT_EQ(Shown<Int64>(still), 3'600'000);
  EXPECT_EQ(Shown<Int64>(ticking), 3'590'000);
}

/// An entity provider that gives what the test sets.
class GivenEntity : public DPEntityBase {
  REFLECTED(GivenEntity);

 public:
  void Give(Ref<Entity> given) {
    entity = std::move(given);
    ReDoInitialize();
  }
  int64_t EntityTid() const override { return entity ? entity->Tid() : 0; }

 private:
  Ref<Object> Initialize() override { return entity; }

  Ref<Entity> entity;
};
DESCRIBE(GivenEntity, "Tests");

class BuffDecorators : public BindingTest {
 protected:
  static constexpr int64_t kTracked = 7, kSpeed = 3;

  void SetUp() override {
    BindingTest::SetUp();
    buffs->kinds.Add(1, {.type = kSpeed, .value = 50, .condition = kTracked});
    buffs->kinds.Add(2, {.type = kSpeed, .value = 10, .style = IBuff::BuffStyle::FixedInt, .condition = kTracked});
    buffs->kinds.Add(3, {.type = kSpeed, .value = 70, .condition = 8});
    RegisterExternalAction(buffs);
    entity = Entity::New(5, 100, 1, 0);
    for (const int64_t tid : {1, 3, 2}) entity->BuffList()->AddItem(Buff::New(tid, 1, 1000));
  }
  void TearDown() override {
    ForgetExternalActions();
    BindingTest::TearDown();
  }

  const std::shared_ptr<TestBuffs> buffs = std::make_shared<TestBuffs>();
  Ref<Entity> entity;
};

TEST_F(BuffDecorators, TheTrackedBuffsCorrectANumberAndEachChangePulses) {
  const Ptr<DDBuffSettlementBase> settlement =
      AddBound<DDBuffSettlementBase>("Project.Tarnwick.DataDecorator.DDBuffSettlementByEntity",
                                     {{"entity", Given(entity)}, {"buffCondition", kTracked}});
  Heard heard(settlement);
  EXPECT_FALSE(Shown<Boolean>(settlement));
  // +50 % and +10, not the buff of the other condition.
  EXPECT_EQ(settlement->Settlement(kSpeed, 100), 160);
  EXPECT_EQ(settlement->Settlement(kSpeed + 1, 100), 100);

  entity->BuffList()->AddItem(Buff::New(3, 1, 1000));
  Step();
  EXPECT_TRUE(heard.Take().empty());
  entity->BuffList()->DelItem(0);
  Step();
  EXPECT_THAT(heard.Take(), ElementsAre("True", "False"));
  EXPECT_EQ(settlement->Settlement(kSpeed, 100), 110);
  entity->BuffList()->DelItem(0);  // the other condition's
  Step();
  EXPECT_TRUE(heard.Take().empty());
  entity->BuffList()->AddItem(Buff::New(1, 1, 1000));
  Step();
  EXPECT_THAT(heard.Take(), ElementsAre("True", "False"));
  EXPECT_EQ(settlement->Settlement(kSpeed, 100), 160);
}

TEST_F(BuffDecorators, ByAFlowTheBuffsCountWhateverIsLeftOfTheirLives) {
  const Ptr<GivenEntity> source = SceneObject::Create("entity")->AddComponent<GivenEntity>();
  source->Give(entity);
  const Ptr<DDBuffSettlementBase> settlement = AddBound<DDBuffSettlementBase>(
      "Project.Tarnwick.DataDecorator.DDBuffSettlement",
      {{"entity", Ptr<DataProvider>(source)}, {"flowTid", int64_t{9}}, {"buffCondition", kTracked}});
  EXPECT_FALSE(Shown<Boolean>(settlement));  // as a display that shows it would
  EXPECT_EQ(settlement->Settlement(kSpeed, 100), 160);
  // Another entity: only its buffs, once each.
  const Ref<Entity> other = Entity::New(6, 100, 1, 0);
  other->BuffList()->AddItem(Buff::New(2, 1, 1));
  source->Give(other);
  Step();
  EXPECT_FALSE(Shown<Boolean>(settlement));
  EXPECT_EQ(settlement->Settlement(kSpeed, 100), 110);
}

class ResourceDecorators : public BindingTest {
 protected:
  static constexpr Tid kWood = 10, kBall = 30, kSeed = 40, kTool = 5;

  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  10  name=1010 icon="wood" type=[5]
  30  name=1030 icon="ball" type=[5]
  40  name=1040 icon="seed"
table ToolBallInfoTable
  30  broken_icon="broken")");
    Start<TransactionManager, BindingDriver>();
  }
  static Ref<Resource> Ball(std::optional<int64_t> durability) {
    Ref<Resource> ball = Resource::New(1, kBall, 1);
    if (durability) ball->ExtraMap()->SetItem(ResourcePropertyCode::DURABILITY, Int64::New(*durability));
    return ball;
  }
  static std::string Icon(Any source) {
    return ToText(AddBound("Project.Tarnwick.DataDecorator.DDResourceIcon", {{"dataProvider", source}})->Value());
  }
};

TEST_F(ResourceDecorators, IconsAndNamesComeFromTheTables) {
  EXPECT_EQ(Icon(Given(Int64::New(kWood))), "wood");
  EXPECT_EQ(Icon(Given(Int64::New(99))), "");
  EXPECT_EQ(Icon(Given(Resource::New(1, kSeed, 2))), "seed");
  EXPECT_EQ(Icon(Given(Ball(3))), "ball");
  EXPECT_EQ(Icon(Given(Ball(0))), "broken");
  EXPECT_EQ(Icon(Given(Ball(std::nullopt))), "broken");
  EXPECT_EQ(Icon(Given(String::New("x"))), "");
  for (const auto& [tid, name] : {std::pair{kWood, 1010}, {99, 0}}) {
    EXPECT_EQ(Shown<Int64>(AddBound("Project.Tarnwick.DataDecorator.DDResourceName",
                                    {{"dataProvider", Given(Int64::New(tid))}})),
              name);
  }
}

TEST_F(ResourceDecorators, AToolBallsIconFollowsItsDurability) {
  const Ref<Resource> ball = Ball(3);
  const Ptr<DataProvider> icon =
      AddBound("Project.Tarnwick.DataDecorator.DDResourceIcon", {{"dataProvider", Given(ball)}});
  const Ref<Int64> durability = Cast<Int64>(ball->GetExtra(ResourcePropertyCode::DURABILITY));
  durability->SetValue(0);
  Step();
  EXPECT_EQ(ToText(icon->Value()), "broken");
  durability->SetValue(1);
  Step();
  EXPECT_EQ(ToText(icon->Value()), "ball");
}

TEST_F(ResourceDecorators, AListByTypeKeepsOrdersAndFlagsTheSourcesOwnResources) {
  const Ref<Resource> a = Resource::New(1, kWood, 1), b = Resource::New(2, kSeed, 1), c = Resource::New(3, kBall, 1);
  const Ref<List<Resource>> source = List<Resource>::New();
  for (const auto& resource : {a, b, c}) source->AddItem(resource);
  const std::tuple<bool, bool, std::vector<Ref<Resource>>, std::string> cases[] = {
      {true, true, {a, c, b}, "[True, True, False]"},
      {true, false, {a, c}, "[True, True]"},
      {false, true, {a, b, c}, "[True, False, True]"},
  };
  for (const auto& [order, reserve, expected, flags] : cases) {
    const Ptr<DPStorageForList> storage = AddBound<DPStorageForList>(
        "Tarnwick.DataProvider.DPStorageForList", {{"typeName", "Orvanta|" + TypeOf<List<Boolean>>().FullName()}});
    const Ptr<DataProvider> list = AddBound("Project.Tarnwick.DataDecorator.DDResourceListByCustomResourceType",
                                            {{"dataProvider", Given(source)},
                                             {"resourceType", kTool},
                                             {"order", order},
                                             {"reserveUnmatchedItems", reserve},
                                             {"isCustomTypeList", storage}});
    const auto shown = Cast<List<Resource>>(list->Value())->Value();
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(Same(shown[i], expected[i])) << i;
    EXPECT_EQ(Dump(storage->Value()), flags);
  }
}

}  // namespace
}  // namespace project

/*
 * Checks two buff settlement decorators: how they correct a number by the buffs of one condition,
 * and how the Boolean they show pulses when those buffs change. The fixture registers a catalogue
 * in which kinds 1 and 2 have the tracked condition and kind 3 another, and gives the entity one
 * buff of each kind. One test hands the decorator the entity itself; the other goes through
 * GivenEntity with a flow tid and swaps the entity while the decorator is bound.
 */
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource.h"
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

/// Every change the provider's value announces, as text.
struct Heard {
  // The callback keeps this, so a Heard must stay where it was built: a moved one would still have
  // its changes written to the old object.
  explicit Heard(Ptr<DataProvider> provider)
      : subscription(provider->Value()->OnValueChanged.Subscribe(
            [this](Ptr<Object>, const Reference&, const Reference& value) { changes.push_back(ToText(value)); })) {}
  std::vector<std::string> Take() { return std::exchange(changes, {}); }

  // Declared before the subscription, so that it exists before a change can arrive and is
  // destroyed after the subscription.
  std::vector<std::string> changes;
  Subscription subscription;
};

/// An entity provider that gives what the test sets.
class GivenEntity : public DPEntityBase {
  REFLECTED(GivenEntity);

 public:
  void Give(Ref<Entity> given) {
    entity = std::move(given);
    // Initialize returns the member, so the member has to be replaced before this call.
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
    // The list is 1, 3, 2, and the tests delete by these places.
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
  // Takes out buff 1 and with it the 50 %: 100 and the 10 of buff 2 make 110. The list is then 3,
  // 2, 3, so the next deletion at index 0 hits the other condition.
  entity->BuffList()->DelItem(0);
  Step();
  // Both changes fall within one Step, so whoever reads the value after the step sees False again
  // and has to listen to notice the pulse.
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
  // Its life is 1 ms, and its 10 still counts. Had the buffs of the first entity stayed in, the 50
  // % of buff 1 would show as well.
  other->BuffList()->AddItem(Buff::New(2, 1, 1));
  source->Give(other);
  Step();
  EXPECT_FALSE(Shown<Boolean>(settlement));
  EXPECT_EQ(settlement->Settlement(kSpeed, 100), 110);
}
}  // namespace
}  // namespace project

#include "fight_scene/ability/fight_limit.h"
#include "fight_scene/common.h"

#include "orvanta/transaction/transaction_manager.h"
#include "support/fight_scene/probe_nodes.h"

namespace fight_scene {
namespace {

TEST_F(FightTest, ExternalLimitsGateAndStayBehindInClones) {
  auto effect = NodeOf<ProbeEffect>(1);
  effect->AddExternalLimit(this, [](Ptr<FightEffect>) { return false; });
  EXPECT_FALSE(effect->CanFire());
  EXPECT_TRUE(Cast<FightEffect>(effect->Clone())->CanFire());
  effect->RemoveExternalLimits(this);
  EXPECT_TRUE(effect->CanFire());
}

// A limit may take others away while it is asked: those are asked no more.
TEST_F(FightTest, AnExternalLimitThatRemovesOthersWhileItIsAskedLeavesThemUnasked) {
  auto effect = NodeOf<ProbeEffect>(1);
  int asked = 0;
  const int first = 0, second = 0;
  effect->AddExternalLimit(&first, [&](Ptr<FightEffect>) { return ++asked > 0; });
  effect->AddExternalLimit(&first, [&](Ptr<FightEffect>) { return ++asked > 0; });
  effect->AddExternalLimit(&second, [&](Ptr<FightEffect> self) {
    self->RemoveExternalLimits(&first);
    return true;
  });
  EXPECT_TRUE(effect->CanFire());
  EXPECT_EQ(asked, 0);
}

// Unless told otherwise, the limit passes while the named ability is idle.
TEST_F(FightTest, AFireStateLimitWantsTheOtherAbilityIdleByDefault) {
  auto fight = FightOf(*this, R"({"abilityIds": [1, 2], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Tests.Fight.MainEffect", "id": 10},
    {"$type": "Fight.Limit.FightLimitAbilityFireState", "id": 11, "abilityId": 2},
    {"$type": "Fight.Container.Ability", "id": 2, "children": [20]},
    {"$type": "Tests.Fight.MainEffect", "id": 20}]})");
  Ptr<Ability> gated = fight->AbilityList()[0], other = fight->AbilityList()[1];
  EXPECT_TRUE(gated->CheckLimit());
  ASSERT_EQ(other->Fire(Now()), Ability::Status::Success);
  EXPECT_FALSE(gated->CheckLimit());
  other->Cancel();
}

TEST_F(FightTest, ACooldownOutsideAnAbilityOrAnEffectNeverPasses) {
  auto cd = Cast<limit::FightLimit>(TypeRegistry::Create("Fight.Limit.FightLimitCd"));
  EXPECT_FALSE(cd->Check()) << "with no parent";
  auto buff = Make<Buff>();
  buff->AddChild(cd);
  EXPECT_FALSE(cd->Check()) << "under a buff";
}

TEST_F(FightTest, AnAbilityThatStartsCancelsOneWhoseLimitItBreaks) {
  // Ability 1 may run only while ability 2's effect 20 does not fire.
  auto fight = FightOf(*this, R"({"abilityIds": [1, 2], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Tests.Fight.MainEffect", "id": 10},
    {"$type": "Fight.Limit.FightLimitAllEffectNotFired", "id": 11, "abilityId": 2, "effectIds": [20]},
    {"$type": "Fight.Container.Ability", "id": 2, "children": [20]},
    {"$type": "Tests.Fight.MainEffect", "id": 20}]})");
  Ptr<Ability> first = fight->AbilityList()[0], second = fight->AbilityList()[1];
  int cancels = 0;
  first->CancelEvent.Add([&](Ptr<Ability>) { ++cancels; });
  ASSERT_EQ(first->Fire(Now()), Ability::Status::Success);
  ASSERT_EQ(second->Fire(Now()), Ability::Status::Success);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(first->FireState());
  EXPECT_EQ(first->Fire(Now()), Ability::Status::Fail);
}

TEST_F(FightTest, TimedLimitsEndAndReleaseEffects) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Tests.Fight.MainEffect", "id": 10, "children": [11]},
    {"$type": "Fight.Limit.FightLimitAbortTime", "id": 11, "time": 200}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  ability->Fire(Now());
  StepSeconds(0.1);
  EXPECT_TRUE(ability->FireState());
  StepSeconds(0.3);
  EXPECT_FALSE(ability->FireState()) << "its main effect was aborted, and so it ended";
}

// A clock starts at the first fire and is not started again by later ones while it runs, nor by the fire that its own
// release makes: one release, not one every period.
TEST_F(FightTest, AWaitClockReleasesOnceForEachFireFromOutside) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Tests.Fight.MainEffect", "id": 10, "children": [11]},
    {"$type": "Fight.Limit.FightLimitWaitTime", "id": 11, "time": 200}]})");
  const auto effect = Cast<ProbeEffect>(fight->AbilityList()[0]->Effects()[0]);
  effect->refires = true;
  int fires = 0;
  effect->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  ASSERT_EQ(fight->AbilityList()[0]->Fire(Now()), Ability::Status::Success);
  effect->WaitFire();  // as an effect is that waits for its limits
  StepSeconds(0.1);
  effect->Fire(Now());
  StepSeconds(0.15);
  EXPECT_EQ(fires, 3) << "released 200 ms after the first fire, though it fired again since";
  StepSeconds(1);
  EXPECT_TRUE(effect->FireState());
  EXPECT_EQ(fires, 3) << "the fires, then one release";
}

TEST_F(FightTest, AnAbortClockStopsWhenItsRunEnds) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Tests.Fight.WaitingEffect", "id": 10, "children": [11]},
    {"$type": "Fight.Limit.FightLimitAbortTime", "id": 11, "time": 200}]})");
  const auto effect = Cast<WaitingEffect>(fight->AbilityList()[0]->Effects()[0]);
  effect->Fire(Now());
  effect->Finish();  // the clock starts
  StepSeconds(0.1);
  effect->Over();
  effect->Fire(Now());  // waiting again: its clock starts only once this wait is done
  StepSeconds(0.2);
  EXPECT_TRUE(effect->FireState()) << "the clock of the run that ended does not abort the next";
  effect->Finish();
  StepSeconds(0.3);
  EXPECT_FALSE(effect->FireState());
}

// A run that ends while it waits to finish its fire says nothing of its end. Whether it finishes that wait after its
// end, as a load that comes late does, or its clock was already running from a fire before, no clock of that run cuts
// the next one short.
TEST_F(FightTest, AnAbortClockOfARunEndedWhileWaitingLeavesTheNextRunItsFullTime) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Tests.Fight.WaitingEffect", "id": 10, "children": [11]},
    {"$type": "Fight.Limit.FightLimitAbortTime", "id": 11, "time": 1000}]})");
  const auto effect = Cast<WaitingEffect>(fight->AbilityList()[0]->Effects()[0]);
  effect->refires = true;
  for (const bool late : {true, false}) {
    SCOPED_TRACE(late);
    effect->Fire(Now());
    if (late) {
      effect->Over();
      effect->Finish();
      StepSeconds(0.5);
    } else {
      effect->Finish();  // the clock starts
      StepSeconds(0.25);
      effect->Fire(Now());  // fired again, and waiting
      effect->Over();
      StepSeconds(0.25);
    }
    effect->Fire(Now());
    effect->Finish();  // this run's clock
    StepSeconds(0.7);
    EXPECT_TRUE(effect->FireState()) << "700 ms into a run of 1000, on a wheel of 50 ms";
    StepSeconds(0.4);
    EXPECT_FALSE(effect->FireState()) << "aborted 1000 ms after it fired";
  }
}

TEST_F(FightTest, TimedLimitsLeaveTheirEffectsEventsAsTheyGo) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Tests.Fight.WaitingEffect", "id": 10, "children": [11, 12]},
    {"$type": "Fight.Limit.FightLimitAbortTime", "id": 11, "time": 200},
    {"$type": "Fight.Limit.FightLimitWaitTime", "id": 12, "time": 200}]})");
  const Ref<FightEffect> effect = fight->AbilityList()[0]->Effects()[0];
  ASSERT_TRUE(effect->Limits().size() == 1 && effect->WaitLimits().size() == 1);
  effect->Limits()[0]->DoDispose();
  effect->WaitLimits()[0]->DoDispose();
  EXPECT_TRUE(effect->FireEvent.Empty());
  EXPECT_TRUE(effect->OverEvent.Empty());
}

TEST_F(FightTest, ADisposedEffectLetsGoOfItsLimitsAndTakesFreshOnesOfTheSameId) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 10, "children": [11]},
    {"$type": "Fight.Limit.FightLimitCd", "id": 11, "mode": "Over", "cd": 500}]})");
  const Ref<FightEffect> effect = fight->AbilityList()[0]->Effects()[0];
  ASSERT_EQ(effect->Limits().size(), 1u);
  const Ref<Node> fresh = effect->Limits()[0]->Clone();
  effect->DoDispose();
  EXPECT_TRUE(effect->Limits().empty());
  EXPECT_FALSE(effect->GetChild(11)) << "a disposed effect answers for no limit";
  effect->AddChild(std::vector{fresh});
  ASSERT_EQ(effect->Limits().size(), 1u);
  EXPECT_TRUE(Same(effect->Limits()[0], fresh)) << "the old one of its id does not stand in its way";
}

// An effect that is disposed and started again answers only to the abort limits it holds now.
TEST_F(FightTest, ADisposedEffectStartedAgainIsNotEndedByTheAbortLimitItLetGo) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 10, "children": [11]},
    {"$type": "Fight.Limit.FightLimitAbortTime", "id": 11, "time": 200}]})");
  const Ref<FightEffect> effect = fight->AbilityList()[0]->Effects()[0];
  const auto old = Cast<limit::FightLimitAbort>(effect->Limits().at(0));
  effect->DoDispose();
  effect->DoInitialize();
  ASSERT_TRUE(effect->Fire(Now()));
  old->Abort();
  EXPECT_TRUE(effect->FireState());
}

// A cool-down runs from its parent's fire or from its end, as its mode says, whether the parent is an ability or an
// effect: fired, ended 400 ms later and asked 200 ms after that, a 500 ms cool-down from the fire is over, one from the
// end is not.
// A first-effect limit taken out of its ability and disposed lets go of the effects it watched: both fire after it.
TEST_F(FightTest, ADisposedFirstEffectLimitNoLongerHoldsBackItsEffects) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11, 12]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 10},
    {"$type": "Tests.Fight.ProbeEffect", "id": 11},
    {"$type": "Fight.Limit.FightLimitFirstEffect", "id": 12, "effectIds": [10, 11]}]})");
  const Ref<Ability> ability = fight->AbilityList()[0];
  int fires = 0;
  for (const auto& effect : ability->Effects()) effect->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  ability->Fire(Now());
  ASSERT_EQ(fires, 1);
  const Ref<Node> limit = ability->GetChild(12);
  ability->DelChild(limit);
  Cast<limit::FightLimit>(limit)->DoDispose();
  ability->Fire(Now() + 1);
  EXPECT_EQ(fires, 3);
}

// Nor does it go on hearing the fires of the effects it watched.
TEST_F(FightTest, ADisposedFirstEffectLimitLeavesTheEventsOfItsEffects) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 10},
    {"$type": "Fight.Limit.FightLimitFirstEffect", "id": 11, "effectIds": [10]}]})");
  const Ref<Ability> ability = fight->AbilityList()[0];
  const Ref<FightEffect> effect = ability->Effects()[0];
  ASSERT_FALSE(effect->FireEvent.Empty());
  Cast<limit::FightLimit>(ability->GetChild(11))->DoDispose();
  EXPECT_TRUE(effect->FireEvent.Empty());
}

TEST_F(FightTest, ACoolDownRunsFromTheFireOrTheEndOfItsParent) {
  auto fight = FightOf(*this, R"({"abilityIds": [1, 2, 3], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Tests.Fight.MainEffect", "id": 10},
    {"$type": "Fight.Limit.FightLimitCd", "id": 11, "mode": "Start", "cd": 500},
    {"$type": "Fight.Container.Ability", "id": 2, "children": [20, 21]},
    {"$type": "Tests.Fight.MainEffect", "id": 20},
    {"$type": "Fight.Limit.FightLimitCd", "id": 21, "mode": "Over", "cd": 500},
    {"$type": "Fight.Container.Ability", "id": 3, "children": [30, 31]},
    {"$type": "Tests.Fight.MainEffect", "id": 30, "children": [32]},
    {"$type": "Tests.Fight.MainEffect", "id": 31, "children": [33]},
    {"$type": "Fight.Limit.FightLimitCd", "id": 32, "mode": "Start", "cd": 500},
    {"$type": "Fight.Limit.FightLimitCd", "id": 33, "mode": "Over", "cd": 500}]})");
  const auto& abilities = fight->AbilityList();
  const auto& effects = abilities[2]->Effects();
  for (Ptr<Ability> ability : {abilities[0], abilities[1]}) ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  for (Ptr<FightEffect> effect : effects) ASSERT_TRUE(effect->Fire(Now()));
  StepSeconds(0.4);
  for (Ptr<Ability> ability : {abilities[0], abilities[1]}) ability->Over();
  for (Ptr<FightEffect> effect : effects) effect->Over();
  StepSeconds(0.2);
  EXPECT_TRUE(abilities[0]->CheckLimit()) << "an ability's, from its fire";
  EXPECT_FALSE(abilities[1]->CheckLimit()) << "an ability's, from its end";
  EXPECT_TRUE(effects[0]->CheckLimit()) << "an effect's, from its fire";
  EXPECT_FALSE(effects[1]->CheckLimit()) << "an effect's, from its end";
}

TEST_F(FightTest, LimitsCheckCoolDownsAndHp) {
  auto fight = FightOf(*this, R"({"abilityIds": [1, 2, 3], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 10},
    {"$type": "Fight.Limit.FightLimitCd", "id": 11, "mode": "Over", "cd": 500},
    {"$type": "Fight.Container.Ability", "id": 2, "children": [20, 21]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 20},
    {"$type": "Fight.Limit.FightLimitHpRate", "id": 21, "mode": "Under", "rate": 50},
    {"$type": "Fight.Container.Ability", "id": 3, "children": [30, 31]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 30},
    {"$type": "Fight.Limit.FightLimitHpRate", "id": 31, "mode": "OverTop", "rate": 50}]})");
  static constexpr int64_t kHp = 1;
  fight->HpGetter = [](const AttributeMap& map) { return map.GetItem(kHp); };
  fight->Attr().MaxAttributeMap->SetItem(kHp, int64_t{4});
  const auto& abilities = fight->AbilityList();
  EXPECT_EQ(abilities[0]->Fire(Now()), Ability::Status::Success);
  EXPECT_EQ(abilities[0]->Fire(Now() + 100), Ability::Status::Fail);
  StepSeconds(0.6);
  EXPECT_EQ(abilities[0]->Fire(Now()), Ability::Status::Success);

  struct Case {
    int64_t hp;
    bool under, overTop;
  };
  // Half of 4 is the rate itself, which counts as over the top.
  for (const Case& each : {Case{1, true, false}, Case{2, false, true}, Case{4, false, true}}) {
    SCOPED_TRACE(each.hp);
    fight->Attr().AttributeMap->SetItem(kHp, each.hp);
    EXPECT_EQ(abilities[1]->CheckLimit(), each.under);
    EXPECT_EQ(abilities[2]->CheckLimit(), each.overTop);
  }
  fight->Attr().MaxAttributeMap->SetItem(kHp, int64_t{1});
  fight->Attr().AttributeMap->SetItem(kHp, int64_t{1});
  EXPECT_TRUE(abilities[2]->CheckLimit()) << "a maximum of one is a maximum";
  fight->Attr().MaxAttributeMap->SetItem(kHp, int64_t{0});
  EXPECT_FALSE(abilities[1]->CheckLimit());
  EXPECT_FALSE(abilities[2]->CheckLimit());
}

/// With transactions, whose main-thread value events the HP limits hear.
class FightHpTest : public FightTest {
 protected:
  static constexpr int64_t kHp = 1;

  void SetUp() override {
    Start<orvanta::TransactionManager>();
    orvanta::Time::SetServerTime(1'000'000, 0);
  }

  /// A fight of one ability whose one effect an HP rate limit of half, in `mode`, aborts; of `hp` out of `most`.
  Ref<Fight> FightWithHpLimit(int64_t most, int64_t hp, std::string_view mode) {
    auto fight = Make<Fight>();
    fight->Attr().MaxAttributeMap->SetItem(kHp, most);
    fight->Attr().AttributeMap->SetItem(kHp, hp);
    fight->HpGetter = [](const AttributeMap& map) { return map.GetItem(kHp); };
    fight->Initialize(nullptr,
                      ReadAbilities(Format(R"({{"abilityIds": [1], "nodes": [
      {{"$type": "Fight.Container.Ability", "id": 1, "children": [10]}},
      {{"$type": "Tests.Fight.MainEffect", "id": 10, "children": [11]}},
      {{"$type": "Fight.Limit.FightLimitAbortHpRate", "id": 11, "mode": "{0}", "rate": 50}}]}})",
                                           mode)),
                      nullptr);
    Settle();
    return fight;
  }

  void SetHp(Fight& fight, int64_t hp) {
    fight.Attr().AttributeMap->GetItem(kHp)->SetValue(hp);
    Settle();
  }
};

TEST_F(FightHpTest, HpLimitsActOnTheCrossingOnly) {
  const Ref<Fight> fight = FightWithHpLimit(10, 10, "OverTop");
  Ptr<FightEffect> effect = fight->AbilityList()[0]->Effects()[0];
  // The limit also gates the fire by the same test: the effect fires at or above half.
  SetHp(*fight, 6);
  ASSERT_EQ(fight->AbilityList()[0]->Fire(Now()), Ability::Status::Success);
  SetHp(*fight, 4);
  EXPECT_TRUE(effect->FireState()) << "leaving the condition aborts nothing";
  SetHp(*fight, 7);
  EXPECT_FALSE(effect->FireState()) << "coming back into it does";
  ASSERT_TRUE(effect->Fire(Now()));
  SetHp(*fight, 8);
  EXPECT_TRUE(effect->FireState()) << "staying in it aborts nothing";
  fight->Dispose();
}

TEST_F(FightHpTest, AMaximumOfOneStillHasItsCrossings) {
  const Ref<Fight> fight = FightWithHpLimit(1, 0, "Under");
  Ptr<FightEffect> effect = fight->AbilityList()[0]->Effects()[0];
  ASSERT_EQ(fight->AbilityList()[0]->Fire(Now()), Ability::Status::Success);
  for (const int64_t hp : {1, 0}) SetHp(*fight, hp);
  EXPECT_FALSE(effect->FireState()) << "falling back under half aborts";
  fight->Dispose();
}

}  // namespace
}  // namespace fight_scene

/*
 * Checks how abilities and buffs order their effects, how they fire and end, and how a fight keeps
 * track of them. An ability with effects to wait for fires in two phases: it stays Waiting until
 * those finish, then the rest fire. With no main or forever effect to hold it, it ends inside its
 * own Fire. The end of a main effect reaches its ability only at the end of the frame, so tests
 * call Step before they look at the ability again. A buff needs no Fire call: it tries its effects
 * as it joins a fight and lets go of them when it is removed.
 */
#include "fight_scene/ability/ability.h"
#include "fight_scene/common.h"

#include "support/fight_scene/probe_nodes.h"

namespace fight_scene {
namespace {

TEST_F(FightTest, ContainersPlaceEffectsByTheirRules) {
  for (bool buff : {false, true}) {
    SCOPED_TRACE(buff);
    Ref<ParentNode> container = buff ? Ref<ParentNode>(Make<Buff>()) : Ref<ParentNode>(Make<Ability>());
    // The order given differs from the order wanted: 1 is handed over first but must end last, and
    // 4 comes after 2 but must stand before it. Plain insertion would give 1, 2, 3, 4.
    std::vector<Ref<Node>> nodes{NodeOf<LastEffect>(1), NodeOf<ProbeEffect>(2), NodeOf<MainEffect>(3),
                                 NodeOf<BeforeProbe>(4), NodeOf<ProbeEffect>(2)};
    container->AddChild(Nodes(nodes));
    const auto& effects = buff ? Cast<Buff>(container)->Effects() : Cast<Ability>(container)->Effects();
    // BeforeProbe goes before the first ProbeEffect or subclass; the repeated id is ignored; IsLast comes last.
    EXPECT_EQ(Ids(effects), (std::vector<uint32_t>{4, 2, 3, 1}));
    for (const auto& effect : effects) EXPECT_TRUE(Same(effect->Parent(), container)) << effect->id;
    // Removal clears the child's link to its parent and leaves the others in their order, with no
    // new sorting.
    container->DelChild(nodes[2]);
    EXPECT_FALSE(Cast<FightEffect>(nodes[2])->Parent());
    EXPECT_EQ(Ids(effects), (std::vector<uint32_t>{4, 2, 1}));
  }
}

// An effect that goes before a kind of sibling goes last among siblings of other kinds.
TEST_F(FightTest, AnEffectGoesBeforeOnlyTheKindsItNames) {
  const Ref<Ability> ability = Make<Ability>();
  // A forever effect is not of the kind that BeforeProbe names, so there is nothing to go in front
  // of and 2 is appended after 1.
  const Ref<Node> other = Cast<Node>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
  Cast<FightEffect>(other)->id = 1;
  ability->AddChild(other);
  ability->AddChild(NodeOf<BeforeProbe>(2));
  EXPECT_EQ(Ids(ability->Effects()), (std::vector<uint32_t>{1, 2}));
}

TEST_F(FightTest, AnAbilityBelongsToTheFirstFightItIsGivenToAndAPassiveOneMayAlwaysFire) {
  auto first = Make<Fight>(), second = Make<Fight>();
  auto ability = Attach(*first, 1, {NodeOf<ProbeEffect>(2)});
  // The second call is ignored, not treated as a move: the ability keeps its fight, and the other
  // fight's list stays empty.
  ability->AddToTarget(second);
  EXPECT_TRUE(Same(ability->Fight(), first));
  EXPECT_TRUE(second->AbilityList().empty());

  const Ref<Ability> passive = Make<Ability>();
  passive->isPassivity = true;
  EXPECT_TRUE(passive->CanFire()) << "even with no effect that could fire";
}

// An ability fires only when one of its effects may; a forever effect may while it is not firing already.
TEST_F(FightTest, AnAbilityNoneOfWhoseEffectsMayFireFails) {
  auto fight = FightOf(*this, R"({"abilityIds": [1, 2], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 10, "children": [11]},
    {"$type": "Tests.Fight.ClosedWait", "id": 11},
    {"$type": "Fight.Container.Ability", "id": 2, "children": [20]},
    {"$type": "Fight.Effect.FightEffectForever", "id": 20}]})");
  Ptr<Ability> closed = fight->AbilityList()[0], forever = fight->AbilityList()[1];
  // The only effect of this ability is held by a wait that does not open, so the ability fails and
  // is not left in a firing state.
  EXPECT_EQ(closed->Fire(Now()), Ability::Status::Fail);
  EXPECT_FALSE(closed->FireState());
  ASSERT_EQ(forever->Fire(Now()), Ability::Status::Success);
  const Ptr<FightEffect> lasting = forever->Effects()[0];
  EXPECT_FALSE(lasting->Fire(Now())) << "it fires already";
  // Nothing else here would end a forever effect, so the ability is cancelled by hand.
  forever->Cancel();
}

TEST_F(FightTest, ADisposedBuffHasNoEffects) {
  const Ref<Buff> buff = Make<Buff>();
  buff->AddChild(NodeOf<ProbeEffect>(1));
  ASSERT_EQ(buff->Effects().size(), 1u);
  // The buff never joined a fight, so disposing alone has to empty the list, without the help of a
  // removal.
  buff->DoDispose();
  EXPECT_TRUE(buff->Effects().empty());
}

TEST_F(FightTest, AnAbilityWithoutMainEffectsEndsWithinItsFire) {
  auto fight = Make<Fight>();
  auto ability = Attach(*fight, 1, {NodeOf<ProbeEffect>(2)});
  int overs = 0;
  ability->OverEvent.Add([&](Ptr<Ability>) { ++overs; });
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_EQ(overs, 1);
  // There has been no Step since the fire: the ability has already left the fight's list by the
  // time Fire returns.
  EXPECT_TRUE(fight->FiredAbilityList().empty());

  auto main = Attach(*fight, 3, {NodeOf<MainEffect>(4)});
  EXPECT_EQ(main->Fire(Now()), Ability::Status::Success);
  EXPECT_TRUE(main->FireState());
  EXPECT_EQ(main->Fire(Now()), Ability::Status::Fail) << "its main effect cannot fire while it fires";
  // Ending the effect does not end the ability on the spot; it stays firing until the frame's end.
  main->Effects()[0]->Over();
  Step();  // the ability hears of it at the end of the frame
  EXPECT_FALSE(main->FireState());
}

// While it fires, only its main effects hold it back: once they may fire again, so may the ability, even before it
// hears at the frame's end that they ended, and though another effect of it still fires.
TEST_F(FightTest, AFiringAbilityFiresAgainOnceItsMainEffectsMay) {
  auto fight = Make<Fight>();
  auto main = NodeOf<MainEffect>(2);
  auto other = NodeOf<ProbeEffect>(3);
  auto ability = Attach(*fight, 1, {main, other});
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Fail);
  // No Step follows, on purpose: the ability still counts as firing, and the next line makes sure
  // of it, so the second fire is tested on an ability that has not yet heard of the end.
  main->Over();
  ASSERT_TRUE(ability->FireState() && other->FireState());
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_TRUE(main->FireState());
}

// A main ability that fires ends the main ones that wait, though the end of one ends another ability with it.
TEST_F(FightTest, AFiringMainAbilityEndsAWaitingOneThatEndsAnotherWithIt) {
  auto fight = Make<Fight>();
  auto plain = Attach(*fight, 10, {NodeOf<WaitingEffect>(11)});
  auto waiting = Attach(*fight, 20, {NodeOf<WaitingEffect>(21), NodeOf<MainEffect>(22)});
  // This one waits without a main effect, so the fire of the next ability leaves it alone, and so
  // would the last one's. Only the listener added below can end it.
  ASSERT_EQ(plain->Fire(Now()), Ability::Status::Waiting);
  ASSERT_EQ(waiting->Fire(Now()), Ability::Status::Waiting);
  ASSERT_EQ(fight->FiredAbilityList().size(), 2u) << "a waiting ability of no main effect is not ended by one";
  // Ending one ability now takes a second one off the fired list while the fight is still dealing
  // with the first. The list shrinks from two to none in one go, so code that walks it must not
  // rely on its old size or positions.
  waiting->OverEvent.Add([&](Ptr<Ability>) { plain->Over(); });
  auto main = Attach(*fight, 30, {NodeOf<MainEffect>(31)});
  EXPECT_EQ(main->Fire(Now()), Ability::Status::Success);
  EXPECT_FALSE(waiting->FireState() || plain->FireState());
  ASSERT_EQ(fight->FiredAbilityList().size(), 1u);
  EXPECT_TRUE(Same(fight->FiredAbilityList()[0], main));
}

TEST_F(FightTest, AFiringAbilityIsListedOnceUntilItEnds) {
  auto fight = Make<Fight>();
  auto first = Attach(*fight, 1, {NodeOf<MainEffect>(2)});
  auto second = Attach(*fight, 3, {NodeOf<MainEffect>(4)});
  EXPECT_EQ(first->Fire(Now()), Ability::Status::Success);
  // Firing has already listed this ability, so adding it again must change nothing, and a null is
  // dropped. The list holds two entries afterwards, not three or four.
  fight->AddToFiredAbilities(first);
  fight->AddToFiredAbilities(nullptr);
  EXPECT_EQ(second->Fire(Now()), Ability::Status::Success);
  ASSERT_EQ(fight->FiredAbilityList().size(), 2u);
  EXPECT_TRUE(Same(fight->FiredAbilityList()[0], first) && Same(fight->FiredAbilityList()[1], second));
  first->Effects()[0]->Over();
  Step();
  ASSERT_EQ(fight->FiredAbilityList().size(), 1u);
  EXPECT_TRUE(Same(fight->FiredAbilityList()[0], second));
}

TEST_F(FightTest, AWaitingAbilityRunsItsSecondPhaseWhenTheWaitIsOver) {
  auto fight = Make<Fight>();
  auto waiting = NodeOf<WaitingEffect>(2);
  auto plain = NodeOf<ProbeEffect>(3);
  auto ability = Attach(*fight, 1, {waiting, plain});
  int plainFires = 0, abilityFires = 0;
  plain->FireEvent.Add([&](Ptr<FightEffect>) { ++plainFires; });
  ability->FireEvent.Add([&](Ptr<Ability>) { ++abilityFires; });
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Waiting);
  EXPECT_EQ(plainFires, 0);
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Waiting) << "firing a waiting ability changes nothing";
  EXPECT_EQ(abilityFires, 0);
  // Finishing the wait runs the second phase at once, within this call: the plain effect fires,
  // the ability tells of its fire and, having no main effect, ends. No Step is needed in between.
  waiting->Finish();
  EXPECT_EQ(plainFires, 1);
  EXPECT_EQ(abilityFires, 1) << "it tells of its fire once the second phase has run";
  EXPECT_FALSE(ability->WaitingState());
  EXPECT_FALSE(ability->FireState()) << "without main effects it ends once its second phase has run";
}

TEST_F(FightTest, AnAbilityWithAMainEffectEndsTheOnesStillWaitingWithOne) {
  auto fight = Make<Fight>();
  auto stalled = Attach(*fight, 1, {NodeOf<WaitingEffect>(2), NodeOf<MainEffect>(3)});
  auto stalledPlain = Attach(*fight, 4, {NodeOf<WaitingEffect>(5)});
  auto running = Attach(*fight, 6, {NodeOf<MainEffect>(7)});
  // This one must fire before the other two wait. It has a main effect, so fired later it would
  // itself end the stalled ability and spoil the set-up.
  ASSERT_EQ(running->Fire(Now()), Ability::Status::Success);
  ASSERT_EQ(stalled->Fire(Now()), Ability::Status::Waiting);
  ASSERT_EQ(stalledPlain->Fire(Now()), Ability::Status::Waiting);

  // The control case: firing alone ends nobody. Only the main effect of the next ability makes the
  // difference.
  auto side = Attach(*fight, 10, {NodeOf<ProbeEffect>(11)});
  EXPECT_EQ(side->Fire(Now()), Ability::Status::Success);
  EXPECT_TRUE(stalled->WaitingState()) << "an ability without a main effect ends none";

  auto next = Attach(*fight, 8, {NodeOf<MainEffect>(9)});
  EXPECT_EQ(next->Fire(Now()), Ability::Status::Success);
  EXPECT_FALSE(stalled->FireState()) << "still waiting, with a main effect: ended";
  EXPECT_TRUE(stalledPlain->WaitingState()) << "no main effect, so not in the way";
  EXPECT_TRUE(running->FireState()) << "already running, left to its limits";
}

TEST_F(FightTest, ListenersRunInRegistrationOrderAndBuffsHearAttacksFirst) {
  auto fight = Make<Fight>();
  auto target = Make<Fight>();
  Attach(*fight, 1, {NodeOf<MainEffect>(2, &journal), NodeOf<MainEffect>(3, &journal)});
  auto buff = NodeOf<Buff>(9);
  buff->AddChild(NodeOf<ProbeEffect>(10, &journal));
  buff->AddChild(NodeOf<ProbeEffect>(11, &journal));
  // The buff joins after the ability, so its effects are registered last. Updates keep that order,
  // 2, 3, 10, 11, while attacks put the buff's effects first. They are firing from here on, which
  // lets them hear the first attack while 2 and 3 still sit out.
  buff->AddToTarget(fight);

  fight->Update();
  EXPECT_EQ(journal, (std::vector<std::string>{"update:2", "update:3", "update:10", "update:11"}));
  journal.clear();

  fight->AttackBegin(target);
  EXPECT_EQ(journal, (std::vector<std::string>{"begin:10", "begin:11"}))
      << "effects of an ability that does not fire sit out";
  journal.clear();
  ASSERT_EQ(fight->AbilityList()[0]->Fire(Now()), Ability::Status::Success);
  fight->AttackBegin(target);
  fight->AttackEnd(target);
  EXPECT_EQ(journal, (std::vector<std::string>{"begin:10", "begin:11", "begin:2", "begin:3", "end:10", "end:11",
                                               "end:2", "end:3"}));
  // The end of an attack clears the target each effect kept during it, whereas the fight that was
  // attacked still knows its attacker.
  for (const auto& effect : fight->AbilityList()[0]->Effects())
    EXPECT_FALSE(dynamic_cast<IAttack&>(*effect).AttackTarget());
  EXPECT_TRUE(Same(target->Attacker(), fight));
}

TEST_F(FightTest, AListenerThatIsNoEffectHearsEveryAttack) {
  struct Onlooker : IAttack {
    std::vector<std::string>& heard;
    explicit Onlooker(std::vector<std::string>& into) : heard(into) {}
    void AttackBegin(Ptr<Fight>) override { heard.push_back("begin"); }
    void AttackEnd(Ptr<Fight>) override { heard.push_back("end"); }
  } onlooker(journal);
  auto fight = Make<Fight>();
  auto target = Make<Fight>();
  // An effect hears attacks only while it fires. This listener has no such state, so it hears them
  // from the moment it is registered.
  fight->RegisterAttack(&onlooker);
  fight->RegisterAttack(&onlooker);  // still heard once
  fight->AttackBegin(target);
  fight->AttackEnd(target);
  EXPECT_EQ(journal, (std::vector<std::string>{"begin", "end"}));
  // One call is enough, since the double registration counted once.
  fight->UnRegisterAttack(&onlooker);
}

TEST_F(FightTest, AnEffectToWaitForThatRefusesToFireIsNotWaitedFor) {
  auto fight = Make<Fight>();
  auto refusing = NodeOf<WaitingEffect>(2);
  refusing->refuse = true;
  auto ability = Attach(*fight, 1, {refusing, NodeOf<MainEffect>(3)});
  int fires = 0;
  ability->FireEvent.Add([&](Ptr<Ability>) { ++fires; });
  // The refusal shows in the result: Success rather than Waiting, because the ability goes
  // straight on to its main effect.
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_FALSE(ability->WaitingState());
  // Now the effect is fired by hand and its wait does finish. The ability did not start this wait,
  // so it must not take the finish for the start of its second phase; that would raise the count
  // to 2.
  refusing->refuse = false;
  ASSERT_TRUE(refusing->Fire(Now()));
  refusing->Finish();
  EXPECT_EQ(fires, 1) << "its fire later on does not fire the ability again";
  ability->Cancel();
}

TEST_F(FightTest, RemovingABuffEndsItsEffectsWhileItIsStillListed) {
  auto fight = Make<Fight>();
  auto buff = NodeOf<Buff>(9);
  auto effect = NodeOf<ProbeEffect>(10);
  buff->AddChild(effect);
  buff->SetDuration(5000);
  int removed = 0, overs = 0;
  fight->BuffRemoveEvent.Add([&](Ptr<Buff> gone) {
    ++removed;
    // Listeners still find the buff in the list while they are told; it leaves only afterwards.
    EXPECT_EQ(fight->BuffList().size(), 1u);
  });
  effect->OverEvent.Add([&](Ptr<FightEffect>) { ++overs; });
  buff->AddToTarget(fight);
  EXPECT_TRUE(effect->FireState());
  EXPECT_EQ(buff->RemainTime(), 5000);
  StepSeconds(5.2);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(overs, 1);
  EXPECT_TRUE(fight->BuffList().empty());
  // Its time has already run out and taken it off, so this second removal must not raise the event
  // again.
  buff->RemoveFromTarget();
  EXPECT_EQ(removed, 1);

  // Taken off early and put back, it lasts its new time: the end of its first life goes with that life.
  auto early = NodeOf<Buff>(11);
  early->SetDuration(1000);
  early->AddToTarget(fight);
  StepSeconds(0.5);
  early->RemoveFromTarget();
  early->SetDuration(1000);
  early->AddToTarget(fight);
  // The clock is now 1200 ms after the first start. A timer left over from the first life would
  // have struck at 1000; the second life began at 500 and lasts until 1500, so the buff must still
  // be there.
  StepSeconds(0.7);
  EXPECT_EQ(fight->BuffList().size(), 1u);
  early->RemoveFromTarget();

  // A buff that has lived starts its next life from the template's values, not from those of its last.
  auto used = NodeOf<Buff>(9);
  // A start in the past uses up part of the duration: 5000 less the 1000 already gone leaves 4000,
  // give or take a millisecond for the clock.
  used->SetStartTime(Now() - 1000);
  used->SetDuration(5000);
  used->AddToTarget(fight);
  EXPECT_NEAR(static_cast<double>(used->RemainTime()), 4000, 1);
  auto ancient = NodeOf<Buff>(12);  // the earliest start there is counts as a start: it is long overdue
  ancient->SetStartTime(1);
  ancient->SetDuration(5000);
  auto elsewhere = Make<Fight>();
  ancient->AddToTarget(elsewhere);
  // The end is start plus duration, 1 + 5000 = 5001, and the remaining time goes below zero
  // instead of stopping there.
  EXPECT_NEAR(static_cast<double>(ancient->RemainTime()), 5001.0 - static_cast<double>(Now()), 1);
  ancient->RemoveFromTarget();
  auto fresh = Cast<Buff>(used->Clone());
  EXPECT_EQ(fresh->StartTime(), 0);
  EXPECT_EQ(fresh->Duration(), 0);
  // Without a start there is nothing to count from, so the answer is 0 and not 0 + 0 - Now(),
  // which would look long overdue.
  EXPECT_EQ(fresh->RemainTime(), 0);
  fight->Dispose();
  EXPECT_TRUE(fight->BuffList().empty());
}

// Put back, a removed buff must not start its last life's limits again: they would gate nothing of the new one.
TEST_F(FightTest, ARemovedBuffLetsGoOfItsLimitsAsOfItsEffects) {
  auto fight = Make<Fight>();
  auto buff = NodeOf<Buff>(9);
  buff->AddChild(NodeOf<ProbeEffect>(10));
  buff->AddChild(NodeOf<GateWait>(20));
  buff->AddToTarget(fight);
  // Makes sure the child was taken in as a limit, without which the empty list after the removal
  // would prove nothing.
  ASSERT_EQ(buff->Limits().size(), 1u);
  buff->RemoveFromTarget();
  EXPECT_TRUE(buff->Effects().empty());
  EXPECT_TRUE(buff->Limits().empty());
}

TEST_F(FightTest, ABuffTriesEachEffectOnceTheWaitingOnesFirstThenThoseWithAWait) {
  auto fight = Make<Fight>();
  auto buff = NodeOf<Buff>(9);
  auto plain = NodeOf<ProbeEffect>(1, &journal), held = NodeOf<ProbeEffect>(2, &journal);
  auto waiting = NodeOf<WaitingEffect>(3, &journal);
  held->AddChild(NodeOf<ClosedWait>(20));
  for (const Ref<ProbeEffect>& effect : {plain, held, Ref<ProbeEffect>(waiting)}) {
    // Set before the buff joins the fight, because joining is when the effects are tried.
    effect->noteTries = true;
    buff->AddChild(effect);
  }
  buff->AddToTarget(fight);
  // Added as 1, 2, 3 but tried the other way round: the one to wait for, then the one under a
  // closed wait, then the plain one. Each appears once, so a refused effect is not tried again.
  EXPECT_EQ(journal, (std::vector<std::string>{"try:3", "try:2", "try:1"}));
  EXPECT_TRUE(waiting->FireState() && plain->FireState());
  EXPECT_FALSE(held->FireState());
  buff->RemoveFromTarget();
}

TEST_F(FightTest, AContainerGatesItsEffectsInEveryCopyOfItsAbility) {
  // Effect 11 is grouped under a limit that fails (no HP); effect 20 stands outside.
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 20, 30]},
    {"$type": "Fight.Effect.FightEffectContainer", "id": 10, "children": [11, 12]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 11},
    {"$type": "Fight.Limit.FightLimitHpRate", "id": 12, "mode": "OverTop", "rate": 10},
    {"$type": "Tests.Fight.ProbeEffect", "id": 20},
    {"$type": "Fight.Effect.FightEffectForever", "id": 30}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  ASSERT_TRUE(ability->GetChild(11)) << "the grouped effect belongs to the ability";
  // The ability succeeds although its grouped effect is barred, since 20 and 30 may still fire.
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_FALSE(Cast<FightEffect>(ability->GetChild(11))->FireState());
  EXPECT_TRUE(Cast<FightEffect>(ability->GetChild(20))->FireState());
  StepSeconds(1);
  EXPECT_TRUE(ability->FireState()) << "a forever effect keeps its ability firing";
  EXPECT_TRUE(ability->Cancel());
  EXPECT_FALSE(ability->FireState());

  Ptr<FightEffect> container = Cast<FightEffect>(ability->GetChild(10));
  Ref<FightEffect> grouped = Cast<FightEffect>(ability->GetChild(11));
  container->DelChild(Ref<Node>(grouped));
  EXPECT_FALSE(ability->GetChild(11)) << "taken from the group, it leaves the ability";
  EXPECT_TRUE(grouped->CanFire()) << "and the group's limit no longer holds it";
  Ref<Node> limit = container->GetChild(12);
  ASSERT_TRUE(limit);
  // The limit stays with the group and still fails. The effect could fire above only because it
  // had left, not because the limit had changed.
  EXPECT_FALSE(container->CheckLimit());
  container->DelChild(limit);
  EXPECT_FALSE(container->GetChild(12));
  EXPECT_FALSE(Cast<limit::FightLimit>(limit)->Parent());
  EXPECT_TRUE(container->CheckLimit()) << "a limit taken away gates nothing";
  container->AddChild(Ref<Node>(grouped));
  EXPECT_TRUE(Same(ability->GetChild(11), grouped)) << "put back in the group, it rejoins the ability";
  EXPECT_TRUE(grouped->CanFire()) << "under a group whose limits pass";
  // The effect is disposed by itself, while its group and ability live on, so it has to drop the
  // group's gate without being removed from them.
  grouped->DoDispose();
  EXPECT_TRUE(grouped->ExternalLimits().empty()) << "disposed, even alone, it keeps no gate of its group";
  fight->Dispose();
}

}  // namespace
}  // namespace fight_scene

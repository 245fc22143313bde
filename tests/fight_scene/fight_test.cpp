/*
 * Drives fights and the nodes that hang on them (abilities, buffs, effects and limits) through
 * firing, waiting, ending, cancelling and disposal, and checks what they raise and what they keep.
 * Nodes are built by hand with NodeOf and Attach, or from JSON with FightOf, and listeners that
 * count or append to a list are added before the step they watch. Attack tests bracket their
 * checks with AttackBegin and AttackEnd between two fights. Probe nodes write to the fixture's
 * journal, so a test with several phases clears it between them. Exact times such as Now() + 1
 * rest on no Step coming between the calls.
 */
#include "fight_scene/fight.h"
#include "fight_scene/common.h"

#include "display/animation/animator.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "support/engine/temp_content.h"
#include "support/fight_scene/probe_nodes.h"

namespace fight_scene {
namespace {

// The second AddBuff of a listed buff must be silent: two adds and one removal tell exactly "add",
// "remove". A repeated add that raised its event would give three entries.
TEST_F(FightTest, ABuffIsToldOfOnceAsItJoinsAndAsItLeaves) {
  auto fight = Make<Fight>();
  auto buff = NodeOf<container::Buff>(9);
  std::vector<std::string> told;
  fight->BuffAddEvent.Add([&](Ptr<container::Buff>) { told.push_back("add"); });
  fight->BuffRemoveEvent.Add([&](Ptr<container::Buff>) { told.push_back("remove"); });
  fight->AddBuff(buff);
  fight->AddBuff(buff);
  fight->RemoveBuff(buff);
  EXPECT_THAT(told, testing::ElementsAre("add", "remove"));
  EXPECT_TRUE(fight->BuffList().empty());
  // A buff that has left may join again. It is listed by AddBuff alone, not by AddToTarget, so
  // Dispose has to clear it from the list without going through a target.
  fight->AddBuff(buff);
  const auto ability = NodeOf<container::Ability>(3);
  fight->AddAbility(ability);
  fight->AddAbility(ability);
  EXPECT_EQ(fight->AbilityList().size(), 1u) << "an ability is listed once";
  fight->Dispose();
  EXPECT_TRUE(fight->BuffList().empty()) << "a fight that ends lets go of a buff listed without a target";
}

// The list shrinks by more than the one leaving: the rest of the pass must not reach past its end.
TEST_F(FightTest, ABuffThatTakesAnotherAlongAsTheFightEndsLeavesNoneBehind) {
  auto fight = Make<Fight>();
  auto first = NodeOf<container::Buff>(1), second = NodeOf<container::Buff>(2);
  first->AddToTarget(fight);
  second->AddToTarget(fight);
  std::vector<uint32_t> left;
  // Dispose starts with the buff that joined last. Raising the event for 2 removes 1 from inside
  // the listener, so a second event nests in the first and left reads 2, 1. On return the list is
  // empty while the outer pass is still under way.
  fight->BuffRemoveEvent.Add([&](Ptr<container::Buff> buff) {
    left.push_back(buff->id);
    if (Same(buff, second)) first->RemoveFromTarget();
  });
  fight->Dispose();
  EXPECT_THAT(left, testing::ElementsAre(2, 1));
  EXPECT_TRUE(fight->BuffList().empty());
}

TEST_F(FightTest, EffectTimesKeepFiringAndEndingApart) {
  auto effect = NodeOf<ProbeEffect>(1);
  int overs = 0, cancels = 0;
  effect->OverEvent.Add([&](Ptr<FightEffect>) { ++overs; });
  effect->CancelEvent.Add([&](Ptr<FightEffect>) { ++cancels; });

  EXPECT_FALSE(effect->Over());
  ASSERT_TRUE(effect->Fire(Now()));
  EXPECT_EQ(effect->FireTime(), Now());
  EXPECT_TRUE(effect->Over());
  // Both calls come at the same time T, yet the end is put at T + 1. The next fire, also asked for
  // at T, moves to T + 2, so the times of successive fires and ends strictly increase.
  EXPECT_EQ(effect->OverTime(), Now() + 1);
  EXPECT_FALSE(effect->Over());
  effect->Fire(Now());
  EXPECT_EQ(effect->FireTime(), Now() + 2) << "a fire in the millisecond of the end still comes after it";

  // While followParent holds, as it does by default, Cancel raises its event but does not end the
  // run. That is why the second Cancel below still finds the effect firing.
  EXPECT_TRUE(effect->Cancel());
  EXPECT_TRUE(effect->FireState()) << "an effect that follows its parent keeps firing when cancelled";
  effect->followParent = false;
  // With followParent off, Cancel raises the end as well as the cancel. So overs reaches 2, one
  // from the plain Over above and one from here, and cancels reaches 2, one from each Cancel.
  EXPECT_TRUE(effect->Cancel());
  EXPECT_FALSE(effect->FireState());
  EXPECT_EQ(overs, 2);
  EXPECT_EQ(cancels, 2);
}

// An ability's times keep their order as its effects' do: one that ends in the millisecond of its fire ends after it.
TEST_F(FightTest, AnAbilityThatEndsInTheMillisecondOfItsFireEndsAfterIt) {
  auto fight = Make<Fight>();
  // The main effect keeps the ability firing after Fire returns. Without one the ability would
  // already have ended by itself, and the Over below would have no run to end.
  auto ability = Attach(*fight, 1, {NodeOf<MainEffect>(2)});
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_EQ(ability->FireTime(), Now());
  EXPECT_TRUE(ability->Over());
  EXPECT_EQ(ability->OverTime(), Now() + 1);
}

// A disposed effect is as a new one: not waiting for its fire to be over, whatever it was doing.
TEST_F(FightTest, ADisposedEffectNoLongerWaits) {
  auto effect = NodeOf<WaitingEffect>(1);
  ASSERT_TRUE(effect->Fire(Now()));
  ASSERT_TRUE(effect->WaitFireState());
  // This limit always refuses, so CanFire at the end can be true only if disposal dropped it.
  // Likewise the ClosedWait child is added just to give disposal a wait limit to clear.
  effect->AddExternalLimit(this, [](Ptr<FightEffect>) { return false; });
  effect->AddChild(NodeOf<ClosedWait>(2));
  ASSERT_EQ(effect->WaitLimits().size(), 1u);
  effect->DoDispose();
  EXPECT_FALSE(effect->WaitFireState());
  EXPECT_FALSE(effect->FireState());
  EXPECT_TRUE(effect->WaitLimits().empty()) << "its waits go with it";
  EXPECT_TRUE(effect->CanFire()) << "nor held back by the limits that others put on it";
}

TEST_F(FightTest, EachEndUndoesTheFireAfterItsEvent) {
  auto effect = NodeOf<UndoingEffect>(1, &journal);
  effect->OverEvent.Add([&](Ptr<FightEffect>) { journal.push_back("over"); });
  effect->CancelEvent.Add([&](Ptr<FightEffect>) { journal.push_back("cancel"); });

  // Ends without a run return false and raise neither event, so the undo step cannot run twice or
  // before there is anything to undo.
  EXPECT_FALSE(effect->Over());
  EXPECT_FALSE(effect->Cancel());
  EXPECT_THAT(journal, testing::IsEmpty()) << "nothing to undo without a fire";
  effect->Fire(Now());
  effect->Over();
  EXPECT_THAT(journal, testing::ElementsAre("over", "undo:1"));
  journal.clear();
  effect->Fire(Now());
  effect->Cancel();
  EXPECT_THAT(journal, testing::ElementsAre("cancel", "undo:1"));
  journal.clear();
  effect->followParent = false;
  // No new Fire is needed here: the cancel before it left the effect firing, because it still
  // followed its parent then. This one passes through the end first and the cancel second, and the
  // undo runs after each of the two events.
  effect->Cancel();
  EXPECT_THAT(journal, testing::ElementsAre("over", "undo:1", "cancel", "undo:1")) << "a cancel that also ends it";
}

TEST_F(FightTest, AnEffectThatWaitsRaisesFireOnlyWhenItsFireIsOver) {
  auto effect = NodeOf<WaitingEffect>(1);
  int fires = 0, overs = 0;
  effect->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  effect->OverEvent.Add([&](Ptr<FightEffect>) { ++overs; });
  // Fire only starts a WaitingEffect; Finish completes the fire and raises FireEvent. A listener
  // therefore must not take the call to Fire as the moment of the event.
  effect->Fire(Now());
  EXPECT_EQ(fires, 0);
  effect->Finish();
  EXPECT_EQ(fires, 1);
  effect->Over();
  // Drops what the completed run above counted, so that the check below sees only the second run,
  // which ends without a Finish.
  overs = 0;
  effect->Fire(Now() + 10);
  effect->Over();
  EXPECT_EQ(overs, 0) << "ended before its fire was over, it raises nothing";
}

TEST_F(FightTest, CloneCopiesAuthoredFieldsAndChildrenOnly) {
  auto ability = NodeOf<Ability>(7);
  ability->name = "slash";
  // The authored id list and the attached child are separate things: children is copied as plain
  // ids, while the effect given to AddChild is cloned into a new object whose parent is the copy.
  ability->children = {8};
  auto effect = NodeOf<ProbeEffect>(8);
  effect->power = 5;
  effect->refuse = true;  // not described: a run-time field
  const auto target = NodeOf<ProbeEffect>(9);
  effect->next = target;
  ability->AddChild(effect);
  // Fired before the clone is made, so that the copy's idle FireState shows run-time state is left
  // behind, and not merely that nothing had happened yet.
  effect->Fire(Now());

  auto copy = Cast<Ability>(ability->Clone());
  EXPECT_EQ(copy->name, "slash");
  EXPECT_EQ(copy->children, std::vector<uint32_t>{8});
  ASSERT_EQ(copy->Effects().size(), 1u);
  auto copied = Cast<ProbeEffect>(copy->Effects()[0]);
  EXPECT_FALSE(Same(copied, effect));
  EXPECT_EQ(copied->power, 5);
  EXPECT_TRUE(Same(copied->next, target)) << "a reference is copied, not what it refers to";
  EXPECT_FALSE(copied->refuse);
  EXPECT_FALSE(copied->FireState());
  EXPECT_TRUE(Same(copied->Parent(), copy));
  EXPECT_EQ(copy->ToString(), "slash[Fight.Container.Ability](7)");
}

TEST_F(FightTest, MoveDirectionNormalisesAndTurnsTheLookOnlyInThePlane) {
  auto fight = Make<Fight>();
  int moves = 0, looks = 0;
  fight->OnMoveDirectionChange.Add([&](Vec3) { ++moves; });
  fight->OnLookAtDirectionChange.Add([&](Vec3) { ++looks; });
  // {2, 0, 0} normalises to {1, 0, 0} and raises nothing, so a new fight already has that
  // direction. Lengths do not count: only a change of the unit vector raises the event.
  fight->SetMoveDirection({2, 0, 0});
  EXPECT_EQ(moves, 0);
  // Along z the move direction changes, and becomes 1 long from 5, but the look direction does not
  // follow, since z is out of the plane it turns in.
  fight->SetMoveDirection({0, 0, 5});
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(looks, 0);
  EXPECT_FLOAT_EQ(fight->MoveDirection().z, 1);
  // Clearing the direction counts as one change, and clearing it again as none: moves goes from 1
  // to 2. The turn to {0, 3, 0} then makes it 3 and is the first to turn the look.
  fight->SetMoveDirection({});
  fight->SetMoveDirection({});
  EXPECT_EQ(moves, 2);
  fight->SetMoveDirection({0, 3, 0});
  EXPECT_EQ(looks, 1);
  EXPECT_FLOAT_EQ(fight->LookAtDirection().y, 1);
  // A turn of less than 1e-5 is none; one of 1e-5 is.
  fight->SetMoveDirection({0.5e-5f, 1, 0});
  EXPECT_EQ(moves, 3);
  fight->SetMoveDirection({1e-5f, 1, 0});
  EXPECT_EQ(moves, 4);
  // Not zero, but no longer than 1e-5: it points nowhere.
  fight->SetMoveDirection({1e-5f, 0, 0});
  EXPECT_EQ(moves, 5);
  EXPECT_EQ(fight->MoveDirection(), Vec3{});
}

TEST_F(FightTest, HarmNeedsHpAndAHook) {
  auto attacker = Make<Fight>();
  auto target = Make<Fight>();
  static constexpr int64_t kHp = 1;
  target->Attr().AttributeMap->SetItem(kHp, Int64::New(1));  // the last point left still takes a hit
  target->HpGetter = [](const AttributeMap& map) { return map.GetItem(kHp); };
  // The target has a hit point left but no CalcHarm yet, so no harm is applied.
  EXPECT_FALSE(target->ApplyingHarm(attacker));
  int calls = 0;
  // The hook takes the last point, so the second ApplyingHarm finds 0 and returns false before it
  // reaches the hook. That is why calls stays at 1.
  target->CalcHarm = [&](Fight::Attribute&, Fight::Attribute& own) {
    ++calls;
    own.AttributeMap->GetItem(kHp)->SetValue(0);
    return true;
  };
  EXPECT_TRUE(target->ApplyingHarm(attacker));
  EXPECT_FALSE(target->ApplyingHarm(attacker));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(target->AttackedFrameCount(), 0);
}

// The end of an attack marks the frame on a target that still lives, if only by its last point, and not on a dead one.
TEST_F(FightTest, TheEndOfAnAttackMarksTheFrameOnATargetThatStillLives) {
  auto attacker = Make<Fight>();
  auto target = Make<Fight>();
  static constexpr int64_t kHp = 1;
  target->Attr().AttributeMap->SetItem(kHp, Int64::New(1));
  target->HpGetter = [](const AttributeMap& map) { return map.GetItem(kHp); };
  // A step brings the frame count above 0. At frame 0 a mark could not be told from the 0 that an
  // unmarked or dead target shows.
  Step();
  ASSERT_GT(engine::Frame::Count(), 0);
  attacker->AttackEnd(target);
  const auto frame = static_cast<int32_t>(engine::Frame::Count());
  EXPECT_EQ(target->AttackedFrameCount(), frame);
  EXPECT_TRUE(Same(target->Attacker(), attacker));
  target->CalcHarm = [](Fight::Attribute&, Fight::Attribute&) { return true; };  // a hit that leaves its last point
  EXPECT_TRUE(target->ApplyingHarm(attacker));
  EXPECT_EQ(target->AttackedFrameCount(), frame) << "a hit that leaves it alive keeps the mark";
  // The target still carries the mark of the first attack, so the 0 expected below means that
  // AttackEnd clears the mark of a dead target, and does not just refrain from setting a new one.
  target->Attr().AttributeMap->GetItem(kHp)->SetValue(0);
  attacker->AttackEnd(target);
  EXPECT_EQ(target->AttackedFrameCount(), 0);
}

// Updates go in the order their listeners came, and one may take itself and the rest out as it runs.
TEST_F(FightTest, AnUpdateListenerMayTakeItselfAndTheRestOutAsItRuns) {
  struct Listener : IUpdate {
    std::function<void()> run;
    void Update() override { run(); }
  } first, second;
  // The fight is given plain pointers to the two listeners, which live on this stack. They are
  // declared before it, and both are taken out again before the test returns.
  const Ref<Fight> fight = Make<Fight>();
  std::vector<std::string> told;
  first.run = [&] {
    told.push_back("first");
    fight->UnRegisterUpdate(&first);
    fight->UnRegisterUpdate(&second);
  };
  second.run = [&] { told.push_back("second"); };
  fight->RegisterUpdate(&first);
  fight->RegisterUpdate(&second);
  // Even the first pass must skip the second listener, which was registered when the pass began
  // but is taken out before its turn. The other Update shows that the first is gone too, so
  // "first" is told once in two passes.
  fight->Update();
  fight->Update();
  EXPECT_THAT(told, testing::ElementsAre("first"));
}

TEST_F(FightTest, OnlyTheFirstListedSiblingTakesEffect) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11, 12]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 10},
    {"$type": "Tests.Fight.ProbeEffect", "id": 11},
    {"$type": "Fight.Limit.FightLimitFirstEffect", "id": 12, "effectIds": [10, 11]}]})");
  const auto& effects = fight->AbilityList()[0]->Effects();
  int fires = 0;
  for (const auto& effect : effects) effect->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  // Effects 10 and 11 both hang on the ability, but the limit lets only 10 fire, hence 1 and not
  // 2. No main effect is present, so the ability ends within Fire, which frees the choice for the
  // next call.
  fight->AbilityList()[0]->Fire(Now());
  EXPECT_EQ(fires, 1);
  fight->AbilityList()[0]->Fire(Now() + 1);
  EXPECT_EQ(fires, 2) << "the ability's end resets the choice";
}

TEST_F(FightTest, TemplateEffectsFireOnlyFromAttacks) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Fight.Effect.FightEffectLoadTemplateAttack", "id": 10, "asset": "no/such.template"},
    {"$type": "Fight.Effect.FightEffectForever", "id": 11}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  // The Forever effect keeps the ability firing, so the attack below finds it under way. The
  // template effect stays idle until AttackBegin, even though its container has fired.
  ability->Fire(Now());
  Ptr<FightEffect> spark = ability->Effects()[0];
  EXPECT_FALSE(spark->FireState()) << "its container's fire does not fire it";
  auto target = Make<Fight>();
  fight->AttackBegin(target);
  EXPECT_TRUE(spark->FireState());
  fight->AttackEnd(target);
  EXPECT_FALSE(spark->FireState());
  Settle();
}

TEST_F(FightTest, AnEffectThatEndsWithinAnAttackLetsGoOfItsTarget) {
  auto fight = Make<Fight>();
  // Effect 11 is the main effect: it holds the ability in its fire when 10 ends early, so 10 can
  // end and fire again while the same attack is open.
  Ref<Ability> ability = Attach(*fight, 1, {NodeOf<ProbeEffect>(10, &journal), NodeOf<MainEffect>(11)});
  Ptr<FightEffect> effect = Cast<FightEffect>(ability->GetChild(10));
  ability->Fire(Now());
  auto target = Make<Fight>();
  fight->AttackBegin(target);
  effect->Over();
  EXPECT_FALSE(Cast<ProbeEffect>(effect)->AttackTarget()) << "it holds no target once it has ended";
  // This run starts after AttackBegin, so it was never told of a target. The journal must still
  // hold one begin and one end, both from the first run.
  effect->Fire(Now());
  effect->Over();
  EXPECT_THAT(journal, testing::ElementsAre("begin:10", "end:10")) << "a run outside the attack ends no attack";
  fight->AttackEnd(target);
  ability->Cancel();
}

// Each run that ends while it is attacked lets its attacker go, the second as the first.
TEST_F(FightTest, EveryRunOfAnAttackedEffectLetsItsAttackerGoAsItEnds) {
  auto fight = Make<Fight>();
  Ref<Ability> ability = Attach(*fight, 1, {NodeOf<AttackedProbe>(10, &journal), NodeOf<MainEffect>(11)});
  const auto effect = Cast<AttackedProbe>(ability->GetChild(10));
  auto attacker = Make<Fight>();
  // The second round is the point: a flag left set by the first run would keep "attacked" or "let
  // go" from being written again.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ability->Fire(Now());
    attacker->AttackBegin(fight);
    effect->Over();
    EXPECT_THAT(journal, testing::ElementsAre("attacked:10", "let go:10"));
    EXPECT_FALSE(effect->Attacker());
    attacker->AttackEnd(fight);
    // Ends the main effect's run too, so that the next round starts with a fresh Fire of the whole
    // ability rather than one still under way.
    ability->Cancel();
    journal.clear();
  }
}

// A node let go while an attack on its fight, and one by it, are under way keeps nothing of them: used again in
// another fight, it knows no attacker and no target, and its end closes no attack of its last fight.
TEST_F(FightTest, ANodeLetGoWithinAnAttackKeepsNothingOfItWhenUsedAgain) {
  auto fight = Make<Fight>();
  // Held here by the test, because the same two node objects outlive their first ability and are
  // attached to another one below.
  const auto effect = NodeOf<AttackedProbe>(10, &journal);
  const auto limit = NodeOf<AttackedLimit>(12);
  Ref<Ability> ability = Attach(*fight, 1, {effect, NodeOf<MainEffect>(11), limit});
  ability->Fire(Now());
  auto other = Make<Fight>();
  // Two attacks are opened in opposite directions, so that the effect is both attacked and
  // attacking, and both sides of its state are set before it is let go.
  other->AttackBegin(fight);
  fight->AttackBegin(other);
  ASSERT_TRUE(effect->AttackedBeginState() && effect->AttackBeginState() && limit->Attacker());
  // The ability is let go while both attacks are still open; no AttackEnd has reached its nodes.
  // Whatever they know of the attacks has to be cleared by the disposal and removal themselves.
  ability->DoDispose();
  ability->RemoveFromTarget();
  journal.clear();

  auto next = Make<Fight>();
  Ref<Ability> again = Attach(*next, 2, {effect, NodeOf<MainEffect>(21), limit});
  EXPECT_FALSE(effect->Attacker());
  EXPECT_FALSE(effect->AttackedBeginState());
  EXPECT_FALSE(effect->AttackTarget());
  EXPECT_FALSE(effect->AttackBeginState());
  EXPECT_FALSE(limit->Attacker()) << "nothing attacks its new fight";
  again->Fire(Now());
  effect->Over();
  EXPECT_THAT(journal, testing::IsEmpty()) << "its end is no end of the old attacks";
  again->Cancel();
  // The old attacks are closed only after the checks. Closing them earlier would clear the state
  // by the ordinary way and the test would prove nothing.
  other->AttackEnd(fight);
  fight->AttackEnd(other);
}

TEST_F(FightTest, AFightThatEndsLeavesEveryAnimatorItDroveADestroyedOneToo) {
  auto fightsOf = [](const display::Animator& animator) {
    std::vector<const Fight*> fights;
    for (const Ptr<Fight>& fight : Fight::FightsOf(animator)) fights.push_back(fight.Get());
    return fights;
  };
  // Two fights on one pair of animators: the one that ends leaves both, and the other stays on both.
  const Ptr<SceneObject> slime = SceneObject::Create("slime");
  const Ptr<display::Animator> body = slime->AddComponent<display::Animator>();
  const Ptr<display::Animator> shadow = SceneObject::Create("shadow", slime)->AddComponent<display::Animator>();
  const Ref<Fight> first = Make<Fight>(), second = Make<Fight>();
  // Only the root object is handed over; the animator of its child "shadow" is found from there.
  // Both fights therefore register on both animators.
  for (const Ref<Fight>& fight : {first, second}) fight->Initialize(slime, nullptr, nullptr);
  first->Dispose();
  for (const Ptr<display::Animator>& animator : {body, shadow})
    EXPECT_EQ(fightsOf(*animator), std::vector<const Fight*>{second.Get()}) << animator->Owner()->Name();

  // A fight whose one animator was destroyed first leaves it all the same, and the others stay.
  const Ptr<SceneObject> ghost = SceneObject::Create("ghost");
  const Weak<display::Animator> haunt = ghost->AddComponent<display::Animator>();  // keeps its memory, and so its key
  const display::Animator* gone = haunt.Get();
  const Ref<Fight> third = Make<Fight>();
  third->Initialize(ghost, nullptr, nullptr);
  // The animator goes while the fight is still registered on it, so Dispose has to leave an
  // animator that no longer exists. The weak reference above keeps its address from being reused,
  // which makes the lookup through gone meaningful.
  DestroyNow(ghost);
  third->Dispose();
  EXPECT_TRUE(fightsOf(*gone).empty());
  EXPECT_EQ(fightsOf(*body), std::vector<const Fight*>{second.Get()});
  second->Dispose();
  DestroyNow(slime);
}

TEST_F(FightTest, AStateMachineListenerHearsItsAnimatorUntilItLeaves) {
  // Only the fight's own nodes hear the animator; any other listener is passed over.
  struct Stranger : IStateMachineInitialize {
    void OnStateMachineEnter(display::Animator&, int32_t) override { ++told; }
    void OnStateMachineExit(display::Animator&, int32_t) override { ++told; }
    int told = 0;
  } stranger;
  const Ptr<SceneObject> slime = SceneObject::Create("slime");
  const Ptr<display::Animator> body = slime->AddComponent<display::Animator>();
  const Ref<Fight> fight = Make<Fight>();
  fight->Initialize(slime, nullptr, nullptr);
  std::vector<int32_t> raised;
  // This event is raised by the fight for an entry of its animator whether or not any node is
  // registered. It hears no exits, so raised holds 7 once although state 7 is both entered and
  // left.
  fight->OnStateMachineEnter.Add([&](display::Animator&, int32_t hash) { raised.push_back(hash); });
  const Ref<MachineProbe> heard = NodeOf<MachineProbe>(3, &journal);
  fight->RegisterStateMachineInitialize(heard.Get());
  fight->RegisterStateMachineInitialize(heard.Get());  // a second time changes nothing
  fight->RegisterStateMachineInitialize(&stranger);
  // The calls are static and name only the animator: the fights registered on it, here by
  // Initialize, are what lead to the listeners.
  Fight::StateMachineEnter(*body, 7);
  Fight::StateMachineExit(*body, 7);
  fight->UnRegisterStateMachineInitialize(heard.Get());
  // Comes after the probe has left: 8 reaches the fight's event but not the journal.
  Fight::StateMachineEnter(*body, 8);
  EXPECT_THAT(journal, testing::ElementsAre("enter 7:3", "exit 7:3"));
  EXPECT_EQ(stranger.told, 0);
  EXPECT_THAT(raised, testing::ElementsAre(7, 8)) << "the fight's own event hears every entry";
  fight->Dispose();
  DestroyNow(slime);
}

TEST_F(FightTest, AnEffectWhoseWaitIsNotAwaitedFiresWhenItOpensWhileItsAbilityFires) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 20]},
    {"$type": "Tests.Fight.MainEffect", "id": 10},
    {"$type": "Tests.Fight.ProbeEffect", "id": 20, "children": [21]},
    {"$type": "Tests.Fight.ClosedWait", "id": 21, "ensureExecute": false}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  Ptr<FightEffect> late = Cast<FightEffect>(ability->GetChild(20));
  int lateFires = 0;
  late->FireEvent.Add([&](Ptr<FightEffect>) { ++lateFires; });
  // With ensureExecute false the closed wait is not awaited, so the status is Success where an
  // awaited wait would give Waiting. Effect 20 is still held back, and can fire later because main
  // effect 10 keeps the ability going.
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Success) << "the ability does not wait for it";
  EXPECT_EQ(lateFires, 0);
  ASSERT_EQ(late->WaitLimits().size(), 1u);
  // Opening the wait fires the effect within this call; no step or second Fire is needed.
  late->WaitLimits()[0]->WaitOver();
  EXPECT_EQ(lateFires, 1) << "it fired once its wait opened";
  late->Over();
  EXPECT_FALSE(late->CanFire()) << "the wait holds it back again";
  ability->Cancel();
}

// An end while it waits gives the wait up: the wait opening later does not fire it.
TEST_F(FightTest, AnEffectEndedWhileItWaitsDoesNotFireWhenItsWaitOpens) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 20]},
    {"$type": "Tests.Fight.MainEffect", "id": 10},
    {"$type": "Tests.Fight.ProbeEffect", "id": 20, "children": [21]},
    {"$type": "Tests.Fight.ClosedWait", "id": 21, "ensureExecute": false}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  Ptr<FightEffect> late = Cast<FightEffect>(ability->GetChild(20));
  int lateFires = 0;
  late->FireEvent.Add([&](Ptr<FightEffect>) { ++lateFires; });
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  // Over returns false because no run had started, yet it is not without effect: it withdraws the
  // pending fire. Without this call the WaitOver below would fire the effect, as in the test
  // before.
  EXPECT_FALSE(late->Over()) << "it was not under way";
  late->WaitLimits()[0]->WaitOver();
  EXPECT_EQ(lateFires, 0);
  EXPECT_FALSE(late->FireState());
  ability->Cancel();
}

// Without main effects an ability that awaits its effects' waits ends once the last of them has fired, not before.
TEST_F(FightTest, AnAbilityThatAwaitsItsEffectsWaitsEndsOnceTheLastFires) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 20, 30]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 10},
    {"$type": "Tests.Fight.ProbeEffect", "id": 20, "children": [21]},
    {"$type": "Tests.Fight.ClosedWait", "id": 21},
    {"$type": "Tests.Fight.ProbeEffect", "id": 30, "children": [31]},
    {"$type": "Tests.Fight.ClosedWait", "id": 31}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  int overs = 0;
  ability->OverEvent.Add([&](Ptr<Ability>) { ++overs; });
  // Neither wait sets ensureExecute to false, so both are awaited and the ability reports Waiting.
  // Effect 10 fires at once but is no main effect, so the two waits alone keep the ability going.
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Waiting);
  for (const uint32_t id : {20u, 30u}) {
    // Checked before each wait is opened: 0 before 20, 0 before 30, and 1 after the loop. An
    // ability that ended on the first release would fail in the second round.
    EXPECT_EQ(overs, 0) << "before " << id << " fires";
    const Ptr<FightEffect> effect = Cast<FightEffect>(ability->GetChild(id));
    effect->WaitLimits()[0]->WaitOver();
  }
  EXPECT_EQ(overs, 1);
  EXPECT_FALSE(ability->FireState());
}

/// With templates to load.
class FightTemplateTest : public FightTest {
 protected:
  void SetUp() override {
    Start<orvanta::AssetManager>();
    orvanta::Time::SetServerTime(1'000'000, 0);
    // The template has a scale of 2 and a turn of 30 degrees of its own, so that the test can tell
    // a pose reset on placing from one that was kept.
    content.Write("spark.template", R"({"scale": [2, 2, 2], "angles": [0, 0, 30], "components": {}})");
  }

  engine::TempContent content;
};

// Whether the entity attacks or is attacked.
TEST_F(FightTemplateTest, AnAttackPlacesItsTemplateOnTheEntityOrWhereTheEntityStood) {
  // Runs four cases: attacking or attacked, each with and without the global entry. The "ed" added
  // to the type name below picks the effect class for the attacked side.
  for (const bool attacked : {false, true})
    for (const char* global : {"", R"(, "global": true)"}) {
      SCOPED_TRACE(Format("{0}{1}", attacked ? "attacked" : "attack", global));
      auto walker = SceneObject::Create("walker");
      walker->GetTransform()->SetPosition({3, 4, 0});
      auto fight = Make<Fight>();
      const std::string abilities = std::string(R"({"abilityIds": [1], "nodes": [
      {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
      {"$type": "Fight.Effect.FightEffectLoadTemplateAttack)") +
                                    (attacked ? "ed" : "") + R"(", "id": 10, "asset": "spark")" + global + R"(},
      {"$type": "Fight.Effect.FightEffectForever", "id": 11}]})";
      fight->Initialize(walker, ReadAbilities(abilities), nullptr);
      Settle();
      Ptr<Ability> ability = fight->AbilityList()[0];
      ability->Fire(Now());
      auto other = Make<Fight>();
      attacked ? other->AttackBegin(fight) : fight->AttackBegin(other);
      // The walker moves after the attack begins but before Settle lets the template be placed. So
      // {3, 4, 0} shows a place taken when the attack began, and {10, 0, 0} one that follows the
      // walker.
      walker->GetTransform()->SetPosition({10, 0, 0});
      Settle();
      std::vector<Ptr<SceneObject>> sparks;
      // The object may be a root or a child of one, depending on the case. Both places are
      // searched, so that a count of 1 also rules out a copy in the wrong place.
      for (const Ptr<SceneObject>& root : Scene::AllRoots()) {
        if (root->Name() == "spark") sparks.push_back(root);
        if (Ptr<SceneObject> child = root->FindChild("spark")) sparks.push_back(child);
      }
      ASSERT_EQ(sparks.size(), 1u);
      if (*global) {
        EXPECT_FALSE(sparks[0]->Parent());
        EXPECT_EQ(sparks[0]->GetTransform()->Position(), (Vec3{3, 4, 0})) << "left where the attack began";
      } else {
        EXPECT_TRUE(Same(sparks[0]->Parent(), walker)) << "on the entity unless it is told to stay";
        EXPECT_EQ(sparks[0]->GetTransform()->Position(), (Vec3{10, 0, 0}));
      }
      EXPECT_EQ(sparks[0]->GetTransform()->LocalScale(), Vec3::One()) << "whatever the template's own pose";
      EXPECT_EQ(sparks[0]->GetTransform()->LocalAngles(), Vec3{});
      EXPECT_FALSE(ability->Effects()[0]->FireState()) << "placed, it is over";
      fight->Dispose();
      EXPECT_TRUE(fight->FiredAbilityList().empty()) << "a fight that ends forgets the ability that still fired";
      // A global object is not under the walker and would outlive it. Left in the scene, it would
      // be counted again in the next round.
      DestroyNow(sparks[0]);
      DestroyNow(walker);
    }
}

TEST_F(FightTest, AWaitingEffectStartsWhenItsSiblingEndsAndTheAbilityWaitsForIt) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 20]},
    {"$type": "Tests.Fight.MainEffect", "id": 10},
    {"$type": "Tests.Fight.ProbeEffect", "id": 20, "children": [21]},
    {"$type": "Fight.Limit.FightLimitWaitAnyEffectOver", "id": 21, "effectIds": [10]}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  Ptr<FightEffect> first = Cast<FightEffect>(ability->GetChild(10)), second = Cast<FightEffect>(ability->GetChild(20));
  int secondFires = 0;
  second->FireEvent.Add([&](Ptr<FightEffect>) { ++secondFires; });
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Waiting);
  EXPECT_TRUE(first->FireState());
  EXPECT_EQ(secondFires, 0);
  EXPECT_TRUE(ability->WaitingState());
  // One call runs the whole chain: the end of 10 opens the wait, 20 fires, and the ability ends.
  // That 20 is still firing does not hold the ability, since only main effects do.
  first->Over();
  EXPECT_EQ(secondFires, 1) << "released by its wait limit";
  EXPECT_FALSE(ability->WaitingState());
  EXPECT_FALSE(ability->FireState()) << "nothing is left to wait for, and no main effect fires";
}

// Each time the sibling ends, the waiting effect that fires is ended and fired afresh, not left running.
TEST_F(FightTest, AWaitingEffectEndsAndFiresAgainEachTimeItsSiblingEnds) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 20, 30]},
    {"$type": "Tests.Fight.MainEffect", "id": 10},
    {"$type": "Tests.Fight.ProbeEffect", "id": 20, "children": [21]},
    {"$type": "Fight.Limit.FightLimitWaitAnyEffectOver", "id": 21, "effectIds": [30]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 30}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  Ptr<FightEffect> waiting = Cast<FightEffect>(ability->GetChild(20)),
                   sibling = Cast<FightEffect>(ability->GetChild(30));
  int fires = 0, overs = 0;
  waiting->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  waiting->OverEvent.Add([&](Ptr<FightEffect>) { ++overs; });
  ability->Fire(Now());
  ASSERT_TRUE(sibling->FireState());
  sibling->Over();
  ASSERT_EQ(fires, 1);
  ASSERT_TRUE(ability->FireState()) << "its main effect still fires";
  // The sibling is fired again by hand, as the ability goes on with its main effect. Its second
  // end finds the waiting effect in its first run: that run is ended, giving overs 1, and a new
  // one is started, giving fires 2.
  sibling->Fire(Now());
  sibling->Over();
  EXPECT_EQ(overs, 1) << "the run that the sibling's second end found was ended";
  EXPECT_EQ(fires, 2);
  EXPECT_TRUE(waiting->FireState());
}

TEST_F(FightTest, EveryNodeClassRunsItsLifeWithNothingConfigured) {
  // The classes come from the type registry, so a new node class that can be created is covered
  // without a change here. Each must get through its life with default fields and report no error.
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<Node>())) {
    if (!type->CanCreate() || type->IsAbstract()) continue;
    SCOPED_TRACE(type->FullName());
    auto fight = Make<Fight>();
    // The node used is a clone of the new one, so cloning with nothing set is tried for each class
    // too. Its id 100 keeps it apart from the helper nodes 1 and 2.
    auto node = Cast<Node>(type->Create())->Clone();
    node->id = 100;
    if (auto ability = As<Ability>(node)) {
      ability->AddToTarget(fight);
      ability->DoInitialize();
      ability->Fire(Now());
      ability->Over();
    } else if (auto buff = As<Buff>(node)) {
      buff->AddToTarget(fight);
    } else {
      // Anything but an ability or buff needs a parent: an effect hangs directly on the ability,
      // while any other node goes one level lower, under a probe effect.
      auto holder = NodeOf<Ability>(1);
      if (Is<FightEffect>(node)) {
        holder->AddChild(node);
      } else {
        auto effect = NodeOf<ProbeEffect>(2);
        effect->AddChild(node);
        holder->AddChild(effect);
      }
      holder->AddToTarget(fight);
      holder->DoInitialize();
      holder->Fire(Now());
      Step();
      holder->Over();
    }
    Step();
    fight->Dispose();
    // Errors are taken within the loop, while the trace still names the type, so a failure points
    // to the class that caused it.
    EXPECT_TRUE(TakeErrors().empty());
  }
}

}  // namespace
}  // namespace fight_scene

#include "fight_scene/fight.h"
#include "fight_scene/common.h"

#include "engine/assets/asset_kinds.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/container/ability.h"
#include "fight_scene/container/buff.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace fight_scene {
namespace {

using container::Ability;
using container::Buff;
using effect::FightEffect;

/// Notes what happens to it in a shared journal.
class ProbeEffect : public FightEffect, public IUpdate, public IAttack {
  REFLECTED(ProbeEffect);

 public:
  int power = 0;
  std::vector<Ref<Node>> links;
  Ref<ProbeEffect> next;
  std::vector<std::string>* journal = nullptr;
  bool refuse = false;
  bool noteTries = false;

  bool Fire(int64_t now) override {
    if (noteTries) Note("try");
    if (refuse || !CanFire()) return false;
    return FightEffect::Fire(now);
  }
  void Update() override { Note("update"); }
  void AttackBegin(Ptr<fight_scene::Fight>) override { Note("begin"); }
  void AttackEnd(Ptr<fight_scene::Fight>) override {
    Note("end");
    Over();
  }

 protected:
  void Initialize() override {}
  void Dispose() override {}
  void Note(std::string_view what) {
    if (journal) journal->push_back(Format("{0}:{1}", what, id));
  }
};

class MainEffect : public ProbeEffect {
  REFLECTED(MainEffect);

 public:
  bool IsMainEffect() const override { return true; }
};

class LastEffect : public ProbeEffect {
  REFLECTED(LastEffect);

 public:
  bool IsLast() const override { return true; }
};

class BeforeProbe : public ProbeEffect {
  REFLECTED(BeforeProbe);

 public:
  std::span<const TypeInfo* const> BeforeAt() const override {
    static const TypeInfo* const kTypes[] = {&TypeOf<ProbeEffect>()};
    return kTypes;
  }
};

class WaitingEffect : public ProbeEffect {
  REFLECTED(WaitingEffect);

 public:
  bool RequireWaitFire() const override { return true; }
  void Finish() { DoFireOver(); }
};

class UndoingEffect : public ProbeEffect {
  REFLECTED(UndoingEffect);

 protected:
  void UndoFire() override { Note("undo"); }
};

/// A wait that never opens.
class ClosedWait : public limit::FightLimitWait {
  REFLECTED(ClosedWait);

 public:
  bool Check() override { return false; }
};

DESCRIBE(ProbeEffect, "Tests.Fight").Field(FIELD(power)).Field(FIELD(links)).Field(FIELD(next));
DESCRIBE(MainEffect, "Tests.Fight");
DESCRIBE(LastEffect, "Tests.Fight");
DESCRIBE(BeforeProbe, "Tests.Fight");
DESCRIBE(WaitingEffect, "Tests.Fight");
DESCRIBE(UndoingEffect, "Tests.Fight");
DESCRIBE(ClosedWait, "Tests.Fight");

template <class T>
Ref<T> NodeOf(uint32_t id, std::vector<std::string>* journal = nullptr) {
  auto node = Make<T>();
  node->id = id;
  if constexpr (std::is_base_of_v<ProbeEffect, T>) node->journal = journal;
  return node;
}

std::vector<uint32_t> Ids(const auto& nodes) {
  std::vector<uint32_t> ids;
  for (const auto& node : nodes) ids.push_back(node->id);
  return ids;
}

class FightTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start();
    orvanta::Time::SetServerTime(1'000'000, 0);
  }
  int64_t Now() const { return orvanta::Time::NowMillisecond(); }

  std::vector<std::string> journal;
};

TEST_F(FightTest, EffectTimesKeepFiringAndEndingApart) {
  auto effect = NodeOf<ProbeEffect>(1);
  int overs = 0, cancels = 0;
  effect->OverEvent.Add([&](Ptr<FightEffect>) { ++overs; });
  effect->CancelEvent.Add([&](Ptr<FightEffect>) { ++cancels; });

  EXPECT_FALSE(effect->Over());
  ASSERT_TRUE(effect->Fire(Now()));
  EXPECT_EQ(effect->FireTime(), Now());
  EXPECT_TRUE(effect->Over());
  EXPECT_EQ(effect->OverTime(), Now() + 1);
  EXPECT_FALSE(effect->Over());
  effect->Fire(Now());
  EXPECT_EQ(effect->FireTime(), Now() + 2) << "a fire in the millisecond of the end still comes after it";

  EXPECT_TRUE(effect->Cancel());
  EXPECT_TRUE(effect->FireState()) << "an effect that follows its parent keeps firing when cancelled";
  effect->followParent = false;
  EXPECT_TRUE(effect->Cancel());
  EXPECT_FALSE(effect->FireState());
  EXPECT_EQ(overs, 2);
  EXPECT_EQ(cancels, 2);
}

TEST_F(FightTest, EachEndUndoesTheFireAfterItsEvent) {
  auto effect = NodeOf<UndoingEffect>(1, &journal);
  effect->OverEvent.Add([&](Ptr<FightEffect>) { journal.push_back("over"); });
  effect->CancelEvent.Add([&](Ptr<FightEffect>) { journal.push_back("cancel"); });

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
  effect->Cancel();
  EXPECT_THAT(journal, testing::ElementsAre("over", "undo:1", "cancel", "undo:1")) << "a cancel that also ends it";
}

TEST_F(FightTest, AnEffectThatWaitsRaisesFireOnlyWhenItsFireIsOver) {
  auto effect = NodeOf<WaitingEffect>(1);
  int fires = 0, overs = 0;
  effect->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  effect->OverEvent.Add([&](Ptr<FightEffect>) { ++overs; });
  effect->Fire(Now());
  EXPECT_EQ(fires, 0);
  effect->Finish();
  EXPECT_EQ(fires, 1);
  effect->Over();
  overs = 0;
  effect->Fire(Now() + 10);
  effect->Over();
  EXPECT_EQ(overs, 0) << "ended before its fire was over, it raises nothing";
}

TEST_F(FightTest, ExternalLimitsGateAndStayBehindInClones) {
  auto effect = NodeOf<ProbeEffect>(1);
  effect->AddExternalLimit(this, [](Ptr<FightEffect>) { return false; });
  EXPECT_FALSE(effect->CanFire());
  EXPECT_TRUE(Cast<FightEffect>(effect->Clone())->CanFire());
  effect->RemoveExternalLimits(this);
  EXPECT_TRUE(effect->CanFire());
}

TEST_F(FightTest, ContainersPlaceEffectsByTheirRules) {
  for (bool buff : {false, true}) {
    SCOPED_TRACE(buff);
    Ref<ParentNode> container = buff ? Ref<ParentNode>(Make<Buff>()) : Ref<ParentNode>(Make<Ability>());
    std::vector<Ref<Node>> nodes{NodeOf<LastEffect>(1), NodeOf<ProbeEffect>(2), NodeOf<MainEffect>(3),
                                 NodeOf<BeforeProbe>(4), NodeOf<ProbeEffect>(2)};
    container->AddChild(Nodes(nodes));
    const auto& effects = buff ? Cast<Buff>(container)->Effects() : Cast<Ability>(container)->Effects();
    // BeforeProbe goes before the first ProbeEffect or subclass; the repeated id is ignored; IsLast comes last.
    EXPECT_EQ(Ids(effects), (std::vector<uint32_t>{4, 2, 3, 1}));
    container->DelChild(nodes[2]);
    EXPECT_FALSE(Cast<FightEffect>(nodes[2])->Parent());
    EXPECT_EQ(Ids(effects), (std::vector<uint32_t>{4, 2, 1}));
  }
}

TEST_F(FightTest, CloneCopiesAuthoredFieldsAndChildrenOnly) {
  auto ability = NodeOf<Ability>(7);
  ability->name = "slash";
  ability->children = {8};
  auto effect = NodeOf<ProbeEffect>(8);
  effect->power = 5;
  effect->refuse = true;  // not described: a run-time field
  ability->AddChild(effect);
  effect->Fire(Now());

  auto copy = Cast<Ability>(ability->Clone());
  EXPECT_EQ(copy->name, "slash");
  EXPECT_EQ(copy->children, std::vector<uint32_t>{8});
  ASSERT_EQ(copy->Effects().size(), 1u);
  auto copied = Cast<ProbeEffect>(copy->Effects()[0]);
  EXPECT_FALSE(Same(copied, effect));
  EXPECT_EQ(copied->power, 5);
  EXPECT_FALSE(copied->refuse);
  EXPECT_FALSE(copied->FireState());
  EXPECT_TRUE(Same(copied->Parent(), copy));
  EXPECT_EQ(copy->ToString(), "slash[Fight.Container.Ability](7)");
}

/// A fight with one ability of the given effects, attached and initialised.
Ref<Ability> Attach(Fight& fight, uint32_t id, std::vector<Ref<Node>> effects) {
  auto ability = NodeOf<Ability>(id);
  ability->AddChild(Nodes(effects));
  ability->AddToTarget(&fight);
  ability->DoInitialize();
  return ability;
}

TEST_F(FightTest, AnAbilityWithoutMainEffectsEndsWithinItsFire) {
  auto fight = Make<Fight>();
  auto ability = Attach(*fight, 1, {NodeOf<ProbeEffect>(2)});
  int overs = 0;
  ability->OverEvent.Add([&](Ptr<Ability>) { ++overs; });
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_EQ(overs, 1);
  EXPECT_TRUE(fight->FiredAbilityList().empty());

  auto main = Attach(*fight, 3, {NodeOf<MainEffect>(4)});
  EXPECT_EQ(main->Fire(Now()), Ability::Status::Success);
  EXPECT_TRUE(main->FireState());
  EXPECT_EQ(main->Fire(Now()), Ability::Status::Fail) << "its main effect cannot fire while it fires";
  main->Effects()[0]->Over();
  Step();  // the ability hears of it at the end of the frame
  EXPECT_FALSE(main->FireState());
}

TEST_F(FightTest, AWaitingAbilityRunsItsSecondPhaseWhenTheWaitIsOver) {
  auto fight = Make<Fight>();
  auto waiting = NodeOf<WaitingEffect>(2);
  auto plain = NodeOf<ProbeEffect>(3);
  auto ability = Attach(*fight, 1, {waiting, plain});
  int plainFires = 0;
  plain->FireEvent.Add([&](Ptr<FightEffect>) { ++plainFires; });
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Waiting);
  EXPECT_EQ(plainFires, 0);
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Waiting) << "firing a waiting ability changes nothing";
  waiting->Finish();
  EXPECT_EQ(plainFires, 1);
  EXPECT_FALSE(ability->WaitingState());
  EXPECT_FALSE(ability->FireState()) << "without main effects it ends once its second phase has run";
}

TEST_F(FightTest, AnAbilityWithAMainEffectEndsTheOnesStillWaitingWithOne) {
  auto fight = Make<Fight>();
  auto stalled = Attach(*fight, 1, {NodeOf<WaitingEffect>(2), NodeOf<MainEffect>(3)});
  auto stalledPlain = Attach(*fight, 4, {NodeOf<WaitingEffect>(5)});
  auto running = Attach(*fight, 6, {NodeOf<MainEffect>(7)});
  ASSERT_EQ(running->Fire(Now()), Ability::Status::Success);
  ASSERT_EQ(stalled->Fire(Now()), Ability::Status::Waiting);
  ASSERT_EQ(stalledPlain->Fire(Now()), Ability::Status::Waiting);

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
  buff->AddToTarget(fight);

  fight->Update();
  EXPECT_EQ(journal, (std::vector<std::string>{"update:2", "update:3", "update:10"}));
  journal.clear();

  fight->AttackBegin(target);
  EXPECT_EQ(journal, (std::vector<std::string>{"begin:10"})) << "effects of an ability that does not fire sit out";
  journal.clear();
  ASSERT_EQ(fight->AbilityList()[0]->Fire(Now()), Ability::Status::Success);
  fight->AttackBegin(target);
  fight->AttackEnd(target);
  EXPECT_EQ(journal, (std::vector<std::string>{"begin:10", "begin:2", "begin:3", "end:10", "end:2", "end:3"}));
  for (const auto& effect : fight->AbilityList()[0]->Effects())
    EXPECT_FALSE(dynamic_cast<IAttack&>(*effect).AttackTarget());
  EXPECT_TRUE(Same(target->Attacker(), fight));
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
  buff->RemoveFromTarget();
  EXPECT_EQ(removed, 1);

  // A buff that has lived starts its next life from the template's values, not from those of its last.
  auto used = NodeOf<Buff>(9);
  used->SetStartTime(Now() - 1000);
  used->SetDuration(5000);
  used->AddToTarget(fight);
  EXPECT_NEAR(static_cast<double>(used->RemainTime()), 4000, 1);
  auto fresh = Cast<Buff>(used->Clone());
  EXPECT_EQ(fresh->StartTime(), 0);
  EXPECT_EQ(fresh->Duration(), 0);
  EXPECT_EQ(fresh->RemainTime(), 0);
  fight->Dispose();
  EXPECT_TRUE(fight->BuffList().empty());
}

TEST_F(FightTest, ABuffTriesEachEffectOnceTheWaitingOnesFirstThenThoseWithAWait) {
  auto fight = Make<Fight>();
  auto buff = NodeOf<Buff>(9);
  auto plain = NodeOf<ProbeEffect>(1, &journal), held = NodeOf<ProbeEffect>(2, &journal);
  auto waiting = NodeOf<WaitingEffect>(3, &journal);
  held->AddChild(NodeOf<ClosedWait>(20));
  for (const Ref<ProbeEffect>& effect : {plain, held, Ref<ProbeEffect>(waiting)}) {
    effect->noteTries = true;
    buff->AddChild(effect);
  }
  buff->AddToTarget(fight);
  EXPECT_EQ(journal, (std::vector<std::string>{"try:3", "try:2", "try:1"}));
  EXPECT_TRUE(waiting->FireState() && plain->FireState());
  EXPECT_FALSE(held->FireState());
  buff->RemoveFromTarget();
}

TEST_F(FightTest, MoveDirectionNormalisesAndTurnsTheLookOnlyInThePlane) {
  auto fight = Make<Fight>();
  int moves = 0, looks = 0;
  fight->OnMoveDirectionChange.Add([&](Vec3) { ++moves; });
  fight->OnLookAtDirectionChange.Add([&](Vec3) { ++looks; });
  fight->SetMoveDirection({2, 0, 0});
  EXPECT_EQ(moves, 0);
  fight->SetMoveDirection({0, 0, 5});
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(looks, 0);
  EXPECT_FLOAT_EQ(fight->MoveDirection().z, 1);
  fight->SetMoveDirection({});
  fight->SetMoveDirection({});
  EXPECT_EQ(moves, 2);
  fight->SetMoveDirection({0, 3, 0});
  EXPECT_EQ(looks, 1);
  EXPECT_FLOAT_EQ(fight->LookAtDirection().y, 1);
}

TEST_F(FightTest, HarmNeedsHpAndAHook) {
  auto attacker = Make<Fight>();
  auto target = Make<Fight>();
  static constexpr int64_t kHp = 1;
  target->Attr().AttributeMap->SetItem(kHp, Int64::New(10));
  target->HpGetter = [](const AttributeMap& map) { return map.GetItem(kHp); };
  EXPECT_FALSE(target->ApplyingHarm(attacker));
  int calls = 0;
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

Ref<asset::AbilitiesAsset> ReadAbilities(std::string_view text) {
  return Cast<asset::AbilitiesAsset>(
      asset::AbilitiesAsset::Read(engine::AssetFile{"test.abilities", std::string(text)}));
}

constexpr std::string_view kAsset = R"({
  "abilityIds": [5, 2, 77],
  "nodes": [
    {"$type": "Fight.Container.Ability", "id": 2, "children": [9, 4]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 4, "power": 3, "unknown": 1},
    {"$type": "Fight.Container.Ability", "id": 5, "isPassivity": false},
    {"$type": "No.Such.Node", "id": 6},
    {"$type": "Tests.Fight.ProbeEffect", "id": 9, "followParent": false}
  ]
})";

TEST_F(FightTest, AssetsBuildRootsInTheirOrderAndChildrenInRecordOrder) {
  auto asset = ReadAbilities(kAsset);
  const auto& abilities = asset->Abilities();
  EXPECT_EQ(Ids(abilities), (std::vector<uint32_t>{5, 2}));
  EXPECT_EQ(Ids(abilities[1]->Effects()), (std::vector<uint32_t>{4, 9}));
  EXPECT_EQ(Cast<ProbeEffect>(asset->GetNode(4))->power, 3);
  EXPECT_FALSE(Cast<FightEffect>(asset->GetNode(9))->followParent);
  EXPECT_FALSE(asset->GetNode(6));
  EXPECT_TRUE(Same(asset->GetParent(9), abilities[1]));
  EXPECT_EQ(asset->GetNodes().size(), 4u);
  const auto errors = TakeErrors();
  EXPECT_EQ(errors.size(), 0u);

  Ref<Ability> before = abilities[1];
  asset->Clear();
  EXPECT_FALSE(Same(asset->Abilities()[1], before));
  EXPECT_EQ(before->Effects().size(), 2u);
}

TEST_F(FightTest, NestedContainersHandTheirEffectsToTheAbilityInAnyRecordOrder) {
  // Children before their parents: each container must find its own container first, through the one above it.
  auto asset = ReadAbilities(R"({"abilityIds": [1], "nodes": [
    {"$type": "Tests.Fight.ProbeEffect", "id": 30},
    {"$type": "Fight.Effect.FightEffectContainer", "id": 20, "children": [30]},
    {"$type": "Fight.Effect.FightEffectContainer", "id": 10, "children": [20]},
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]}]})");
  const auto& abilities = asset->Abilities();
  ASSERT_EQ(abilities.size(), 1u);
  std::vector<uint32_t> ids = Ids(abilities[0]->Effects());
  std::ranges::sort(ids);
  EXPECT_EQ(ids, (std::vector<uint32_t>{10, 20, 30}));
  EXPECT_TRUE(Same(Cast<FightEffect>(asset->GetNode(30))->Parent(), abilities[0]));
}

TEST_F(FightTest, AContainerThatNothingHoldsIsLoadedAlongWithTheRest) {
  auto asset = ReadAbilities(R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1},
    {"$type": "Fight.Effect.FightEffectContainer", "id": 40, "children": [41]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 41}]})");
  EXPECT_EQ(asset->Abilities().size(), 1u);
  EXPECT_TRUE(asset->GetNode(40) && asset->GetNode(41));
}

TEST_F(FightTest, AuthoredIdsThatLeadBackIntoThemselvesEndTheWalk) {
  auto asset = ReadAbilities(R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Effect.FightEffectContainer", "id": 20, "children": [10]},
    {"$type": "Fight.Effect.FightEffectContainer", "id": 10, "children": [20]},
    {"$type": "Fight.Container.Ability", "id": 1}]})");
  EXPECT_EQ(asset->Abilities().size(), 1u);
}

TEST_F(FightTest, PathsGrowArraysToTheElementTheyName) {
  auto node = Make<ProbeEffect>();
  auto other = Make<Ability>();
  node->links = {Make<Ability>()};
  const Ref<Node> first = node->links[0];
  ASSERT_TRUE(asset::StoreAtPath(*node, "links.Array[3]", other.Get()));
  ASSERT_EQ(node->links.size(), 4u);
  EXPECT_TRUE(Same(node->links[0], first));
  EXPECT_FALSE(node->links[1]);
  EXPECT_TRUE(Same(node->links[3], other));

  node->next = Make<ProbeEffect>();
  ASSERT_TRUE(asset::StoreAtPath(*node, "next.links.Array[0]", other.Get()));
  EXPECT_TRUE(Same(node->next->links[0], other));

  for (std::string_view bad : {"nothing", "power.Array[1]", "links.Array[x]", "next.nothing"})
    EXPECT_FALSE(asset::StoreAtPath(*node, bad, other.Get())) << bad;
}

TEST_F(FightTest, ACopiedSubtreeGetsIdsUnderItsNewParent) {
  auto source = ReadAbilities(kAsset);
  auto into = ReadAbilities(R"({"abilityIds": [3], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 3, "children": [700]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 700}]})");
  EXPECT_EQ(into->CopySubtree(*source, 4, 3), 769u);
  const uint32_t root = into->CopySubtree(*source, 2, 0);
  EXPECT_EQ(root, 4u);
  auto copied = Cast<Ability>(into->GetNode(root));
  ASSERT_EQ(copied->children.size(), 2u);
  EXPECT_EQ(copied->children[0], ((4u + 256u) & ~0xFFu) * 4u + 1);
  EXPECT_THAT(into->abilityIds, testing::ElementsAre(3u, 4u)) << "a copied root is one of the roots";
  EXPECT_EQ(into->CopySubtree(*source, 2, 0), 5u);
}

TEST_F(FightTest, InitialiseCopiesOnTheWorkerAndSkipsAStaleCompletion) {
  auto asset = ReadAbilities(kAsset);
  auto fight = Make<Fight>();
  int called = 0;
  EXPECT_FALSE(fight->IsInitialized());
  fight->Initialize(nullptr, nullptr, nullptr, [&] { ++called; });
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(fight->IsInitialized());
  fight->Initialize(nullptr, asset, nullptr, [&] { ++called; });
  EXPECT_EQ(called, 1);
  Settle();
  EXPECT_EQ(called, 2);
  EXPECT_EQ(Ids(fight->AbilityList()), (std::vector<uint32_t>{5, 2}));
  EXPECT_FALSE(Same(fight->AbilityList()[0], asset->Abilities()[0]));

  fight->Dispose();
  fight->Initialize(nullptr, asset, nullptr, [&] { ++called; });
  fight->Dispose();
  Settle();
  EXPECT_EQ(called, 2) << "disposed before its copies came, the fight takes none";
  EXPECT_FALSE(fight->IsInitialized());
  EXPECT_TRUE(fight->AbilityList().empty());
}

/// A fight whose abilities come from an asset's text, initialised.
Ref<Fight> FightOf(orvanta::RuntimeTest& test, std::string_view text) {
  auto fight = Make<Fight>();
  fight->Initialize(nullptr, ReadAbilities(text), nullptr);
  test.Settle();
  return fight;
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

TEST_F(FightTest, OnlyTheFirstListedSiblingTakesEffect) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11, 12]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 10},
    {"$type": "Tests.Fight.ProbeEffect", "id": 11},
    {"$type": "Fight.Limit.FightLimitFirstEffect", "id": 12, "effectIds": [10, 11]}]})");
  const auto& effects = fight->AbilityList()[0]->Effects();
  int fires = 0;
  for (const auto& effect : effects) effect->FireEvent.Add([&](Ptr<FightEffect>) { ++fires; });
  fight->AbilityList()[0]->Fire(Now());
  EXPECT_EQ(fires, 1);
  fight->AbilityList()[0]->Fire(Now() + 1);
  EXPECT_EQ(fires, 2) << "the ability's end resets the choice";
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
  fight->Attr().MaxAttributeMap->SetItem(kHp, int64_t{0});
  EXPECT_FALSE(abilities[1]->CheckLimit());
  EXPECT_FALSE(abilities[2]->CheckLimit());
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
  EXPECT_FALSE(container->CheckLimit());
  container->DelChild(limit);
  EXPECT_FALSE(container->GetChild(12));
  EXPECT_FALSE(Cast<limit::FightLimit>(limit)->Parent());
  EXPECT_TRUE(container->CheckLimit()) << "a limit taken away gates nothing";
  fight->Dispose();
}

TEST_F(FightTest, InvincibilityLastsItsTimeAndAnEarlyEndStopsTheOldTimer) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Fight.Effect.FightEffectInvincibleByTime", "id": 10, "duration": 1000}]})");
  std::vector<bool> states;
  fight->InvincibleSetter = [&](Fight::Attribute&, bool state) { states.push_back(state); };
  Ptr<FightEffect> effect = fight->AbilityList()[0]->Effects()[0];
  EXPECT_TRUE(effect->Fire(Now())) << "it says that it fired";
  StepSeconds(1.2);
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  effect->Fire(Now());
  StepSeconds(0.3);
  effect->Over();
  effect->Fire(Now());
  StepSeconds(0.8);
  EXPECT_EQ(states, (std::vector<bool>{true, false, true, false, true})) << "the first run's timer is gone";
  StepSeconds(0.4);
  EXPECT_EQ(states.size(), 6u);
}

TEST_F(FightTest, TemplateEffectsFireOnlyFromAttacks) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Fight.Effect.FightEffectLoadTemplateAttack", "id": 10, "asset": "no/such.template"},
    {"$type": "Fight.Effect.FightEffectForever", "id": 11}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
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

/// With templates to load.
class FightTemplateTest : public FightTest {
 protected:
  void SetUp() override {
    Start<orvanta::AssetManager>();
    orvanta::Time::SetServerTime(1'000'000, 0);
    content.Write("spark.template", R"({"components": {}})");
  }

  engine::TempContent content;
};

TEST_F(FightTemplateTest, AnAttackPlacesItsTemplateOnTheEntityOrWhereTheEntityStood) {
  for (const char* global : {"", R"(, "global": true)"}) {
    SCOPED_TRACE(global);
    auto walker = SceneObject::Create("walker");
    walker->GetTransform()->SetPosition({3, 4, 0});
    auto fight = Make<Fight>();
    const std::string abilities = std::string(R"({"abilityIds": [1], "nodes": [
      {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
      {"$type": "Fight.Effect.FightEffectLoadTemplateAttack", "id": 10, "asset": "spark")") +
                                  global + R"(},
      {"$type": "Fight.Effect.FightEffectForever", "id": 11}]})";
    fight->Initialize(walker, ReadAbilities(abilities), nullptr);
    Settle();
    Ptr<Ability> ability = fight->AbilityList()[0];
    ability->Fire(Now());
    auto target = Make<Fight>();
    fight->AttackBegin(target);
    walker->GetTransform()->SetPosition({10, 0, 0});
    Settle();
    std::vector<Ptr<SceneObject>> sparks;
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
    EXPECT_FALSE(ability->Effects()[0]->FireState()) << "placed, it is over";
    fight->Dispose();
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
  first->Over();
  EXPECT_EQ(secondFires, 1) << "released by its wait limit";
  EXPECT_FALSE(ability->WaitingState());
  EXPECT_FALSE(ability->FireState()) << "nothing is left to wait for, and no main effect fires";
}

/// With transactions, whose main-thread value events the HP limits hear.
class FightHpTest : public FightTest {
 protected:
  void SetUp() override {
    Start<orvanta::TransactionManager>();
    orvanta::Time::SetServerTime(1'000'000, 0);
  }
};

TEST_F(FightHpTest, HpLimitsActOnTheCrossingOnly) {
  static constexpr int64_t kHp = 1;
  auto fight = Make<Fight>();
  fight->Attr().MaxAttributeMap->SetItem(kHp, int64_t{10});
  fight->Attr().AttributeMap->SetItem(kHp, int64_t{10});
  fight->HpGetter = [](const AttributeMap& map) { return map.GetItem(kHp); };
  fight->Initialize(nullptr, ReadAbilities(R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Tests.Fight.MainEffect", "id": 10, "children": [11]},
    {"$type": "Fight.Limit.FightLimitAbortHpRate", "id": 11, "mode": "OverTop", "rate": 50}]})"),
                    nullptr);
  Settle();
  Ptr<FightEffect> effect = fight->AbilityList()[0]->Effects()[0];
  const auto setHp = [&](int64_t hp) {
    fight->Attr().AttributeMap->GetItem(kHp)->SetValue(hp);
    Settle();
  };
  // The limit also gates the fire by the same test: the effect fires at or above half.
  setHp(6);
  ASSERT_EQ(fight->AbilityList()[0]->Fire(Now()), Ability::Status::Success);
  setHp(4);
  EXPECT_TRUE(effect->FireState()) << "leaving the condition aborts nothing";
  setHp(7);
  EXPECT_FALSE(effect->FireState()) << "coming back into it does";
  ASSERT_TRUE(effect->Fire(Now()));
  setHp(8);
  EXPECT_TRUE(effect->FireState()) << "staying in it aborts nothing";
  fight->Dispose();
}

TEST_F(FightTest, EveryNodeClassRunsItsLifeWithNothingConfigured) {
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<Node>())) {
    if (!type->CanCreate() || type->IsAbstract()) continue;
    SCOPED_TRACE(type->FullName());
    auto fight = Make<Fight>();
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
    EXPECT_TRUE(TakeErrors().empty());
  }
}

}  // namespace
}  // namespace fight_scene

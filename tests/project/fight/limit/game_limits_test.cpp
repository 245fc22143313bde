/*
 * Builds small fights from inline JSON assets and checks that limits let an effect fire, block it,
 * end it or release it. GameLimitsTest supplies a fixed graph of ability, effect and limit, and
 * its tests change attributes, direction, time or attacks before asking the limit or the effect
 * for its state. SpriteLimitsTest adds tables and sprites, and judges target limits through a
 * variable that a gated effect sets during an attack. Time moves through explicit steps, so the
 * order of setting values, firing, attacking and stepping is part of what each test states.
 */
#include "project/fight/limit/game_limits.h"
#include "base/system/clock.h"
#include "base/system/random.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "engine/assets/asset_kinds.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "rules/table/fight.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/sprites.schema.h"
#include "support/orvanta/memory_resources.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/project/sprite_variables.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Code = FightAttributeTypeCode;
using fight_scene::container::Ability;
using fight_scene::container::Buff;
using fight_scene::effect::FightEffect;
using fight_scene::limit::FightLimit;

// The attribute ids that the attribute limits list. Tests write their values straight into a
// fight's attribute map with Set.
constexpr int64_t kA = 4001, kB = 4002;

// Fixture whose helpers rely on fixed ids: the first ability holds child 10, and the first limit
// of that child is node 11. AbilityOf, EffectOf and LimitOf therefore suit fights made by
// FightWith, not assets with another layout.
class GameLimitsTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<TransactionManager>();
    orvanta::Time::SetServerTime(1'000'000, 0);
  }
  static int64_t Now() { return orvanta::Time::NowMillisecond(); }

  /// A fight with one ability, its effect 10 and the limit 11 under that effect.
  Ref<fight_scene::Fight> FightWith(std::string_view limit, Ptr<RefCounted> owner = nullptr) {
    // Format turns the doubled braces into single ones and puts the caller's text at {0}, inside
    // node 11. A caller so passes bare fields, starting with "$type", without surrounding braces
    // and without an id.
    auto asset = fight_scene::asset::AbilitiesAsset::Read(
        engine::AssetFile{"limits.abilities", Format(R"({{"abilityIds": [1], "nodes": [
          {{"$type": "Fight.Container.Ability", "id": 1, "children": [10]}},
          {{"$type": "Fight.Effect.FightEffectForever", "id": 10, "children": [11]}},
          {{"id": 11, {0}}}]}})",
                                                     limit)});
    auto fight = Make<fight_scene::Fight>();
    fight->Initialize(nullptr, Cast<fight_scene::asset::AbilitiesAsset>(asset), owner);
    Settle();
    return fight;
  }
  static Ptr<Ability> AbilityOf(const Ref<fight_scene::Fight>& fight) { return fight->AbilityList()[0]; }
  static Ptr<FightEffect> EffectOf(const Ref<fight_scene::Fight>& fight) {
    return Cast<FightEffect>(AbilityOf(fight)->GetChild(10));
  }
  // Goes through child 10 and takes index 0 unchecked, so the effect must carry at least one
  // limit.
  static Ptr<FightLimit> LimitOf(const Ref<fight_scene::Fight>& fight) { return EffectOf(fight)->Limits()[0]; }
  static void Set(const Ref<fight_scene::Fight>& fight, int64_t id, int64_t value) {
    fight->Attr().AttributeMap->SetItem(id, value);
  }
};

/// On the fight itself "exist" means all present and "not exist" all absent; on the attacker, at least one.
TEST_F(GameLimitsTest, AttributeTestsReadTheFightOrItsAttacker) {
  struct Case {
    const char* type;
    int64_t a, b;
    bool withAttacker, expected;
  };
  // The row 0, -3 fails an at-least-one test, so a negative value counts as absent, just as 0
  // does. The rows for an attacker without an attack expect false for both kinds: with nobody
  // attacking, neither presence nor absence can be shown.
  const Case cases[] = {
      {"FightLimitAttributeExist", 1, 0, false, false},
      {"FightLimitAttributeExist", 1, 1, false, true},
      {"FightLimitAttributeNotExist", 0, 0, false, true},
      {"FightLimitAttributeNotExist", 1, 0, false, false},
      {"FightLimitAttributeExistForAttacker", 1, 0, true, true},
      {"FightLimitAttributeExistForAttacker", 0, -3, true, false},
      {"FightLimitAttributeExistForAttacker", 1, 1, false, false},
      {"FightLimitAttributeNotExistForEnemy", 1, 1, true, false},
      {"FightLimitAttributeNotExistForEnemy", 1, 0, true, true},
      {"FightLimitAttributeNotExistForEnemy", 0, 0, false, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(Format("{0} {1} {2}", each.type, each.a, each.b));
    auto fight =
        FightWith(Format(R"("$type": "Project.Fight.Limit.{0}", "attributes": [{1}, {2}])", each.type, kA, kB));
    auto attacker = Make<fight_scene::Fight>();
    // Picks whose attributes the row fills. The capitalised "For" occurs in the ForAttacker and
    // ForEnemy names but not in the other two, since "Fight" does not match it; a new type name
    // has to keep to this.
    const bool onAttacker = std::string_view(each.type).find("For") != std::string_view::npos;
    const Ref<fight_scene::Fight>& subject = onAttacker ? attacker : fight;
    Set(subject, kA, each.a);
    Set(subject, kB, each.b);
    // The attack is left open on purpose, so that the limit still finds its attacker when Check
    // runs on the next line.
    if (each.withAttacker) attacker->AttackBegin(fight);
    EXPECT_EQ(LimitOf(fight)->Check(), each.expected);
    fight->Dispose();
  }
  // An empty list passes, on the attacker's side too without an attacker.
  for (const char* type :
       {"FightLimitAttributeExist", "FightLimitAttributeExistForAttacker", "FightLimitAttributeNotExistForEnemy"}) {
    auto fight = FightWith(Format(R"("$type": "Project.Fight.Limit.{0}")", type));
    EXPECT_TRUE(LimitOf(fight)->Check()) << type;
  }
  auto alive = FightWith(R"("$type": "Project.Fight.Limit.FightLimitAlive")");
  // HP has not been set yet, which counts as not alive; a value of 1 is already enough to pass.
  EXPECT_FALSE(LimitOf(alive)->Check());
  Set(alive, Code::HP, 1);
  EXPECT_TRUE(LimitOf(alive)->Check());
}

TEST_F(GameLimitsTest, TheFacingIsComparedAsAWholeSetOfDirections) {
  struct Case {
    Vec3 look;
    bool expected;
  };
  // The limit passes if one listed entry equals the whole direction. In the cases below 9 accepts
  // the diagonal of +x and +y, and 2 accepts straight -y. Plain +x fails although it is half of
  // that diagonal; the list [8] further down is the one that accepts it.
  auto fight = FightWith(R"("$type": "Project.Fight.Limit.FightLimitLastDirectionControl", "playerControls": [9, 2])");
  // An x of 0.000001 beside a y of -1 is treated as zero, so that case passes as straight -y
  // instead of failing as a diagonal.
  for (const Case& each : {Case{{0.7f, 0.7f, 0}, true}, Case{{1, 0, 0}, false}, Case{{0, -1, 0}, true},
                           Case{{0.000001f, -1, 0}, true}, Case{{-0.7f, 0.7f, 0}, false}}) {
    SCOPED_TRACE(Format("{0} {1}", each.look.x, each.look.y));
    fight->SetMoveDirection(each.look);
    EXPECT_EQ(LimitOf(fight)->Check(), each.expected);
  }
  // A slope as small as the dead zone is still straight along the other axis.
  auto right = FightWith(R"("$type": "Project.Fight.Limit.FightLimitLastDirectionControl", "playerControls": [8])");
  right->SetMoveDirection({1, -1e-5f, 0});
  EXPECT_TRUE(LimitOf(right)->Check());
}

/// One roll a frame and one an attack, from a generator that the limit seeds with the local time's ticks when it is
/// made: checks of one frame agree, and limits made in one tick roll alike.
TEST_F(GameLimitsTest, ChanceIsRolledOnceAFrameAndOnceAnAttack) {
  // The ends of the range are certain: 10000 passes in each of the five frames and 0 in none. Step
  // sits in the loop header, so each check falls in a new frame and could roll anew.
  for (const auto& [probability, expected] : {std::pair{10000, true}, std::pair{0, false}}) {
    auto fight =
        FightWith(Format(R"("$type": "Project.Fight.Limit.FightLimitRandom", "probability": {0})", probability));
    for (int frame = 0; frame < 5; ++frame, Step()) EXPECT_EQ(LimitOf(fight)->Check(), expected);
  }
  constexpr std::string_view kChance = R"("$type": "Project.Fight.Limit.FightLimitRandom", "probability": 5000)";
  constexpr int64_t kMade = 1'767'225'600'000;
  // In seconds: 100 nanoseconds, one tick of the seed. The wall clock setter takes whole
  // milliseconds and cannot express it, so Advance adds it for the later fight.
  constexpr double kTick = 100e-9;
  // The device's time goes back to what it was, for the tests after this one.
  struct WallKept {
    int64_t then = Clock::WallMilliseconds();
    // Restores the clock on whatever way the test body is left. Being declared before the three
    // fights below, it is destroyed after them.
    ~WallKept() { Clock::SetWallMilliseconds(then); }
  } kept;
  Clock::SetWallMilliseconds(kMade);
  auto fight = FightWith(kChance);
  // The clock is set again before each fight, so that time passing while the previous one was
  // built and settled cannot reach the next limit's seed.
  Clock::SetWallMilliseconds(kMade);
  auto twin = FightWith(kChance);
  Clock::SetWallMilliseconds(kMade);
  Clock::Advance(kTick);
  auto later = FightWith(kChance);
  base::Random::Shared().Seed(7);  // plays no part

  // The rolls of the frames to come, checked twice in each.
  const auto rolls = [&](std::initializer_list<Ref<fight_scene::Fight>*> fights, int frames) {
    std::vector<std::vector<bool>> seen(fights.size());
    for (int frame = 0; frame < frames; ++frame, Step()) {
      size_t index = 0;
      for (Ref<fight_scene::Fight>* each : fights) {
        seen[index].push_back(LimitOf(*each)->Check());
        EXPECT_EQ(LimitOf(*each)->Check(), seen[index].back()) << "the same frame keeps its roll";
        ++index;
      }
    }
    return seen;
  };
  // At even odds, 48 frames make it very unlikely that differently seeded limits agree throughout,
  // or that one limit shows a single result all along.
  const auto first = rolls({&fight, &twin, &later}, 48);
  EXPECT_EQ(first[0], first[1]) << "limits made in one tick roll alike";
  EXPECT_NE(first[0], first[2]) << "a limit made a tick later rolls otherwise";
  EXPECT_NE(std::ranges::count(first[0], true), 0) << "a new frame rolls again";
  EXPECT_NE(std::ranges::count(first[0], false), 0) << "a new frame rolls again";

  // An attack rolls once more, and its roll holds for its frame: the attacked limit runs one roll ahead of its twin.
  auto attacker = Make<fight_scene::Fight>();
  // Both limits take this frame's roll, call it r. The attack on the next line then moves the
  // attacked limit alone on to r+1, while the twin stays at r.
  EXPECT_EQ(LimitOf(fight)->Check(), LimitOf(twin)->Check());
  attacker->AttackBegin(fight);
  // No step has come since the attack began, so this reads r+1 in the attack's own frame and then
  // steps. The twin is left out and takes r+1 in the next frame.
  const auto attacked = rolls({&fight}, 1)[0];
  const auto after = rolls({&fight, &twin}, 48);
  EXPECT_EQ(attacked[0], after[1][0]) << "the attack took the roll that comes next";
  // Over the 48 frames the attacked limit shows r+2 to r+49 and the twin r+1 to r+48. They share
  // 47 rolls, r+2 to r+48, hence the last result is dropped on one side and the first on the
  // other.
  EXPECT_EQ(std::vector(after[0].begin(), after[0].end() - 1), std::vector(after[1].begin() + 1, after[1].end()));
  // Its end rolls nothing and holds the last roll through its frame, in which the twin catches up.
  attacker->AttackEnd(fight);
  // In the first of these frames the attacked limit still holds r+49 while the twin rolls r+49 for
  // itself. From then on both take the same roll in each frame.
  const auto ended = rolls({&fight, &twin}, 16);
  EXPECT_EQ(ended[0], ended[1]);
}

TEST_F(GameLimitsTest, ABuffEndsAfterItsHolderHasAttackedItsTimes) {
  auto asset = fight_scene::asset::BuffAsset::Read(engine::AssetFile{"life.buffs", R"({"buffIds": [1], "nodes": [
    {"$type": "Fight.Container.Buff", "id": 1, "children": [10]},
    {"$type": "Fight.Effect.FightEffectForever", "id": 10, "children": [11]},
    {"$type": "Project.Fight.Limit.FightLimitBuffLifeForTimes", "id": 11, "times": 3}]})"});
  auto fight = Make<fight_scene::Fight>();
  // The buff in the asset serves as the template; the test attaches a clone of it to the fight.
  auto buff = Cast<Buff>(Cast<fight_scene::asset::BuffAsset>(asset)->Buffs().front()->Clone());
  buff->AddToTarget(fight);
  const Ptr<FightLimitBuffLifeForTimes> limit = Cast<FightLimitBuffLifeForTimes>(buff->Effects()[0]->Limits()[0]);
  int changes = 0;
  limit->TimesChangeEvent.Add([&] { ++changes; });
  auto target = Make<fight_scene::Fight>();
  for (int64_t attack = 1; attack <= 3; ++attack) {
    SCOPED_TRACE(attack);
    // Checked before each attack, because using up the last time does not remove the buff by
    // itself. In the third round RemainTimes reaches 0 at AttackBegin, and the buff goes with
    // AttackEnd.
    ASSERT_EQ(fight->BuffList().size(), 1u);
    fight->AttackBegin(target);
    EXPECT_EQ(limit->RemainTimes(), 3 - attack);
    fight->AttackEnd(target);
    // One change is counted per attack, not one for its beginning and another for its end.
    EXPECT_EQ(changes, attack);
  }
  EXPECT_TRUE(fight->BuffList().empty()) << "the third attack's end removed the buff";
  fight->Dispose();
}

/// The reaction ends when the hit's stiffness, at least minTime, has run out; the stiffness is used up at the fire.
TEST_F(GameLimitsTest, AStiffnessReactionLastsTheStiffnessOfItsHit) {
  for (const auto& [stiffness, lasts] : {std::pair{int64_t{40}, 0.1}, std::pair{int64_t{600}, 0.6}}) {
    SCOPED_TRACE(stiffness);
    auto fight = FightWith(R"("$type": "Project.Fight.Limit.FightLimitAbortStiffnessTime", "minTime": 100)");
    // The stiffness has to be there before the fire, which takes its value as the duration and
    // resets it to 0. For 40 the minimum of 100 milliseconds applies, giving 0.1 seconds; 600 is
    // above it and gives 0.6.
    Set(fight, Code::STIFFNESS_TIME, stiffness);
    EffectOf(fight)->Fire(Now());
    EXPECT_EQ(fight->Attr().AttributeMap->GetItem(Code::STIFFNESS_TIME)->Value(), 0);
    // Looks 0.06 seconds before and after the expected end, which leaves room for whole frames.
    // For 0.1 seconds the effect must still fire at 0.04 and be over at 0.16.
    StepSeconds(lasts - 0.06);
    EXPECT_TRUE(EffectOf(fight)->FireState());
    StepSeconds(0.12);
    EXPECT_FALSE(EffectOf(fight)->FireState());
    fight->Dispose();
  }
}

TEST_F(GameLimitsTest, AttributeWatchesEndOrReleaseTheirEffectWhenTheWholeListHolds) {
  auto fight =
      FightWith(Format(R"("$type": "Project.Fight.Limit.FightLimitAbortAttributeNotExist", "attributes": [{0}])", kA));
  ASSERT_TRUE(fight->Attr().AttributeMap->GetItem(kA)) << "the missing entry is made with 0";
  // The attribute is already 0 here, yet the effect fires and is still firing after the change to
  // 2. The limit acts on a change that leaves the list absent, not on the state found at the fire.
  EffectOf(fight)->Fire(Now());
  Set(fight, kA, 2);
  EXPECT_TRUE(EffectOf(fight)->FireState());
  Set(fight, kA, 0);
  EXPECT_FALSE(EffectOf(fight)->FireState()) << "a change that leaves the attribute absent ends the effect";
  fight->Dispose();

  auto present = FightWith(
      Format(R"("$type": "Project.Fight.Limit.FightLimitAbortAttributeExist", "attributes": [{0}, {1}])", kA, kB));
  EffectOf(present)->Fire(Now());
  Set(present, kA, 1);
  EXPECT_TRUE(EffectOf(present)->FireState()) << "only one of the two is present";
  Set(present, kB, 3);
  EXPECT_FALSE(EffectOf(present)->FireState());
  present->Dispose();

  // Released under an ability at rest, the effect rests too.
  auto resting =
      FightWith(Format(R"("$type": "Project.Fight.Limit.FightLimitWaitAttributeExist", "attributes": [{0}])", kA));
  ASSERT_FALSE(AbilityOf(resting)->FireState());
  ASSERT_FALSE(EffectOf(resting)->FireState());
  // The list now holds and the wait is over, but the ability was never fired, so the effect has
  // nothing to resume under.
  Set(resting, kA, 1);
  EXPECT_FALSE(EffectOf(resting)->FireState());
  resting->Dispose();

  // The released effect rests under its ability, which fires: it fires again at once.
  auto waiting = FightWith(
      Format(R"("$type": "Project.Fight.Limit.FightLimitWaitAttributeExist", "attributes": [{0}, {1}])", kA, kB));
  ASSERT_EQ(AbilityOf(waiting)->Fire(Now()), Ability::Status::Success);
  // Ends the effect alone while its ability goes on firing, which is the state in which a release
  // starts it again.
  EffectOf(waiting)->Over();
  int released = 0;
  EffectOf(waiting)->WaitLimits()[0]->OnWaitOver.Add([&] { ++released; });
  Set(waiting, kA, 1);
  EXPECT_EQ(released, 0) << "only one of the two is present";
  Set(waiting, kB, 1);
  EXPECT_EQ(released, 1);
  EXPECT_TRUE(EffectOf(waiting)->FireState());
  waiting->Dispose();
  // Going to 0 and back to 1 makes the whole list hold afresh, the same change that raised the
  // event above. The count stays at 1 because Dispose has ended the listening.
  Set(waiting, kB, 0);
  Set(waiting, kB, 1);
  EXPECT_EQ(released, 1) << "a disposed limit no longer listens";

  // Under a buff, which never fires as an ability does, an effect at rest fires again once released.
  auto asset =
      fight_scene::asset::BuffAsset::Read(engine::AssetFile{"held.buffs", Format(R"({{"buffIds": [1], "nodes": [
    {{"$type": "Fight.Container.Buff", "id": 1, "children": [10]}},
    {{"$type": "Fight.Effect.FightEffectForever", "id": 10, "children": [11]}},
    {{"$type": "Project.Fight.Limit.FightLimitWaitAttributeExist", "id": 11, "attributes": [{0}]}}]}})",
                                                                                 kA)});
  auto holder = Make<fight_scene::Fight>();
  auto buff = Cast<Buff>(Cast<fight_scene::asset::BuffAsset>(asset)->Buffs().front()->Clone());
  buff->AddToTarget(holder);
  const Ptr<FightEffect> held = buff->Effects()[0];
  held->Over();
  ASSERT_FALSE(held->FireState());
  Set(holder, kA, 1);
  EXPECT_TRUE(held->FireState());
  holder->Dispose();
}

TEST_F(GameLimitsTest, TheBackpackMustHoldAListedResource) {
  auto fight = FightWith(R"("$type": "Project.Fight.Limit.FightLimitResource", "resources": [102, 101])");
  EXPECT_FALSE(LimitOf(fight)->Check()) << "no backpack";
  fight->Dispose();
  // The first part ran without a resource manager, hence without a backpack. The runtime is
  // stopped so that it can start again with one, and the first fight is disposed of before that.
  Stop();
  const auto catalogue = orvanta::MemoryResources::Install();
  Start<TransactionManager, ResourceManager>();
  OnWorker([&] { catalogue->Login({{orvanta::MemoryResources::kWood, 3}}); });
  // The login gives a single kind of resource. One held entry is enough, so [102, 101] passes
  // while [102] fails, and an empty list asks for nothing.
  for (const auto& [list, expected] :
       {std::pair{"[102, 101]", true}, std::pair{"[102]", false}, std::pair{"[]", true}}) {
    auto checked = FightWith(Format(R"("$type": "Project.Fight.Limit.FightLimitResource", "resources": {0})", list));
    EXPECT_EQ(LimitOf(checked)->Check(), expected) << list;
    checked->Dispose();
  }
}

/// Limits that read sprites: their types and variables, and the enemy filters of an enemy-wide effect.
class SpriteLimitsTest : public GameLimitsTest {
 protected:
  void SetUp() override {
    // The base part comes first because it starts the runtime; the tables follow before the stage
    // and before a test adds sprites, which refer to their rows by id.
    GameLimitsTest::SetUp();
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "1003001": {"tid": 1003001, "base_value": 100, "calc": 1},
      "3001009": {"tid": 3001009, "base_value": 1, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
    InstallTable<FightAttributeTable>(R"({"40": {"tid": 40, "attributes": [1001001, 1003001], "values": [500, 200]}})");
    // Both sprites use attribute row 40 and so start with the same attack of 200. A difference
    // seen in the enemy filter test comes from the addition, not from their tables.
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40}, "8": {"tid": 8, "attribute": 40}})");
    InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 6}, "8": {"tid": 8, "type": 3}})");
    AddFightStage();
  }
  Ptr<SpriteFight> AddSprite(int32_t uid, int64_t spriteId) {
    const Ptr<SceneObject> object = SceneObject::Create("Sprite");
    object->AddComponent<BoxCollider>();
    // The ids are given through the callback of AddComponent. Tests that use the sprite's Fight
    // step the clock for 0.1 seconds after adding it.
    return object->AddComponent<SpriteFight>([&](SpriteFight& sprite) {
      sprite.uidInScene = uid;
      sprite.spriteId = spriteId;
    });
  }
  /// A fight of `owner` whose ability, fired, sets its variable 5 on each attack that `limit` lets through.
  Ref<fight_scene::Fight> Gated(const Ptr<SpriteFight>& owner, std::string_view limit) {
    // The limit under test is node 12 below effect 11, not below effect 10, which has no limit
    // here. LimitOf does not fit these fights; their limit is judged through variable 5 instead.
    auto asset = fight_scene::asset::AbilitiesAsset::Read(
        engine::AssetFile{"gated.abilities", Format(R"({{"abilityIds": [1], "nodes": [
          {{"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]}},
          {{"$type": "Fight.Effect.FightEffectForever", "id": 10}},
          {{"$type": "Project.Fight.Effect.FightEffectSetSpriteVariableForBoolByAttack", "id": 11, "variableId": 5,
            "children": [12]}},
          {{"id": 12, {0}}}]}})",
                                                    limit)});
    auto made = Make<fight_scene::Fight>();
    made->Initialize(nullptr, Cast<fight_scene::asset::AbilitiesAsset>(asset), owner);
    Settle();
    made->AbilityList()[0]->Fire(Now());
    return made;
  }
  /// Whether an attack of `attacking` on `target` sets its owner's variable 5.
  static bool LetsThrough(const Ref<fight_scene::Fight>& attacking, const Ptr<SpriteFight>& owner,
                          const Ref<fight_scene::Fight>& target) {
    // Clears the result of an earlier attack, and also makes sure that the variable exists:
    // GetVariable gives null for one never set, and the read below dereferences it.
    owner->SetVariable(5, false);
    attacking->AttackBegin(target);
    // Read between the beginning and the end of the attack, while the limit still has a target.
    const bool set = As<Boolean>(owner->GetVariable(5))->Value();
    attacking->AttackEnd(target);
    return set;
  }
  static int64_t Attack(const Ptr<SpriteFight>& sprite) {
    return sprite->Fight()->Attr().BaseAttributeMap->GetItem(Code::ATTACK)->Value();
  }
};

TEST_F(SpriteLimitsTest, SpriteVariablesAndTheTargetsTypeAreRead) {
  const engine::TempContent content;
  // Variable 5 is the one that Gated and LetsThrough use; 77 is the one read by the limit under
  // test.
  DeclareSpriteVariables(content, {5, 77});
  const Ptr<SpriteFight> owner = AddSprite(1, 7);
  const Ptr<SpriteFight> tree = AddSprite(2, 8);
  StepSeconds(0.1);
  // In the first round variable 77 has not been set; in the second it holds the false left by the
  // first. Both read alike, so the limit passes when it asks for false and fails when it asks for
  // true.
  for (const bool value : {false, true}) {
    auto fight = FightWith(
        Format(R"("$type": "Project.Fight.Limit.FightLimitSpriteVariableForBool", "variableId": 77, "value": {0})",
               value ? "true" : "false"),
        owner);
    EXPECT_EQ(LimitOf(fight)->Check(), !value) << "a missing variable counts as false";
    owner->SetVariable(77, true);
    EXPECT_EQ(LimitOf(fight)->Check(), value);
    owner->SetVariable(77, false);
    EXPECT_EQ(As<Boolean>(owner->GetVariable(77))->Value(), false) << "the variable keeps its object";
    fight->Dispose();
  }

  // The sprite type of the attack target: only while the parent takes part in an attack.
  auto fight = FightWith(R"("$type": "Project.Fight.Limit.FightLimitSpriteType", "spriteTypes": [3])", owner);
  EXPECT_TRUE(LimitOf(fight)->Check()) << "no target";
  // The tree is sprite 8 of type 3, the type asked for. The owner, attacked here by a fight of its
  // own, is sprite 7 of type 6 and fails.
  for (const auto& [target, expected] : {std::pair{tree, true}, std::pair{owner, false}}) {
    auto attacking = Gated(owner, R"("$type": "Project.Fight.Limit.FightLimitSpriteType", "spriteTypes": [3])");
    EXPECT_EQ(LetsThrough(attacking, owner, target->Fight()), expected) << "the hit on a sprite of type 3 passes";
    attacking->Dispose();
  }
  fight->Dispose();
}

// The resource type of the attacked sprite: no type asked, or no attack, passes; a target that is no resource sprite
// fails.
TEST_F(SpriteLimitsTest, AResourceTypeOfTheTargetPassesWithoutATypeOrATargetAndFailsOnAnOtherSprite) {
  const engine::TempContent content;
  DeclareSpriteVariables(content, {5});
  const Ptr<SpriteFight> owner = AddSprite(1, 7);
  const Ptr<SpriteFight> tree = AddSprite(2, 8);
  StepSeconds(0.1);
  const auto limit = [](int64_t type) {
    return Format(R"("$type": "Project.Fight.Limit.FightLimitResourceTypeOfSprite", "resourceType": {0})", type);
  };
  auto idle = FightWith(limit(5), owner);
  EXPECT_TRUE(LimitOf(idle)->Check()) << "no target";
  idle->Dispose();
  // Type 0 asks for nothing and passes even on the tree. Type 5 fails there because the tree has
  // no resource type to compare.
  for (const auto& [type, expected] : {std::pair{int64_t{0}, true}, std::pair{int64_t{5}, false}}) {
    auto attacking = Gated(owner, limit(type));
    EXPECT_EQ(LetsThrough(attacking, owner, tree->Fight()), expected) << "type " << type;
    attacking->Dispose();
  }
}

// The resource that the player picks up has the type asked; no type asked, or no player, passes.
TEST_F(SpriteLimitsTest, APickupLimitReadsTheTypeOfThePlayersPickedResource) {
  InstallTable<ResourceTable>(R"({"101": {"tid": 101, "type": [5]}, "102": {"tid": 102, "type": [6]}})");
  const Ref<SceneObject> object = SceneObject::CreateDormant("Player");
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>();
  const auto limit = [](int64_t type) {
    return Format(R"("$type": "Project.Fight.Limit.FightLimitResourceTypeOfSpriteByPickup", "resourceType": {0})",
                  type);
  };
  const Ptr<SpriteFight> other = AddSprite(1, 7);
  // The owner here is a plain SpriteFight, not a SpritePlayer, so there is no pickup to read and
  // the limit passes.
  auto noPlayer = FightWith(limit(5), other);
  EXPECT_TRUE(LimitOf(noPlayer)->Check()) << "no player";
  noPlayer->Dispose();
  // Resource 101 has type 5 and 102 has type 6. With type 5 asked, 101 passes and 102 fails; a
  // picked id of 0 names no row and fails too, unlike the case without a player.
  const struct {
    int64_t type, picked;
    bool passes;
  } cases[] = {{0, 102, true}, {5, 101, true}, {5, 102, false}, {5, 0, false}};
  for (const auto& [type, picked, passes] : cases) {
    player->PickupResourceTid()->SetValue(picked);
    auto fight = FightWith(limit(type), player);
    EXPECT_EQ(LimitOf(fight)->Check(), passes) << "type " << type << ", picked " << picked;
    fight->Dispose();
  }
}

// The resource of the attacked resource sprite is one of those listed: no list, no attack, or a target that is no
// resource sprite passes.
TEST_F(SpriteLimitsTest, TheTargetsResourceMustBeListedWhereTheTargetIsAResourceSprite) {
  const engine::TempContent content;
  DeclareSpriteVariables(content, {5});
  const Ptr<SpriteFight> owner = AddSprite(1, 7);
  const Ptr<SpriteFight> tree = AddSprite(2, 8);
  StepSeconds(0.1);
  // A dropped resource as the fight sees it: its sprite is the target's custom data.
  const Ref<SceneObject> dropped = SceneObject::CreateDormant("Drop");
  const Ptr<SpriteResource> drop =
      dropped->AddComponent<SpriteResource>([](SpriteResource& made) { made.resourceTid = 101; });
  // This fight exists to be attacked: its ability list is empty, and the drop handed over as its
  // owner is what the limit finds on the target.
  auto dropFight = Make<fight_scene::Fight>();
  dropFight->Initialize(nullptr,
                        Cast<fight_scene::asset::AbilitiesAsset>(fight_scene::asset::AbilitiesAsset::Read(
                            engine::AssetFile{"none.abilities", R"({"abilityIds": [], "nodes": []})"})),
                        drop);
  const auto limit = [](std::string_view resources) {
    return Format(R"("$type": "Project.Fight.Limit.FightLimitResourceOfSprite", "resources": {0})", resources);
  };
  auto idle = FightWith(limit("[102]"), owner);
  EXPECT_TRUE(LimitOf(idle)->Check()) << "no target";
  idle->Dispose();
  const struct {
    const char* resources;
    bool onDrop, onTree;
  } cases[] = {{"[102, 101]", true, true}, {"[102]", false, true}, {"[]", true, true}};
  // The tree passes with all three lists, [102] included. This limit skips targets that are no
  // resource sprite, whereas the resource type limit fails on them.
  for (const auto& [resources, onDrop, onTree] : cases) {
    SCOPED_TRACE(resources);
    auto attacking = Gated(owner, limit(resources));
    EXPECT_EQ(LetsThrough(attacking, owner, dropFight), onDrop);
    EXPECT_EQ(LetsThrough(attacking, owner, tree->Fight()), onTree) << "a tree is no resource sprite";
    attacking->Dispose();
  }
  dropFight->Dispose();
}

TEST_F(SpriteLimitsTest, AHitOnTheOwnerHoldsAVariableUntilTheEffectEnds) {
  const engine::TempContent content;
  DeclareSpriteVariables(content, {6});
  const Ptr<SpriteFight> owner = AddSprite(1, 7);
  const Ptr<SpriteFight> tree = AddSprite(2, 8);
  StepSeconds(0.1);
  auto asset =
      fight_scene::asset::AbilitiesAsset::Read(engine::AssetFile{"hit.abilities", R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Fight.Effect.FightEffectForever", "id": 10},
    {"$type": "Fight.Effect.FightEffectSetSpriteVariableForBoolByAttacked", "id": 11, "variableId": 6}]})"});
  auto ability = Cast<Ability>(Cast<fight_scene::asset::AbilitiesAsset>(asset)->Abilities().front()->Clone());
  // The ability joins the owner's own fight by hand, so the test also keeps the order itself: add,
  // initialize and fire, then at the end dispose and remove.
  ability->AddToTarget(owner->Fight());
  ability->DoInitialize();
  ability->Fire(Now());
  EXPECT_FALSE(owner->GetVariable(6)) << "the container's fire does not fire it";
  // The owner is the target this time, since effect 11 answers to being attacked. The variable
  // stays true past AttackEnd, until the effect itself is over.
  tree->Fight()->AttackBegin(owner->Fight());
  tree->Fight()->AttackEnd(owner->Fight());
  // Stops the test if the variable was not made, as the next line would dereference null.
  ASSERT_TRUE(owner->GetVariable(6));
  EXPECT_TRUE(As<Boolean>(owner->GetVariable(6))->Value());
  Cast<FightEffect>(ability->GetChild(11))->Over();
  EXPECT_FALSE(As<Boolean>(owner->GetVariable(6))->Value());
  ability->DoDispose();
  ability->RemoveFromTarget();
}

TEST_F(SpriteLimitsTest, EnemyFiltersNarrowAnEnemyWideAddition) {
  const Ptr<SpriteFight> owner = AddSprite(1, 7);
  const Ptr<SpriteFight> tree = AddSprite(2, 8);
  StepSeconds(0.1);
  // The filter sits under the addition, effect 10, and does not stop it from firing. It picks the
  // sprites that get the 50: the tree, of type 3, goes from 200 to 250.
  auto asset =
      fight_scene::asset::AbilitiesAsset::Read(engine::AssetFile{"filter.abilities", R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Project.Fight.Effect.FightEffectAttributeAdditionForEnemy", "id": 10,
     "attributeType": 1003001, "additionValue": 50, "children": [12]},
    {"$type": "Fight.Effect.FightEffectForever", "id": 11},
    {"$type": "Project.Fight.Limit.FightLimitEnemyFilterSpriteType", "id": 12, "spriteType": 3}]})"});
  auto fight = Make<fight_scene::Fight>();
  fight->Initialize(nullptr, Cast<fight_scene::asset::AbilitiesAsset>(asset), owner);
  Settle();
  ASSERT_EQ(fight->AbilityList()[0]->Fire(Now()), Ability::Status::Success) << "a filter never blocks its owner";
  EXPECT_EQ(Attack(owner), 200);
  EXPECT_EQ(Attack(tree), 250);
  // Both arrive after the fire. The late one is sprite 8 of type 3 and gets the addition, while
  // the other is sprite 7 of type 6 and stays at 200.
  const Ptr<SpriteFight> late = AddSprite(3, 8), other = AddSprite(4, 7);
  StepSeconds(0.1);
  EXPECT_EQ(Attack(late), 250) << "a sprite of the type that comes while it fires";
  EXPECT_EQ(Attack(other), 200);
  // Ending the ability takes the 50 back from the sprite that was there at the fire and from the
  // one that came later.
  fight->AbilityList()[0]->Over();
  EXPECT_EQ(Attack(tree), 200);
  EXPECT_EQ(Attack(late), 200);
  fight->Dispose();
}

}  // namespace
}  // namespace project

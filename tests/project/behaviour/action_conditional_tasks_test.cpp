/*
 * Runs single behaviour tasks, each described as JSON and put in a tree of its own, and checks the
 * status of each tick together with its effect on the target, an ability or the scale. Tests about
 * touching place sprites with colliders and must let the physics settle before a tick can see the
 * contacts. Tests about poses move the clock by hand, because the task measures how long a pose
 * has lasted. The last group logs in a set of tasks in different states and asks one question per
 * tree.
 */
#include "base/reflect/type_info.h"
#include "base/system/clock.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/resource/resource.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "project/fight/sprite_interaction/sprite_decorate_interaction.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/player_control/player_control_manager.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/workshop.schema.h"
#include "support/rules/game_tasks.h"
#include "task_fixture.h"

namespace project::behaviour {
namespace {

using ActionConditionalTest = TaskTest;

TEST_F(ActionConditionalTest, FacingTheTargetByTheWayTheArtFaces) {
  struct Case {
    // JSON members that are spliced into the task's description as they stand.
    std::string_view directions;
    Vec3 target;
    Vec3 scale;
  };
  // An axis named in the task is set to 1 or -1, and an axis not named keeps its 2. For art facing
  // left, a target at x = -1 gives 1 and a target at x = 1 gives -1. With "None" the x axis also
  // counts as not named.
  const std::vector<Case> cases = {
      {R"("xDirection": "Left")", {-1, 0, 0}, {1, 2, 1}},
      {R"("xDirection": "Left")", {1, 0, 0}, {-1, 2, 1}},
      {R"("xDirection": "Left")", {0, 3, 0}, {-1, 2, 1}},  // straight above: -1
      {R"("xDirection": "Right")", {1, 0, 0}, {1, 2, 1}},
      {R"("xDirection": "Right")", {0, 3, 0}, {-1, 2, 1}},  // straight above: -1 either way
      {R"("yDirection": "Up")", {0, -1, 0}, {2, -1, 1}},
      {R"("xDirection": "Right", "yDirection": "Down")", {1, -1, 0}, {1, 1, 1}},
      {R"("xDirection": "None")", {-1, 0, 0}, {2, 2, 1}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.directions);
    const Ptr<SpriteFight> self = AddSprite<SpriteFight>("self");
    // A starting size of 2 tells an axis the task has set, which ends at 1 or -1, from one it has
    // left alone.
    self->GetTransform()->SetLocalScale({2, 2, 1});
    const Ptr<SpriteFight> target = AddSprite<SpriteFight>("target", each.target);
    const Ptr<display::BehaviourTree> tree =
        Run(self, Format(R"({{"$type": "SpriteFaceToTarget", {0}}})", each.directions));
    SetTarget(tree, target);
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_EQ(self->GetTransform()->LocalScale(), each.scale);
    // The next case adds sprites with the same names, so the tree and both sprites of this one go
    // first.
    DestroyNow(tree->Owner());
    DestroyNow(self->Owner());
    DestroyNow(target->Owner());
  }
}

TEST_F(ActionConditionalTest, TheHeldToolFiresItsAbilityAndWaitsForIt) {
  // Links tool 500 to ability 7, the id that the axe ability below is given.
  InstallTable<UtensilTable>(R"({"500": {"tid": 500, "ability": 7}})");
  const Ptr<SpritePlayer> player = AddSprite<SpritePlayer>("player");
  const Ptr<Ability> axe = AddAbility(player, 7, {"Fight.Effect.FightEffectForever"});
  // Id 0 is the fallback for empty hands, so the player needs an ability with that id even when it
  // holds no tool.
  const Ptr<Ability> bare = AddAbility(player, 0, {"Fight.Effect.FightEffectForever"});
  const Ptr<display::BehaviourTree> tree = Run(player, R"({"$type": "SpriteFireAbilityForWaitOverForUtensil"})");
  EXPECT_EQ(Tick(tree), TaskStatus::Running) << "holding nothing: the ability with id 0";
  EXPECT_TRUE(bare->FireState());
  // The effect lasts forever, so the ability has to be ended by hand before the task can report
  // success.
  bare->Over();
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  // The 500 matches the row in the utensil table. The task has finished, so the next tick starts
  // it afresh and picks ability 7 instead of 0.
  player->Resource = orvanta::Resource::New(1, 500, 1);
  EXPECT_EQ(Tick(tree), TaskStatus::Running) << "the tool's ability, looked up at the start";
  EXPECT_TRUE(axe->FireState());
}

/// A decoration that the player swings a hand at (ability 1); sitting with stretched legs would be 3.
class DecorationTest : public TaskTest {
 protected:
  // The base fixture has to be set up before sprites can be added. Both poses use an effect that
  // lasts forever, so a pose seen to end was ended by the task and did not run out.
  void SetUp() override {
    TaskTest::SetUp();
    player = AddSprite<SpritePlayer>("player");
    swing = AddAbility(player, 1, {"Fight.Effect.FightEffectForever"});
    stretch = AddAbility(player, 3, {"Fight.Effect.FightEffectForever"});
    bench = AddSprite("bench");
    bench->Owner()->AddComponent<SpriteDecorateInteractionHandSwing>();
  }

  Ptr<SpritePlayer> player;
  Ptr<Ability> swing, stretch;
  Ptr<SpriteAlive> bench;
};

TEST_F(DecorationTest, EachTickTogglesThePoseOnceItHasLastedLongEnough) {
  // The markInteraction member holds the name of a tree variable, which is declared in the last
  // argument. The task sets it to true while the pose is held and to false when it ends.
  const Ptr<display::BehaviourTree> tree = Run(player, R"({"$type": "PlayerDecorateInteraction",
    "handSwingAbilityId": 1, "sitDownStretchAbilityId": 3, "markInteraction": "interacting"})",
                                               R"({"interacting": {"$type": "TreeBool"}})");
  EXPECT_EQ(Tick(tree), TaskStatus::Failure) << "no decoration";
  SetTarget(tree, bench);
  // The timeline from here: the pose starts after 1000 ms, is still held 300 ms later and ends at
  // 600 ms. A tick at that same moment does not restart it, but one 500 ms later does. The tick
  // succeeds in all of these cases, so the ability's state is what shows whether anything was
  // toggled.
  base::Clock::AdvanceMilliseconds(1000);
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_TRUE(swing->FireState());
  EXPECT_TRUE(tree->GetVariable<display::TreeBool>("interacting")->Get());
  base::Clock::AdvanceMilliseconds(300);
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_TRUE(swing->FireState()) << "too soon to end";
  base::Clock::AdvanceMilliseconds(300);
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_FALSE(swing->FireState());
  EXPECT_FALSE(tree->GetVariable<display::TreeBool>("interacting")->Get());
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_FALSE(swing->FireState()) << "too soon to start again";
  base::Clock::AdvanceMilliseconds(500);
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_TRUE(swing->FireState());
  EXPECT_FALSE(stretch->FireState()) << "a hand swing takes the hand-swing pose";
}

// Moving on to another decoration ends the pose held on the last one before the next begins.
TEST_F(DecorationTest, TheDecorationsKindAndSeatChooseThePose) {
  const Ptr<Ability> drop = AddAbility(player, 4, {"Fight.Effect.FightEffectForever"});
  const Ptr<Ability> lie = AddAbility(player, 5, {"Fight.Effect.FightEffectForever"});
  // Builds a decoration to sit on, whose mode decides between the stretched pose and the upright
  // one.
  const auto seat = [&](std::string name, SpriteDecorateInteractionSitDown::Mode mode) {
    const Ptr<SpriteAlive> decoration = AddSprite(std::move(name));
    decoration->Owner()->AddComponent<SpriteDecorateInteractionSitDown>(
        [&](SpriteDecorateInteractionSitDown& each) { each.mode = mode; });
    return decoration;
  };
  const Ptr<SpriteAlive> bed = AddSprite("bed");
  bed->Owner()->AddComponent<SpriteDecorateInteractionLieDown>();
  // Each kind of pose has its own ability id here, so a wrong choice shows up as the wrong ability
  // firing.
  const Ptr<display::BehaviourTree> tree = Run(player, R"({"$type": "PlayerDecorateInteraction",
    "handSwingAbilityId": 1, "sitDownStretchAbilityId": 3, "sitDownDropAbilityId": 4, "lieDownAbilityId": 5})");

  // The order matters little to the choice but each row follows a pose held on the row before, so
  // every step after the first also tests the change from one decoration to the next.
  const struct {
    std::string_view decoration;
    Ptr<SpriteAlive> target;
    Ptr<Ability> pose;
  } cases[] = {
      {"a bench", bench, swing},
      {"a seat to stretch out on", seat("sofa", SpriteDecorateInteractionSitDown::Mode::Stretch), stretch},
      {"a seat to sit up on", seat("stool", SpriteDecorateInteractionSitDown::Mode::Drop), drop},
      {"a seat of no known mode", seat("crate", static_cast<SpriteDecorateInteractionSitDown::Mode>(7)), swing},
      {"a bed", bed, lie},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.decoration);
    SetTarget(tree, each.target);
    // Long enough for the last pose to end and the new one to begin within the single tick below.
    base::Clock::AdvanceMilliseconds(1000);
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    // Looks at all four poses, so a pose left over from the previous decoration fails the test as
    // well as a missing one.
    for (const Ptr<Ability>& pose : {swing, stretch, drop, lie}) {
      EXPECT_EQ(pose->FireState(), Same(pose, each.pose)) << "pose " << pose->id;
    }
  }
}

// Sets up sprites and ground boxes that overlap, for tasks that choose among what a sprite
// touches. Two touchers on the same line overlap while their centres are less than 2 apart, as
// each box reaches 1 to either side.
class TouchTest : public TaskTest {
 protected:
  /// A sprite whose interaction trigger is a 2 by 2 box round its place.
  template <class T = SpriteFight>
  Ptr<T> Toucher(std::string name, Vec3 position = {}, int64_t spriteId = 0) {
    const Ptr<SceneObject> object = SceneObject::Create(std::move(name));
    object->GetTransform()->SetPosition(position);
    // A kinematic body is not moved by forces or gravity, so the sprites stay where the test puts
    // them and the distances hold.
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    object->AddComponent<BoxCollider>()->SetSize({2, 2});
    const Ptr<T> sprite = object->AddComponent<T>([&](T& each) { each.spriteId = spriteId; });
    // Comes last, when the body, the collider and the sprite id are all in place.
    sprite->InteractionAttach2D();
    return sprite;
  }
  /// A solid box there, with that interaction tag.
  static Ptr<SceneObject> Ground(Vec3 position, int64_t tag) {
    // Ground has a collider but no body of its own; the contact comes about through the body of
    // the sprite that touches it.
    const Ptr<SceneObject> object = SceneObject::Create("ground");
    object->GetTransform()->SetPosition(position);
    object->AddComponent<BoxCollider>()->SetSize({1, 1});
    object->AddComponent<InteractionTag>()->interactionTagId = tag;
    return object;
  }
  // Contacts are not there as soon as objects are placed. Each round advances the frame and then
  // the physics by 0.02 seconds; call this after adding or destroying objects and before a tick
  // that depends on touching.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      Step();
      Physics::Step(0.02f);
    }
  }
};

TEST_F(TouchTest, AnInteractionTagIsFoundAmongTheTouchedColliders) {
  const Ptr<SpriteFight> sprite = Toucher("sprite");
  // This box spans 0 to 1 on the x axis, inside the sprite's -1 to 1. The one at 20 is far out of
  // reach.
  Ground({0.5f, 0, 0}, 77);
  Ground({20, 0, 0}, 78);
  Settle();
  const Ptr<display::BehaviourTree> near = Run(sprite, R"({"$type": "AssertInteractionTag", "interactionTagId": 77})");
  const Ptr<display::BehaviourTree> far = Run(sprite, R"({"$type": "AssertInteractionTag", "interactionTagId": 78})");
  EXPECT_EQ(Tick(near), TaskStatus::Success);
  EXPECT_EQ(Tick(far), TaskStatus::Failure);
  // Without a sprite the task keeps running; it does not fail.
  EXPECT_EQ(Tick(Run(nullptr, R"({"$type": "AssertInteractionTag", "interactionTagId": 77})")), TaskStatus::Running);
}

/// The objects of an engine tag are found at the first tick; one of them gone, the others still answer.
TEST_F(TouchTest, AnInteractionTagIsFoundByTheObjectsOfAnEngineTag) {
  const Ptr<SpriteFight> sprite = Toucher("sprite");
  // Makes an object that is no sprite but carries the engine tag, so the task has to find it by
  // that tag.
  const auto tagged = [](std::string name, Vec3 position) {
    const Ptr<SceneObject> object = SceneObject::Create(std::move(name));
    object->SetTag("Hero");
    object->GetTransform()->SetPosition(position);
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    object->AddComponent<BoxCollider>([](BoxCollider& box) { box.SetTrigger(true); });
    return object;
  };
  // It shares its centre with the ground box below, so the two overlap. The object at 20 touches
  // nothing, which shows that one touching object is enough.
  tagged("near", {0.5f, 0, 0});
  const Ptr<SceneObject> far = tagged("far", {20, 0, 0});
  Ground({0.5f, 0, 0}, 77);
  const Ptr<display::BehaviourTree> tree =
      Run(sprite, R"({"$type": "AssertInteractionTagForTag", "tag": "Hero", "interactionTagId": 77})");
  EXPECT_EQ(Tick(tree), TaskStatus::Failure) << "nothing touched yet";
  Settle();
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  // The tree has already collected its objects, so the next tick meets one that no longer exists
  // and has to get past it.
  DestroyNow(far);
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  const FieldInfo* tag = TypeRegistry::Find("Project.Behaviour.AssertInteractionTagForTag")->FindField("tag");
  EXPECT_TRUE(tag->annotations.Find<TagFieldAttribute>()) << "the editor offers the engine's tags";
}

TEST_F(TouchTest, TheNearestTouchedSpriteOfAKindBecomesTheTargetOrAKeptOneStays) {
  // A sprite's type comes from the table row with its sprite id: id 7 gives type 3, the type asked
  // for below.
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 3}})");
  const Ptr<SpriteFight> sprite = Toucher("sprite");
  const Ptr<SpriteFight> farther = Toucher("farther", {1.5f, 0, 0}, 7);
  const Ptr<SpriteFight> nearer = Toucher("nearer", {-1, 0, 0}, 7);
  // At 0.5 this is the closest of the three, but its id 0 has no row, so it must not be chosen.
  Toucher("other", {0.5f, 0, 0}, 0);
  Settle();
  const Ptr<display::BehaviourTree> any = Run(sprite, R"({"$type": "AssertSpriteTargetTypeNearest", "spriteType": 3})");
  EXPECT_EQ(Tick(any), TaskStatus::Success);
  // Distance 1 beats distance 1.5; the side on which a sprite stands does not count.
  EXPECT_TRUE(Same(TargetOf(any), nearer));
  const Ptr<display::BehaviourTree> keeping =
      Run(sprite, R"({"$type": "AssertSpriteTargetTypeNearest", "spriteType": 3, "workMode": "DontChangeTarget"})");
  SetTarget(keeping, farther);
  EXPECT_EQ(Tick(keeping), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(keeping), farther)) << "still touched, so it stays";
  // The sprite at distance 1 drops out, which leaves the one at 1.5.
  nearer->SetActive(false);
  EXPECT_EQ(Tick(any), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(any), farther)) << "the inactive one is passed over";
}

// A kept target of another kind gives way to the nearest of the kind; an inactive one is chosen only when allowed.
TEST_F(TouchTest, AKeptTargetOfAnotherKindGoesAndAnInactiveOneIsTakenWhenAllowed) {
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 3}, "8": {"tid": 8, "type": 4}})");
  const Ptr<SpriteFight> sprite = Toucher("sprite");
  Toucher("farther", {1.5f, 0, 0}, 7);
  const Ptr<SpriteFight> nearer = Toucher("nearer", {-1, 0, 0}, 7);
  const Ptr<SpriteFight> other = Toucher("other", {0.5f, 0, 0}, 8);
  Settle();
  const Ptr<display::BehaviourTree> keeping =
      Run(sprite, R"({"$type": "AssertSpriteTargetTypeNearest", "spriteType": 3, "workMode": "DontChangeTarget"})");
  // The kept sprite is closer, at 0.5 against 1, so its type is the one reason for it to lose its
  // place.
  SetTarget(keeping, other);
  EXPECT_EQ(Tick(keeping), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(keeping), nearer)) << "touched, but of another type";

  // There is no new physics step after this, so the inactive sprite's contact is the one made
  // earlier. With inactive sprites allowed, distance 1 wins over 1.5 again.
  nearer->SetActive(false);
  const Ptr<display::BehaviourTree> allowing =
      Run(sprite, R"({"$type": "AssertSpriteTargetTypeNearest", "spriteType": 3, "allowInactive": true})");
  EXPECT_EQ(Tick(allowing), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(allowing), nearer));
}

// A kept target stays while its chooser holds still: the player by its controls, any other sprite by its place.
TEST_F(TouchTest, AKeptTargetGoesOnceTheChooserHasMoved) {
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 3}})");
  const Ptr<SpritePlayer> player = Toucher<SpritePlayer>("player");
  // Standing 0.2 higher changes the distances to about 1.02 and 1.51, so the same sprite is
  // nearest for the walker as for the player. Both choosers have sprite id 0 and so cannot be
  // chosen as type 3.
  const Ptr<SpriteFight> walker = Toucher("walker", {0, 0.2f, 0});
  const Ptr<SpriteFight> farther = Toucher("farther", {1.5f, 0, 0}, 7);
  const Ptr<SpriteFight> nearer = Toucher("nearer", {-1, 0, 0}, 7);
  Settle();
  constexpr std::string_view kStill =
      R"({"$type": "AssertSpriteTargetTypeNearest", "spriteType": 3, "workMode": "DontChangeTargetInDontMove"})";
  for (const Ptr<SpriteFight> chooser : {Ptr<SpriteFight>(player), walker}) {
    SCOPED_TRACE(chooser->Owner()->Name());
    const Ptr<display::BehaviourTree> tree = Run(chooser, kStill);
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_TRUE(Same(TargetOf(tree), nearer));
    // Puts the farther sprite in by hand. If the task chose again on the next tick, the nearer one
    // would come back, so finding the farther one proves that it was kept.
    SetTarget(tree, farther);
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_TRUE(Same(TargetOf(tree), farther)) << "held still, so it stays";
    if (Same(chooser, player)) {
      // The player's position stays the same here; a higher control frame count alone makes it
      // count as moved.
      PlayerControlManager::Instance()->SetRealControlFrameCount(
          PlayerControlManager::Instance()->RealControlFrameCount() + 1);
    } else {
      // A shift of 0.05 is enough to count as movement, and it leaves the nearer sprite nearest.
      chooser->Owner()->GetTransform()->SetPosition({0, 0.25f, 0});
    }
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_TRUE(Same(TargetOf(tree), nearer)) << "moved, so the nearest is chosen again";
  }
}

// The enumerations are known by the classes they belong to, as a scene's editor names them.
TEST(ConditionalTaskTypes, TheModesAreNamedWithinTheirTasks) {
  // Looks each enumeration up by its class name and its own name joined with a dot; a change to
  // either name breaks the lookup.
  for (const char* name :
       {"Project.Behaviour.AssertSpriteTargetTypeNearest.WorkMode", "Project.Behaviour.AssertTaskState.TaskState"}) {
    EXPECT_TRUE(TypeRegistry::Find(name)) << name;
  }
}

TEST_F(TouchTest, TheNearestTouchedGatheringIsTakenOnlyWhenItIsOfTheTasksMode) {
  const Ptr<SpriteFight> sprite = Toucher("sprite");
  const Ptr<SpriteFight> nearer = Toucher("nearer", {-0.5f, 0, 0});
  nearer->Owner()->AddComponent<SpriteUnarmedOutput>(
      [](SpriteUnarmedOutput& made) { made.mode = SpriteUnarmedOutput::Mode::Low; });
  const Ptr<SpriteFight> farther = Toucher("farther", {1.5f, 0, 0});
  farther->Owner()->AddComponent<SpriteUnarmedOutput>(
      [](SpriteUnarmedOutput& made) { made.mode = SpriteUnarmedOutput::Mode::High; });
  // The closest sprite of all, at 0.2, yields nothing by hand and so is left out before distances
  // are compared.
  Toucher("plain", {0.2f, 0, 0});
  Settle();
  const Ptr<display::BehaviourTree> low = Run(sprite, R"({"$type": "SpriteSelectTargetByUnarmed", "mode": "Low"})");
  EXPECT_EQ(Tick(low), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(low), nearer));
  // The nearest gathering is found first and its mode compared afterwards. The low one at 0.5 is
  // nearest, so asking for high fails although a high one is touched at 1.5, and the target set
  // beforehand is cleared.
  const Ptr<display::BehaviourTree> high = Run(sprite, R"({"$type": "SpriteSelectTargetByUnarmed", "mode": "High"})");
  SetTarget(high, farther);
  EXPECT_EQ(Tick(high), TaskStatus::Failure) << "the nearest is of another mode";
  EXPECT_FALSE(TargetOf(high));

  // At x = 30 it is beyond the reach of the others, whose boxes end at 2.5.
  const Ptr<SpriteFight> alone = Toucher("alone", {30, 0, 0});
  Settle();
  const Ptr<display::BehaviourTree> middle =
      Run(alone, R"({"$type": "SpriteSelectTargetByUnarmed", "mode": "Middle"})");
  EXPECT_EQ(Tick(middle), TaskStatus::Failure) << "nothing touched";
  const Ptr<display::BehaviourTree> bare = Run(nullptr, R"({"$type": "SpriteSelectTargetByUnarmed"})");
  SetTarget(bare, farther);
  EXPECT_EQ(Tick(bare), TaskStatus::Failure);
  EXPECT_FALSE(TargetOf(bare)) << "without a trigger the kept target goes too";
}

TEST_F(TouchTest, TheNearestTouchedResourceBecomesTheTarget) {
  const Ptr<SpriteFight> sprite = Toucher("sprite");
  const Ptr<SpriteResource> resource = Toucher<SpriteResource>("drop", {1, 0, 0});
  // Closer than the resource, at 0.5 against 1, but of another class, so it is passed over.
  Toucher("nearer", {0.5f, 0, 0});
  Settle();
  const Ptr<display::BehaviourTree> tree = Run(sprite, R"({"$type": "AssertSpriteTargetTypeIsResourceNearest"})");
  EXPECT_EQ(Tick(tree), TaskStatus::Success);
  EXPECT_TRUE(Same(TargetOf(tree), resource));
  DestroyNow(resource->Owner());
  // Lets the physics drop the contact with the destroyed resource. The plain sprite is still
  // touched, and it does not count.
  Settle();
  EXPECT_EQ(Tick(tree), TaskStatus::Failure);
}

/// Task 7 is under way, 8 has reached its counters, 9 is over, 10 has failed and 11 has its input handed in; 6 is none
/// of the player's.
class TaskStateTest : public TaskTest {
 protected:
  // The content and the task rules are installed before the managers start, and the player's tasks
  // are logged in last. Task 6 is in the table but not in the login, which makes it known to the
  // game without being the player's.
  void StartSingletons() override {
    rules::InstallGameContent(std::string(rules::kTaskContent) +
                              "table TaskTable  type=TaskTypeCode.MAIN\n  6\n  7\n  8\n  9\n  10\n  11\n");
    rules::InstallGameTasks();
    Start<TransactionManager, ResourceManager, TaskCounterManager, TaskManager, PlayerControlManager>();
    OnWorker([] {
      rules::LogInTasks({MakeTask(7), MakeTask(8, orvanta::TaskState::Complete), MakeTask(9, orvanta::TaskState::Over),
                         MakeTask(10, orvanta::TaskState::Failure), MakeTask(11, orvanta::TaskState::CompleteInput)});
    });
  }
  // Builds a new tree for each question, so no answer depends on an earlier one. The taskId member
  // holds the name of the tree variable "task", and the id itself is that variable's value. Braces
  // are doubled because Format would take single ones as placeholders.
  TaskStatus Ask(Tid task, std::string_view state) {
    return Tick(Run(nullptr, Format(R"({{"$type": "AssertTaskState", "taskId": "task", "taskState": "{0}"}})", state),
                    Format(R"({{"task": {{"$type": "SharedLong", "value": {0}}}}})", task)));
  }
};

TEST_F(TaskStateTest, EachStateAsksTheTaskManagersQuestion) {
  struct Case {
    Tid task;
    const char* state;
    TaskStatus result;
  };
  // Handing in the input makes a state of its own: task 11 passes CompleteInput and
  // CompleteInputOrOver but fails the questions ending in NoInput, while task 8 does the reverse.
  // Task 9 is over and passes both CompleteOrOver and CompleteOrOverNoInput. Task 6, which the
  // player does not have, fails even the broad RunningOrComplete.
  const Case cases[] = {
      {7, "Running", TaskStatus::Success},
      {8, "Running", TaskStatus::Failure},
      {8, "Complete", TaskStatus::Success},
      {9, "Over", TaskStatus::Success},
      {7, "CompleteOrOver", TaskStatus::Failure},
      {9, "CompleteOrOver", TaskStatus::Success},
      {7, "RunningOrComplete", TaskStatus::Success},
      {6, "RunningOrComplete", TaskStatus::Failure},
      {8, "CompleteAndInputEnough", TaskStatus::Success},
      {7, "CompleteAndInputEnough", TaskStatus::Failure},
      {10, "Failure", TaskStatus::Success},
      {9, "Failure", TaskStatus::Failure},
      {11, "CompleteInput", TaskStatus::Success},
      {8, "CompleteInput", TaskStatus::Failure},
      {8, "CompleteNoInput", TaskStatus::Success},
      {11, "CompleteNoInput", TaskStatus::Failure},
      {8, "RunningOrCompleteNoInput", TaskStatus::Success},
      {11, "RunningOrCompleteNoInput", TaskStatus::Failure},
      {9, "CompleteOrOverNoInput", TaskStatus::Success},
      {11, "CompleteOrOverNoInput", TaskStatus::Failure},
      {11, "CompleteInputOrOver", TaskStatus::Success},
      {8, "CompleteInputOrOver", TaskStatus::Failure},
  };
  for (const Case& each : cases) EXPECT_EQ(Ask(each.task, each.state), each.result) << each.task << " " << each.state;
}

}  // namespace
}  // namespace project::behaviour

/*
 * Plays out arrow shots and thrown bombs in a small scene, and checks what they do to sprites,
 * what they report to the server and when the item they used is released. The fixture starts a
 * client against a scripted server, installs small fight tables and makes one player. A finished
 * shot or blast sends a SceneSubDurability request, which a test reads with NextRequest and
 * answers through the server; Drain then lets the client handle the answer. PreSub is the thread
 * through many of the tests: it starts at 1 and has to come back to 0 however the shot ends.
 */
#include "project/fight/fight_arrow.h"
#include "project/common.h"

#include "display/animation/animator.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "display/render/components/camera.h"
#include "engine/scene/scene.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/fight/fight_bomb.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/table/fight.schema.h"
#include "rules/table/sprites.schema.h"
#include "support/engine/temp_content.h"
#include "support/rules/fight_attribute_types.h"
#include "support/rules/scripted_server.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Code = FightAttributeTypeCode;
constexpr Uid kBow = 40;

/// A player whose arrows fly 5 units, and a bow with one point pre-deducted for the shot.
class FightArrowTest : public GameClientTest {
 protected:
  void SetUp() override {
    StartClient({&TypeOf<TransactionManager>(), &TypeOf<FightPersistenceDataManager>()});
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "1005010": {"tid": 1005010, "base_value": 100, "calc": 1},
      "3001009": {"tid": 3001009, "base_value": 1, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
    // Sprite 7 refers to this row through its attribute value of 40. The row number happens to
    // equal kBow, but kBow is the uid of an item and has nothing to do with this table.
    InstallTable<FightAttributeTable>(R"({"40": {"tid": 40, "attributes": [1001001, 1005010], "values": [500, 500]}})");
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40}})");
    // The persistence manager brings its own frame driver.
    if (!FightUpdater::Instance()) SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>();
    SceneManager::SetCurrentScene(Scene::Active()->Handle());
    const Ptr<SceneObject> object = SceneObject::Create("Player");
    object->AddComponent<BoxCollider>();
    player = object->AddComponent<SpritePlayer>([](SpritePlayer& made) {
      made.spriteId = 7;
      made.waitRevertPosition = false;
    });
    // Time for the player to come up before a test uses it. The rocks need the same: tests step
    // 0.1 seconds before they touch a rock's Fight().
    StepSeconds(0.1);
    // The one point that the tests start with. A shot made by Shoot does not add it; it only has
    // to release it.
    FightPersistenceDataManager::Instance()->PreSub(kBow);
  }
  void TearDown() override {
    // The current scene is set through a static call, so it is cleared here to keep this test's
    // scene handle from reaching the next test.
    SceneManager::SetCurrentScene(0);
    GameClientTest::TearDown();
  }
  /// A trigger arrow passes through what it touches and hears of it.
  Ptr<FightArrow> Shoot(bool trigger = false) {
    const Ptr<SceneObject> object = SceneObject::Create("Arrow");
    // Inactive while it is put together, so that the arrow does not start before its trigger,
    // animator, sprite types and aim are set. SetActive(true) then starts the finished object.
    object->SetActive(false);
    object->AddComponent<display::PhysicsBody>()->SetType(BodyType::Kinematic);
    object->AddComponent<CircleCollider>()->SetTrigger(trigger);
    const Ptr<fight_scene::component::TriggerAttach2D> attach =
        object->AddComponent<fight_scene::component::TriggerAttach2D>();
    const Ptr<display::Animator> fade = object->AddComponent<display::Animator>();
    const Ptr<FightArrow> arrow = object->AddComponent<FightArrow>([&](FightArrow& made) {
      made.attach = attach;
      made.animator = fade;
      // The arrow looks for sprites of type 6, so a test that wants a hit installs a sprite table
      // that gives sprite 7 that type.
      made.spriteTypes = {6};
      // The aim is a velocity: at 10 units a second, a frame of 0.02 seconds moves the arrow 0.2
      // units.
      made.Aim(Resource::New(kBow, 9, 1), {10, 0});
    });
    object->SetActive(true);
    return arrow;
  }
  static int64_t PreSub() { return FightPersistenceDataManager::Instance()->GetPreSub(kBow); }
  /// A rock: sprite 7, of the type that the test's sprite table gives it.
  static Ptr<SpriteFight> Rock(std::string name, Vec3 at, int64_t uid) {
    const Ptr<SceneObject> rock = SceneObject::Create(std::move(name));
    rock->GetTransform()->SetPosition(at);
    rock->AddComponent<BoxCollider>();
    return rock->AddComponent<SpriteFight>([uid](SpriteFight& made) {
      made.spriteId = 7;
      made.uidInScene = uid;
    });
  }
  /// A bomb's blast that harms sprites of `spriteType`.
  static Ptr<SceneObject> Blast(Vec3 at, int64_t spriteType) {
    const Ptr<SceneObject> blast = SceneObject::Create("Blast");
    // Assembled while inactive, like the arrow, so that the sprite types are in place before the
    // blast meets anything.
    blast->SetActive(false);
    blast->GetTransform()->SetPosition(at);
    blast->AddComponent<display::PhysicsBody>()->SetType(BodyType::Kinematic);
    blast->AddComponent<CircleCollider>()->SetTrigger(true);
    blast->AddComponent<fight_scene::component::TriggerAttach2D>();
    // The component is made by its registered name and its field is written through a raw address.
    // The cast must name the field's exact type, because a cast from void* is not checked.
    blast->AddComponent(*TypeRegistry::Find("Project.Fight.FightHarmForBomb"), [spriteType](Component& made) {
      *static_cast<std::vector<int64_t>*>(made.GetTypeInfo().FindField("spriteTypes")->In(made)) = {spriteType};
    });
    blast->SetActive(true);
    return blast;
  }
  /// Frames of physics and play together.
  static void Run(int frames, float seconds = 0.02f) {
    // Physics goes first, so a frame of play sees the positions and contacts of its own step.
    // Run(20) at the default step covers 0.4 seconds.
    for (int frame = 0; frame < frames; ++frame) {
      Physics::Step(seconds);
      StepFrames(1, seconds);
    }
  }

  engine::TempContent content;
  Ptr<SpritePlayer> player;
};

TEST_F(FightArrowTest, AnArrowFliesItsRangeReportsAndReleasesTheBow) {
  const Weak<FightArrow> arrow = Shoot();
  Run(20);
  ASSERT_TRUE(arrow) << "4 units flown of 5";
  // At 0.2 units a frame the 5 units are flown after 25 frames, 20 of which are done, so 20 more
  // leave ample room. The loop stops as soon as the arrow is gone.
  for (int frame = 0; frame < 20 && arrow; ++frame) {
    Physics::Step(0.02f);
    StepFrames(1, 0.02);
  }
  EXPECT_FALSE(arrow) << "gone once its range was flown";
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurability.id);
  const auto report = ParseMessage<pb::net_scene_sub_durability>(sent.data());
  EXPECT_EQ(report.resource_uid(), kBow);
  EXPECT_EQ(report.value(), 1);
  EXPECT_EQ(report.sprites_size(), 0);
  // Neither the end of the flight nor the sending of the report releases the point; it is held
  // until the server has answered.
  EXPECT_EQ(PreSub(), 1) << "until the answer";
  pb::net_scene_sub_durability_back back;
  // An ordinary answer that says no, unlike the refusal in the next test, which arrives as an
  // exception and is logged.
  back.set_state(false);
  server.Reply(sent, back);
  Drain();
  EXPECT_EQ(PreSub(), 0) << "a refused report releases it too";
}

TEST_F(FightArrowTest, ARefusedReportIsShownAndReleasesTheBow) {
  const Weak<FightArrow> arrow = Shoot();
  for (int frame = 0; frame < 40 && arrow; ++frame) {
    Physics::Step(0.02f);
    StepFrames(1, 0.02);
  }
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurability.id);
  // Refuse fails the request itself, so no answer message reaches the client. The point must be
  // released on this path too, or the bow would stay one point short.
  server.Refuse(sent, "worn out");
  Drain();
  EXPECT_EQ(PreSub(), 0);
  // The general failure handling: a text that is no failure of the tables is logged, and shown as a server error.
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("Receive exception: worn out"));
}

TEST_F(FightArrowTest, AnArrowRemovedInFlightReleasesTheBow) {
  const Ptr<FightArrow> arrow = Shoot();
  // One frame is 0.2 units of flight, far from the 5 at which the arrow would end by itself.
  Run(1);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(PreSub(), 1);
  DestroyNow(arrow->Owner());
  // Checked straight after the removal, with no answer from a server in between: an arrow
  // destroyed in flight lets go of the point itself.
  EXPECT_EQ(PreSub(), 0);
}

/// A sprite in the arrow's way: it is stunned as the arrow enters it, and reported as the arrow leaves it, where it
/// stood and with the harm it took; the arrow ends there.
TEST_F(FightArrowTest, AnArrowStunsTheSpriteItPassesAndReportsItsHit) {
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 6}})");
  // Two units along the arrow's path and so well within its range of 5. The uid 13 is what the
  // report must name.
  const Ptr<SpriteFight> target = Rock("Rock", {2, 0, 0}, 13);
  StepSeconds(0.1);
  ASSERT_TRUE(target->Fight());
  // A probability of 1 takes chance out of the test, so the stiffness checked below has to be
  // there.
  target->Fight()->Attr().AttributeMap->SetItem(Code::STIFFNESS_PROBABILITY, int64_t{1});
  const Weak<FightArrow> arrow = Shoot(true);
  for (int frame = 0; frame < 40 && arrow; ++frame) {
    Physics::Step(0.02f);
    StepFrames(1, 0.02);
  }
  EXPECT_FALSE(arrow);
  const Ref<Int64> stiffness = target->Fight()->Attr().AttributeMap->GetItem(Code::STIFFNESS);
  ASSERT_TRUE(stiffness);
  EXPECT_EQ(stiffness->Value(), 1) << "a sure stun";
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurability.id);
  const auto report = ParseMessage<pb::net_scene_sub_durability>(sent.data());
  ASSERT_EQ(report.sprites_size(), 1);
  EXPECT_EQ(report.sprites(0).sprite_id(), 13);
  EXPECT_EQ(report.sprites(0).position().x(), 2);
  const Ref<Int64> harm = target->Fight()->Attr().AttributeMap->GetItem(Code::HARM);
  ASSERT_TRUE(harm);
  EXPECT_GT(harm->Value(), 0);
  EXPECT_EQ(report.sprites(0).harm(), harm->Value()) << "the harm it took";
  pb::net_scene_sub_durability_back back;
  back.set_state(true);
  back.set_value(100);
  // Only the id is filled in. A protobuf number that is not set reads as 0, which is how this
  // answer says that the sprite is dead.
  back.add_sprites()->set_sprite_id(13);  // no hit points left
  server.Reply(sent, back);
  Drain();
  EXPECT_FALSE(target->Active()) << "the server's word on its death";
}

/// The range is flown at its last unit, and the report names the arrow's own scene, whichever scene was marked first.
TEST_F(FightArrowTest, AnArrowEndsAtItsRangeAndReportsForItsOwnScene) {
  constexpr int64_t kCave = 1001200201;
  const Ptr<Scene> here = Scene::Active();
  // This marker is made first and carries another id, so a report that took the first marker it
  // found would name 1001200999 instead of kCave.
  const Ref<SceneObject> elsewhere = SceneObject::CreateDormant("Elsewhere");
  elsewhere->MoveToScene(Scene::Create("elsewhere"));
  elsewhere->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 1001200999; });
  // Makes sure that the marker and the arrow created next belong to this scene and not to the new
  // one.
  Scene::SetActive(here);
  SceneObject::Create("Marker")->AddComponent<SceneTid>([&](SceneTid& made) { made.sceneTid = kCave; });
  const Weak<FightArrow> arrow = Shoot();
  // The arrow is placed at its limit instead of being flown there, and physics is not stepped, so
  // it stands at exactly 5. A range check that waited for more than 5 would leave it alive.
  arrow->GetTransform()->SetPosition({5, 0, 0});
  StepFrames(2, 0.02);
  ASSERT_FALSE(arrow) << "at exactly 5 units";
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurability.id);
  EXPECT_EQ(ParseMessage<pb::net_scene_sub_durability>(sent.data()).scene_id(), kCave);
}

/// The player leaves while its arrow and its blast are in a sprite: both end without it, and report no hit for it.
TEST_F(FightArrowTest, AShotWhoseShooterIsGoneEndsQuietly) {
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 6}})");
  const Ptr<SpriteFight> rock = Rock("Rock", {0.5f, 0, 0}, 13);
  StepSeconds(0.1);
  const Weak<FightArrow> arrow = Shoot(true);
  const Ptr<SceneObject> blast = Blast({0.5f, 0, 0}, 6);
  // A single short step moves the arrow just 0.1 units, enough to meet the rock without passing
  // through it.
  Run(1, 0.01f);
  ASSERT_TRUE(arrow) << "in the rock";
  DestroyNow(player->Owner());
  // The blast does not move, so the rock is taken away from it instead. The contact then ends
  // after the shooter has gone, which is the case under test.
  rock->GetTransform()->SetPosition({10, 0, 0});  // out of the blast
  Run(5);
  DestroyNow(blast);
  EXPECT_FALSE(arrow);
}

/// An arrow slowed by a fifth has met an obstacle: it ends there.
TEST_F(FightArrowTest, AnArrowSlowedByAFifthEnds) {
  const Weak<FightArrow> arrow = Shoot();
  StepFrames(1, 0.02);
  ASSERT_TRUE(arrow);
  // From 10 to 8 is exactly a fifth less, so the limit itself already counts as an obstacle. The
  // arrow outlived a frame at full speed just before, so its end comes from the slowing.
  arrow->Owner()->FindComponent<display::PhysicsBody>()->SetVelocity({8, 0});
  StepFrames(2, 0.02);
  EXPECT_FALSE(arrow);
}

/// A blast's holder goes once the blast's animation has played through, not while it plays.
TEST_F(FightArrowTest, ABlastIsRemovedOnceItsAnimationHasPlayedThrough) {
  // One state with a clip of half a second: at 0.3 seconds it is still playing, and at 0.7 it is
  // over.
  content.Write("blow.controller", R"({"layers": {"Base": {"states": {"Blow": {"clip": {"length": 0.5}}}}}})");
  const Ptr<SceneObject> holder = SceneObject::Create("Holder");
  // The blast sits on Root and is told of Root, but the object watched below is its parent.
  // Removing Root alone would leave an empty holder behind.
  const Ptr<SceneObject> root = SceneObject::Create("Root", holder);
  const Ptr<display::Animator> animator = root->AddComponent<display::Animator>();
  animator->SetController(engine::Assets::Require<display::AnimatorController>("blow"));
  root->AddComponent(*TypeRegistry::Find("Project.Fight.FightHarmForBomb"), [&](Component& made) {
    *static_cast<Weak<SceneObject>*>(made.GetTypeInfo().FindField("root")->In(made)) = root;
    *static_cast<Weak<display::Animator>*>(made.GetTypeInfo().FindField("animator")->In(made)) = animator;
  });
  const Weak<SceneObject> held = holder;
  StepSeconds(0.3);
  EXPECT_TRUE(held) << "the blast still plays";
  StepSeconds(0.4);
  EXPECT_FALSE(held);
}

/// A bomb waits its time, then makes way for its blast, whose removal reports the throw.
TEST_F(FightArrowTest, ABombBlastsAfterItsTimeAndItsBlastReports) {
  content.Write("blast.template", R"({"components": {"CircleCollider": {}, "TriggerAttach2D": {},
    "FightHarmForBomb": {"spriteTypes": [6]}}})");
  constexpr int64_t kCave = 1001200201;
  SceneObject::Create("Marker")->AddComponent<SceneTid>([&](SceneTid& made) { made.sceneTid = kCave; });
  // The thrown item has the uid kBow, so the point deducted in SetUp is the one that this throw
  // has to release.
  player->Resource = Resource::New(kBow, 9, 1);
  const Ptr<SceneObject> bomb = SceneObject::Create("Bomb");
  bomb->GetTransform()->SetPosition({3, 1, 0});
  bomb->AddComponent(*TypeRegistry::Find("Project.Fight.FightBombLoadTemplate"), [](Component& made) {
    // The asset field is filled from a name through its type's own Unbox, while time is a plain
    // uint32_t that can be written in place.
    made.GetTypeInfo().FindField("asset")->Type().Unbox(made.GetTypeInfo().FindField("asset")->In(made),
                                                        Any(std::string("blast")));
    *static_cast<uint32_t*>(made.GetTypeInfo().FindField("time")->In(made)) = 1500;
  });
  const Weak<SceneObject> waiting = bomb;
  StepSeconds(1.4);
  EXPECT_TRUE(waiting) << "still waiting";
  StepSeconds(0.3);
  Settle();
  EXPECT_FALSE(waiting) << "replaced by its blast";
  // The blast was made by the bomb, so the test has no handle to it and finds it in the scene by
  // its interface.
  const Ptr<IFightHarmForBomb> harm = Scene::Find<IFightHarmForBomb>();
  ASSERT_TRUE(harm);
  EXPECT_TRUE(Same(harm->Resource(), player->Resource)) << "the blast is handed the thrown item";
  const Ptr<Component> blast = As<Component>(harm);
  EXPECT_EQ(blast->GetTransform()->Position(), (Vec3{3, 1, 0}));
  // The change from bomb to blast does not release the item. The point passes to the blast and is
  // held until its report is answered.
  EXPECT_EQ(PreSub(), 1);
  DestroyNow(blast->Owner());
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurability.id);
  const auto report = ParseMessage<pb::net_scene_sub_durability>(sent.data());
  EXPECT_EQ(report.resource_uid(), kBow);
  EXPECT_EQ(report.scene_id(), kCave) << "a blast that hit nothing reports for the scene it stands in";
  server.Refuse(sent, "worn out");
  Drain();
  EXPECT_EQ(PreSub(), 0);
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("Receive exception: worn out")) << "the general failure handling";
}

/// The player leaves while the blast flares: the cave's marker may go before the blast does, and the hits that the
/// blast landed are still reported for the scene they landed in, so that the server takes them with the bomb's wear.
TEST_F(FightArrowTest, ABlastReportsItsHitsForTheSceneTheyLandedInThoughItsMarkerIsGone) {
  constexpr int64_t kCave = 1001200201;
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 5}})");
  const Ptr<SceneObject> marker = SceneObject::Create("Marker");
  marker->AddComponent<SceneTid>([&](SceneTid& made) { made.sceneTid = kCave; });
  Rock("Rock", {3, 1, 0}, 13);
  player->Resource = Resource::New(kBow, 9, 1);
  const Ptr<SceneObject> blast = Blast({3, 1, 0}, 5);
  Run(5);
  // The marker goes first on purpose. The report is sent when the blast is destroyed, and by then
  // there is no marker to ask, so the scene has to be known from the time of the hit.
  DestroyNow(marker);
  DestroyNow(blast);
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurability.id);
  const auto report = ParseMessage<pb::net_scene_sub_durability>(sent.data());
  EXPECT_EQ(report.scene_id(), kCave);
  ASSERT_EQ(report.sprites_size(), 1);
  EXPECT_EQ(report.sprites(0).sprite_id(), 13);
}

/// A sprite that leaves without the blast hearing its exit is let go by the blast's own frame: the blast records its
/// harm before the thrower's attack ends, so what the thrower does at its end is not the harm reported.
TEST_F(FightArrowTest, ABlastRecordsAVanishedContactBeforeTheThrowerEndsIt) {
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 6}})");
  const Ptr<SpriteFight> target = Rock("Rock", {0.5f, 0, 0}, 13);
  StepSeconds(0.1);
  const Ptr<SceneObject> blast = Blast({}, 6);
  Run(1, 0.01f);
  const Ref<Int64> harm = target->Fight()->Attr().AttributeMap->GetItem(Code::HARM);
  ASSERT_TRUE(harm);
  // Kept as a plain number, because the attribute itself is overwritten with 999 further down.
  const int64_t taken = harm->Value();
  ASSERT_GT(taken, 0) << "hit at entry";
  // Makes the order visible: if the blast read the harm after the thrower's attack had ended, it
  // would report 999 instead of the value taken at entry.
  player->Fight()->DoInAttackEndOver([&] { target->Fight()->Attr().AttributeMap->SetItem(Code::HARM, int64_t{999}); });
  // With the exit listeners cleared and the collider destroyed, no exit reaches the blast, so it
  // has to notice the lost contact in its own frame.
  blast->FindComponent<fight_scene::component::TriggerAttach2D>()->OnTriggerExit.Clear();
  DestroyNow(target->Owner()->FindComponent<BoxCollider>());
  Run(3);
  // Proves that the callback ran. Without it the last check could pass merely because the attack
  // had never ended.
  ASSERT_EQ(target->Fight()->Attr().AttributeMap->GetItem(Code::HARM)->Value(), 999) << "the thrower's attack ended";
  DestroyNow(blast);
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurability.id);
  const auto report = ParseMessage<pb::net_scene_sub_durability>(sent.data());
  ASSERT_EQ(report.sprites_size(), 1);
  EXPECT_EQ(report.sprites(0).harm(), taken);
}

/// A blast stuns only the sprites it can harm: one already knocked out is passed over.
TEST_F(FightArrowTest, ABlastStunsOnlyTheSpritesItCanHarm) {
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 5}})");
  std::vector<Ptr<SpriteFight>> rocks;
  for (int i = 0; i < 2; ++i) {
    // Both rocks stand in the same place inside the blast and get the uids 13 and 14, so position
    // cannot explain a difference between them.
    rocks.push_back(Rock(Format("Rock{0}", i), {3, 1, 0}, 13 + i));
  }
  StepSeconds(0.1);
  for (const Ptr<SpriteFight>& rock : rocks)
    rock->Fight()->Attr().AttributeMap->SetItem(Code::STIFFNESS_PROBABILITY, int64_t{1});
  // Both rocks would be stunned for certain, so having no hit points is the one thing that can
  // spare the second.
  rocks[1]->Fight()->Attr().AttributeMap->GetItem(Code::HP)->SetValue(0);
  player->Resource = Resource::New(kBow, 9, 1);
  const Ptr<SceneObject> blast = Blast({3, 1, 0}, 5);
  Run(5);
  const auto stiffness = [](const Ptr<SpriteFight>& rock) {
    return ValueOf(rock->Fight()->Attr().AttributeMap->GetItem(Code::STIFFNESS));
  };
  EXPECT_EQ(stiffness(rocks[0]), 1) << "a sure stun";
  // Tests that the item is absent, not that it is 0: a sprite that was passed over never gets a
  // stiffness entry.
  EXPECT_FALSE(rocks[1]->Fight()->Attr().AttributeMap->GetItem(Code::STIFFNESS)) << "knocked out already";
  DestroyNow(blast);
}

TEST_F(FightArrowTest, ABlastWhoseThrowerIsGoneLeavesWhatComesIntoItAlone) {
  InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 5}})");
  // Starts at x = 10, clear of the blast at x = 3, so that it can enter after the thrower has
  // gone.
  const Ptr<SpriteFight> rock = Rock("Rock", {10, 0, 0}, 13);
  StepSeconds(0.1);
  // With a certain stun, a rock left without stiffness was spared because the thrower is gone and
  // not by luck.
  rock->Fight()->Attr().AttributeMap->SetItem(Code::STIFFNESS_PROBABILITY, int64_t{1});
  const Ptr<SceneObject> blast = Blast({3, 1, 0}, 5);
  // One frame with the thrower still present, so the blast is already running when the player is
  // destroyed.
  Run(1);
  DestroyNow(player->Owner());
  rock->GetTransform()->SetPosition({3, 1, 0});
  Run(5);
  EXPECT_FALSE(rock->Fight()->Attr().AttributeMap->GetItem(Code::STIFFNESS)) << "not stunned";
  DestroyNow(blast);
}

TEST_F(FightArrowTest, ABombGoneBeforeItsBlastReleasesTheThrownItem) {
  player->Resource = Resource::New(kBow, 9, 1);
  // Two ways to have no blast: no asset named at all, and a name for which no template was
  // written.
  for (const char* asset : {"", "missing"}) {
    SCOPED_TRACE(asset);
    const Ptr<SceneObject> bomb = SceneObject::Create("Bomb");
    bomb->AddComponent(*TypeRegistry::Find("Project.Fight.FightBombLoadTemplate"), [&](Component& made) {
      made.GetTypeInfo().FindField("asset")->Type().Unbox(made.GetTypeInfo().FindField("asset")->In(made),
                                                          Any(std::string(asset)));
    });
    StepSeconds(0.1);
    Settle();
    // Failing to produce a blast does not release the item by itself; the removal of the bomb
    // below does.
    EXPECT_EQ(PreSub(), 1);
    DestroyNow(bomb);
    EXPECT_EQ(PreSub(), 0);
    // Puts the point back for the next round, which again expects to start from 1.
    FightPersistenceDataManager::Instance()->PreSub(kBow);
  }
}

}  // namespace
}  // namespace project

/*
 * Checks a thrown tool ball, from the loader that picks a blast by the packed item to the server's
 * reply that settles the hits. The fixture logs in with one ball for each kind of packed item;
 * Wear gives one to the player, and Throw builds the loader, which pre-deducts the ball and gives
 * way to its blast. Other tests build the blast by hand and raise its trigger events themselves.
 * When a blast that has targets is destroyed, it sends one request with the harm for each sprite,
 * and the reply then decides health, interaction and the pre-deduction.
 */
#include "project/common.h"
#include "project/fight/sprite_components/tool_ball_bomb_effect.h"

#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/assets/assets.h"
#include "engine/scene/scene.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "fight_scene/fight.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/fight/fight_bomb.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_components/sprite_extensions.h"
#include "project/scene/scene_manager.h"
#include "project/ui/object_fly_effect.h"
#include "rules/base/data_sync_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/logic/tables.schema.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/table/container.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/planting.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/structure.schema.h"
#include "support/engine/temp_content.h"
#include "support/rules/fight_attribute_types.h"
#include "support/rules/game_resources.h"
#include "support/rules/scripted_server.h"
#include "support/rules/tables.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

// kNothing shares the tid of the ball itself. It serves as a key for the ball that packs nothing,
// not as an item of its own.
constexpr Tid kBallTid = 300, kNothing = 300, kAxe = 301, kSeed = 302, kPickaxe = 303, kGlove = 304, kStone = 305;

// Writes a field by its registered name, for components that the tests create by type name alone.
// The name must be a described field, as the result of the lookup is used directly.
void SetField(Reflected& object, std::string_view name, Any value) {
  const auto* field = object.GetTypeInfo().FindField(name);
  field->Type().Unbox(field->In(object), std::move(value));
}

/// A player wearing a tool ball whose packed item is of the given kind, in the tool-ball space.
class ToolBallTest : public GameClientTest {
 protected:
  void SetUp() override {
    // Item 302 is both a seed and typed as an axe, to show which of the two decides. The ball and
    // item 301 have icons, the other packed items have none. Sprites 8 and 9 start with 2 HP, and
    // of these two sprite 9 alone has a package.
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceContainerTable
  2011  base_capacity=8 type=ResourceContainerTypeCode.RESOURCE
table ResourceTable  db_type=3
  300  icon="dot"
  301  type=[ResourceTypeCode.AXE] icon="dot"
  302  type=[ResourceTypeCode.AXE]
  303  type=[ResourceTypeCode.DRAFT]
  304  type=[ResourceTypeCode.GLOVE]
  305  type=[1]
  306  type=[ResourceTypeCode.MATERIAL]
table SeedInfoTable
  302
table ToolBallInfoTable
  300  effect_range_coefficient=1.5
table ResourcePropertyTable
  4105  structure=DataStructureCode.INT64
  ResourcePropertyCode.DURABILITY  structure=DataStructureCode.INT64
table FightAttributeTypeTable  base_value=1 calc=1
  3001009
  1001001  calc=2
table FightConstantTable  value=1
  1
  2
table FightAttributeTable
  40  attributes=[1001001] values=[10]
  41  attributes=[1001001] values=[2]
table FightSpriteTable
  7  attribute=40
  8  attribute=41
  9  attribute=41 package=[70]
table SpriteTable
  8  type=SpriteTypeCode.GRASS
  9  type=SpriteTypeCode.GRASS
table ResourcePackageTable
  70  resource=[306] count=[2]
)");
    CompleteFightAttributeTypes();
    content.Write("fly.template", R"({"components": {"Project.Effect.ObjectFlyEffect": {"m_Template": "bag"}}})");
    content.Write("dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
    // The number beside each name becomes the toolType of the blast in that template, by which a
    // test recognises the template that was loaded.
    for (const auto& [name, type] : {std::pair{"plant", 1}, {"axe", 2}, {"draft", 3}, {"glove", 4}}) {
      content.Write(Format("{0}.template", name),
                    Format(R"({{"components": {{"CircleCollider": {{}}, "TriggerAttach2D": {{}},
                      "FightHarmForEquipmentToolBall": {{"toolType": {0}}}}}}})",
                           type));
    }
    StartClient({&TypeOf<TransactionManager>(), &TypeOf<ResourceManager>(), &TypeOf<DataSyncManager>(),
                 &TypeOf<FightPersistenceDataManager>()});
    // An updater that is already there is kept, so that there are not two of them.
    if (!FightUpdater::Instance()) SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>();
    SceneManager::SetCurrentScene(Scene::Active()->Handle());
    player = SceneObject::Create("Player")->AddComponent<SpritePlayer>([](SpritePlayer& made) {
      made.spriteId = 7;
      made.waitRevertPosition = false;
    });
    StepSeconds(0.1);
    LogIn();
  }
  void TearDown() override {
    // The current scene is set through a static call and would outlast this test, so it is cleared
    // before the base class tears down the rest.
    SceneManager::SetCurrentScene(0);
    GameClientTest::TearDown();
  }

  /// Logs in with a ball for each kind of packed item, and one that packs nothing.
  void LogIn() {
    pb::resource_login resources;
    auto& bag = (*resources.mutable_resource_container_map())[1];
    bag.set_capacity(8);
    // The bag holds the balls, and the items packed in them lie in this separate container.
    auto& space = (*resources.mutable_resource_container_map())[ResourceContainerCode::TOOL_BALL_SPACE];
    space.set_capacity(8);
    for (const Tid packed : {kNothing, kAxe, kSeed, kPickaxe, kGlove, kStone}) {
      pb::resource& ball = *bag.add_resources();
      ball.set_uid(BallFor(packed));
      ball.set_tid(kBallTid);
      ball.set_count(1);
      // The link from a ball to its item is the item's uid, 100 above the ball's: ball 51 names
      // item 151.
      pb::any_value& included = (*ball.mutable_extra())[logic::ResourcePropertyCode::INCLUDED_RES_UID];
      included.set_id(DataStructureCode::INT64);
      included.set_int64_value(BallFor(packed) + 100);
      // The empty ball has been given a link to uid 150, but no such item is added, so the link
      // leads nowhere.
      if (packed == kNothing) continue;
      pb::resource& tool = *space.add_resources();
      tool.set_uid(BallFor(packed) + 100);
      tool.set_tid(packed);
      tool.set_count(1);
      // The axe alone gets a durability here; the glove test sets one for its own item.
      if (packed == kAxe) {
        pb::any_value& durability = (*tool.mutable_extra())[tarnwick::table::ResourcePropertyCode::DURABILITY];
        durability.set_id(DataStructureCode::INT64);
        durability.set_int64_value(5);
      }
    }
    pb::net_login_back reply;
    // Each of the six section ids is answered, but only the resource section carries data.
    for (int64_t id = 100401; id <= 100406; ++id) {
      pb::net_login_back_single& section = *reply.add_data();
      section.set_id(id);
      if (id == DataStructureCode::RESOURCE_LOGIN) section.set_data(SerializeMessage(resources));
    }
    // The reply is handled on the worker, so the test has to wait for LoginSuccess below before it
    // can rely on the resources.
    Cmd::Login({},
               [this](const pb::net_login_back& back) { OnWorker([&] { DataSyncManager::Instance()->Login(back); }); });
    server.Reply(NextRequest(), reply);
    Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
    Settle();
  }
  // For the axe: 301 - 300 + 50 = 51. The ball with nothing packed gets 50.
  static Uid BallFor(Tid packed) { return packed - kBallTid + 50; }
  void Wear(Tid packed) {
    // Remembered because PreSub reports on this ball; its answer means something only after a call
    // of Wear.
    ball = BallFor(packed);
    player->Resource = OnWorker([this] { return ResourceManager::Instance()->GetResource(ball); });

    ASSERT_TRUE(player->Resource);
  }

  /// A loader for each kind of blast, each naming its own template.
  Ptr<SceneObject> Throw() {
    const Ptr<SceneObject> bomb = SceneObject::Create("ToolBall");
    ballIcon = bomb->AddComponent<SpriteRenderer>();
    const Ptr<SceneObject> packedShown = SceneObject::Create("Packed", bomb);
    packedIcon = packedShown->AddComponent<SpriteRenderer>();
    // The loader's fields are filled in by name while it is being added. Its time of 200 is in
    // milliseconds: still running after the tests' first step of 0.05 s, and over after a further
    // 0.3 s.
    bomb->AddComponent(*TypeRegistry::Find("Project.Fight.FightBombLoadTemplateForToolBall"), [&](Component& made) {
      SetField(made, "assetForPlant", std::string("plant"));
      SetField(made, "assetForAxe", std::string("axe"));
      SetField(made, "assetForDraft", std::string("draft"));
      SetField(made, "assetForGlove", std::string("glove"));
      *static_cast<Weak<SpriteRenderer>*>(made.GetTypeInfo().FindField("toolBallIconRenderer")->In(made)) = ballIcon;
      *static_cast<Weak<SpriteRenderer>*>(made.GetTypeInfo().FindField("attachedResIconRenderer")->In(made)) =
          packedIcon;
      *static_cast<uint32_t*>(made.GetTypeInfo().FindField("time")->In(made)) = 200;
    });
    return bomb;
  }
  // How many of the worn ball are pre-deducted: 1 once it is thrown, 0 again when it is given back
  // or the server has settled it.
  int64_t PreSub() const { return FightPersistenceDataManager::Instance()->GetPreSub(ball); }

  // Initialised with the fixture, so the game's resource rules are in place before SetUp runs, and
  // held until the fixture goes.
  const std::shared_ptr<ResourceImplement> rules = InstallGameResources();
  engine::TempContent content;
  Ptr<SpritePlayer> player;
  Ptr<SpriteRenderer> ballIcon;
  Ptr<SpriteRenderer> packedIcon;
  Uid ball = 0;
};

TEST_F(ToolBallTest, TheBlastFollowsThePackedItemAndTheBallIsPreDeducted) {
  struct Case {
    Tid packed;
    int64_t blast;  // toolType of the chosen template; 0 for none
  };
  // A seed goes to the plant blast even though its types name an axe.
  for (const Case& each : {Case{kAxe, 2}, Case{kSeed, 1}, Case{kPickaxe, 3}, Case{kGlove, 4}, Case{kStone, 0}}) {
    SCOPED_TRACE(each.packed);
    Wear(each.packed);
    // Held weakly, so that the test can see the loader being destroyed.
    const Weak<SceneObject> bomb = Throw();
    StepSeconds(0.05);
    // The ball is taken at the start of the loader, well before the blast appears, and not at all
    // when the packed item has no blast.
    EXPECT_EQ(PreSub(), each.blast != 0 ? 1 : 0);
    if (each.blast != 0) {
      EXPECT_TRUE(ballIcon->sprite) << "the ball's icon";
      EXPECT_EQ(bool(packedIcon->sprite), each.packed == kAxe) << "the packed item's icon, when it has one";
    }
    // Now 0.35 s have passed, more than the 200 ms of the loader, and Settle lets the blast's
    // template finish loading.
    StepSeconds(0.3);
    Settle();
    const Ptr<IFightHarmForBomb> harm = Scene::Find<IFightHarmForBomb>();
    if (each.blast == 0) {
      EXPECT_TRUE(bomb) << "no blast: the loader stays without a timer";
      EXPECT_FALSE(harm);
      if (const Ptr<SceneObject> left = bomb.Get()) DestroyNow(left);
      continue;
    }
    EXPECT_FALSE(bomb) << "replaced by its blast";
    ASSERT_TRUE(harm);
    EXPECT_TRUE(Same(harm->Resource(), player->Resource)) << "the ball is the blast's item";
    const Ptr<Component> blast = As<Component>(harm);
    // The blast's type is known here by its registered name only, so its toolType is read through
    // the field table.
    EXPECT_EQ(*static_cast<int64_t*>(blast->GetTypeInfo().FindField("toolType")->In(*blast)), each.blast);
    // Nothing was hit, so this must bring the pre-deduction back to 0, which the next case also
    // needs as its starting point.
    DestroyNow(blast->Owner());
    EXPECT_EQ(PreSub(), 0) << "a blast that hits nothing gives the ball back";
  }
}

TEST_F(ToolBallTest, ABallWithNothingPackedRemovesItsLoaderAtOnce) {
  Wear(kNothing);
  const Weak<SceneObject> bomb = Throw();
  // Far less than the loader's 200 ms, so its removal cannot be the work of the timer.
  StepSeconds(0.05);
  EXPECT_FALSE(bomb);
  EXPECT_EQ(PreSub(), 0);
}

/// A packed axe of durability 5 and three trees of 2 HP, each hit taking 1.
TEST_F(ToolBallTest, APackedToolHitsEachTargetInTurnAsOftenAsItsDurabilityAllows) {
  Wear(kAxe);
  std::vector<Ptr<SpriteFight>> trees;
  std::vector<Ptr<Collider>> trunks;
  for (int i = 0; i < 3; ++i) {
    const Ptr<SceneObject> tree = SceneObject::Create(Format("Tree{0}", i));
    tree->GetTransform()->SetPosition({static_cast<float>(i), 0, 0});
    trunks.push_back(tree->AddComponent<BoxCollider>());
    // The trees get the uids 10, 11 and 12, which the report and the reply below refer to.
    trees.push_back(tree->AddComponent<SpriteFight>([i](SpriteFight& made) {
      made.spriteId = 8;
      made.uidInScene = 10 + i;
    }));
    // Marks the tree as a target for axes, the same type that the blast is given below.
    tree->AddComponent<SpriteToolBallTarget>(
        [](SpriteToolBallTarget& made) { made.toolTypes = {ResourceTypeCode::AXE}; });
  }
  const Ptr<SceneObject> object = SceneObject::Create("Blast");
  const Ptr<CapsuleCollider> area = object->AddComponent<CapsuleCollider>();
  area->SetSize({2, 1});
  const Ptr<fight_scene::component::TriggerAttach2D> trigger =
      object->AddComponent<fight_scene::component::TriggerAttach2D>();
  const Ptr<Component> blast =
      object->AddComponent(*TypeRegistry::Find("Project.Fight.FightHarmForEquipmentToolBall"), [&](Component& made) {
        *static_cast<int64_t*>(made.GetTypeInfo().FindField("toolType")->In(made)) = ResourceTypeCode::AXE;
        *static_cast<Weak<CapsuleCollider>*>(made.GetTypeInfo().FindField("effectRangeCollider")->In(made)) = area;
      });
  StepSeconds(0.1);
  for (const Ptr<SpriteFight>& tree : trees) ASSERT_EQ(tree->Fight()->Hp(), 2);
  // No loader takes part in this test, so the pre-deduction that it would have made is made by
  // hand. The server's reply has to clear it later.
  FightPersistenceDataManager::Instance()->PreSub(ball);
  As<IFightHarmForBomb>(blast)->SetResource(player->Resource);
  // The size of (2, 1) times the coefficient 1.5 of the ball gives (3, 1.5).
  EXPECT_EQ(area->Size(), (Vec2{3, 1.5f})) << "the ball's range coefficient";
  for (const Ptr<Collider>& trunk : trunks) trigger->OnTriggerEnter.Raise(trunk);
  // Leaving takes the first tree out of the queue without a hit, as the blast has not ended yet,
  // and entering again puts it at the end.
  trigger->OnTriggerExit.Raise(trunks[0]);
  trigger->OnTriggerEnter.Raise(trunks[0]);  // the first tree is now the last

  // The hits are dealt as the blast goes away. The queue is now 11, 12, 10 and the durability is
  // 5: two hits finish tree 11, two more finish tree 12, and the one left over goes to tree 10.
  DestroyNow(object);
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurabilityForToolBall.id);
  const auto report = ParseMessage<pb::net_scene_sub_durability>(sent.data());
  EXPECT_EQ(report.resource_uid(), ball);
  EXPECT_EQ(report.value(), 5);
  ASSERT_EQ(report.sprites_size(), 3);
  EXPECT_EQ(report.sprites(0).sprite_id(), 11);
  EXPECT_EQ(report.sprites(0).harm(), 2);
  EXPECT_EQ(report.sprites(1).sprite_id(), 12);
  EXPECT_EQ(report.sprites(1).harm(), 2);
  EXPECT_EQ(report.sprites(2).sprite_id(), 10);
  EXPECT_EQ(report.sprites(2).harm(), 1);
  // Taken off locally at once, before the server has answered.
  EXPECT_EQ(trees[0]->Fight()->Hp(), 1);
  EXPECT_FALSE(player->Resource) << "the thrower holds nothing once the ball is spent";

  // The second tree is knocked out while the request is in flight: the reply still records when it comes back, and
  // takes its interaction. The first tree takes the health the server counts over the one guessed here.
  const Ptr<FightPersistenceDataManager> scenes = FightPersistenceDataManager::Instance();
  // Starts with an empty record for the scene, so that what GetSpriteActive says below comes from
  // the reply.
  scenes->CacheSceneInfo(report.scene_id(), {});
  trees[1]->SetActive(false);
  pb::net_scene_sub_durability_back back;
  back.set_state(true);
  back.set_value(0);
  // Sprite 10 comes back with 2 HP although one hit was counted here. The birth time is a minute
  // ahead for all three, but it keeps out just the two that are at 0 HP.
  for (const auto& [uid, hp] : {std::pair{11, 0}, {12, 0}, {10, 2}}) {
    pb::net_scene_sub_durability_sprite_back& entry = *back.add_sprites();
    entry.set_sprite_id(uid);
    entry.set_hp(hp);
    entry.set_birth_time(orvanta::Time::NowMillisecond() + 60'000);
  }
  server.Reply(sent, back);
  Drain();
  Settle();
  // The reply settles the ball, so nothing remains pre-deducted.
  EXPECT_EQ(PreSub(), 0);
  EXPECT_FALSE(trees[1]->Active());
  EXPECT_FALSE(trees[2]->Active());
  EXPECT_TRUE(trees[0]->Active());
  EXPECT_EQ(trees[0]->Fight()->Hp(), 2);
  for (const int index : {1, 2}) {
    EXPECT_FALSE(trees[index]->InteractionState()) << index;
    EXPECT_FALSE(scenes->GetSpriteActive(report.scene_id(), 10 + index)) << index << " is out until its birth time";
  }
  EXPECT_TRUE(trees[0]->InteractionState());
  EXPECT_TRUE(scenes->GetSpriteActive(report.scene_id(), 10));
}

// A glove ball's reply sends the first resource of a grass sprite's package flying from where the sprite stands; a
// grass without a package sends nothing.
TEST_F(ToolBallTest, AGloveBallSendsTheResourceOfEachGrassItReapedFlying) {
  Wear(kGlove);
  // The login gave the glove no durability. With 5 it can reach both grasses.
  OnWorker([] {
    ResourceManager::Instance()
        ->GetResource(BallFor(kGlove) + 100)
        ->SetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY, int64_t{5});
  });
  std::vector<Ptr<Collider>> stems;
  // Kind 9 has a package and kind 8 has none. They stand at different places, so the position of a
  // flying resource tells whose it is.
  for (const auto& [kind, x] : {std::pair{9, 2.f}, {8, 5.f}}) {
    const Ptr<SceneObject> grass = SceneObject::Create(Format("Grass{0}", kind));
    grass->GetTransform()->SetPosition({x, 1, 0});
    stems.push_back(grass->AddComponent<BoxCollider>());
    grass->AddComponent<SpriteFight>([&](SpriteFight& made) {
      made.spriteId = kind;
      made.uidInScene = kind;
    });
    grass->AddComponent<SpriteToolBallTarget>(
        [](SpriteToolBallTarget& made) { made.toolTypes = {ResourceTypeCode::GLOVE}; });
  }
  const Ptr<SceneObject> object = SceneObject::Create("Blast");
  const Ptr<fight_scene::component::TriggerAttach2D> trigger =
      object->AddComponent<fight_scene::component::TriggerAttach2D>();
  const Ptr<Component> blast =
      object->AddComponent(*TypeRegistry::Find("Project.Fight.FightHarmForEquipmentToolBall"), [&](Component& made) {
        *static_cast<int64_t*>(made.GetTypeInfo().FindField("toolType")->In(made)) = ResourceTypeCode::GLOVE;
        // Names the template that holds the ObjectFlyEffect which the test looks for.
        SetField(made, "resourceFlyTemplate", std::string("fly"));
      });
  StepSeconds(0.1);
  FightPersistenceDataManager::Instance()->PreSub(ball);
  As<IFightHarmForBomb>(blast)->SetResource(player->Resource);
  for (const Ptr<Collider>& stem : stems) trigger->OnTriggerEnter.Raise(stem);
  DestroyNow(object);
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurabilityForToolBall.id);
  ASSERT_EQ(ParseMessage<pb::net_scene_sub_durability>(sent.data()).sprites_size(), 2);
  // The request has gone out but is unanswered, so a few frames are run to show that the flight
  // waits for the reply.
  Step(3);
  EXPECT_TRUE(Scene::FindAll<ObjectFlyEffect>(Inactive::Include).empty()) << "nothing flies before the reply";

  pb::net_scene_sub_durability_back back;
  back.set_state(true);
  // Both grasses are answered alike, so the single flight below comes down to the package.
  for (const int64_t uid : {9, 8}) {
    pb::net_scene_sub_durability_sprite_back& entry = *back.add_sprites();
    entry.set_sprite_id(uid);
    entry.set_hp(1);
  }
  server.Reply(sent, back);
  Drain();
  Settle();
  // The fly template has to load, which takes an unknown number of frames.
  ASSERT_TRUE(StepUntil([] { return !Scene::FindAll<ObjectFlyEffect>(Inactive::Include).empty(); }));
  // Two more frames give a second, unwanted flight the time to show up before the count.
  Step(2);
  const std::vector<Ptr<ObjectFlyEffect>> flying = Scene::FindAll<ObjectFlyEffect>(Inactive::Include);
  ASSERT_EQ(flying.size(), 1u);
  // This is where the grass of kind 9 stands; the other one is at x = 5.
  EXPECT_EQ(flying[0]->GetTransform()->Position(), (Vec3{2, 1, 0}));
}

/// Once its animation has played the blast is spent: a target that leaves then, as every one does when the area goes
/// away, is still hit.
TEST_F(ToolBallTest, ATargetThatLeavesAfterTheBlastHasPlayedIsStillHit) {
  Wear(kAxe);
  content.Write("blast.controller", R"({"layers": {"Base": {"states": {"Blast": {"clip": {"length": 0.2}}}}}})");
  const Ptr<SceneObject> tree = SceneObject::Create("Tree");
  const Ptr<Collider> trunk = tree->AddComponent<BoxCollider>();
  const Ptr<SpriteFight> fight = tree->AddComponent<SpriteFight>([](SpriteFight& made) {
    made.spriteId = 8;
    made.uidInScene = 10;
  });
  tree->AddComponent<SpriteToolBallTarget>(
      [](SpriteToolBallTarget& made) { made.toolTypes = {ResourceTypeCode::AXE}; });
  const Ptr<SceneObject> object = SceneObject::Create("Blast");
  const Ptr<fight_scene::component::TriggerAttach2D> trigger =
      object->AddComponent<fight_scene::component::TriggerAttach2D>();
  const Ptr<Animator> shown = object->AddComponent<Animator>();
  shown->SetController(Assets::Require<AnimatorController>("blast"));
  const Ptr<Component> blast =
      object->AddComponent(*TypeRegistry::Find("Project.Fight.FightHarmForEquipmentToolBall"), [&](Component& made) {
        *static_cast<int64_t*>(made.GetTypeInfo().FindField("toolType")->In(made)) = ResourceTypeCode::AXE;
        *static_cast<Weak<Animator>*>(made.GetTypeInfo().FindField("animator")->In(made)) = shown;
      });
  FightPersistenceDataManager::Instance()->PreSub(ball);
  As<IFightHarmForBomb>(blast)->SetResource(player->Resource);
  trigger->OnTriggerEnter.Raise(trunk);
  // The clip of 0.2 s is over by now. No root was set on this blast, so its object is still there
  // and the target can leave afterwards.
  StepSeconds(0.5);
  ASSERT_EQ(fight->Fight()->Hp(), 2) << "not executed before the blast ends";
  // Before the end of the animation, leaving would have taken the tree out of the queue; now it
  // must stay in the report.
  trigger->OnTriggerExit.Raise(trunk);

  DestroyNow(object);
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurabilityForToolBall.id);
  const auto report = ParseMessage<pb::net_scene_sub_durability>(sent.data());
  ASSERT_EQ(report.sprites_size(), 1);
  EXPECT_EQ(report.sprites(0).sprite_id(), 10);
  // The tree has 2 HP, so two hits are enough and the rest of the durability is not used.
  EXPECT_EQ(report.sprites(0).harm(), 2);
}

TEST_F(ToolBallTest, TheBlastsRootGoesAsSoonAsItsAnimationHasPlayedOnceThrough) {
  Wear(kAxe);
  content.Write("blast.controller", R"({"layers": {"Base": {"states": {"Blast": {"clip": {"length": 0.2}}}}}})");
  // Held weakly: the blast destroys the root, and a borrowed pointer would outlive its object.
  const Weak<SceneObject> root = SceneObject::Create("Root");
  // The blast is a child of the root, so the check at the end covers the whole object that was
  // thrown and not just the blast.
  const Ptr<SceneObject> object = SceneObject::Create("Blast", root);
  object->AddComponent<fight_scene::component::TriggerAttach2D>();
  const Ptr<Animator> shown = object->AddComponent<Animator>();
  shown->SetController(Assets::Require<AnimatorController>("blast"));
  object->AddComponent(*TypeRegistry::Find("Project.Fight.FightHarmForEquipmentToolBall"), [&](Component& made) {
    *static_cast<Weak<Animator>*>(made.GetTypeInfo().FindField("animator")->In(made)) = shown;
    *static_cast<Weak<SceneObject>*>(made.GetTypeInfo().FindField("root")->In(made)) = root;
  });
  // A quarter of the 0.2 s clip, so the root must still be there.
  StepSeconds(0.05);
  ASSERT_TRUE(root) << "still playing";
  // Held at the very end of its first pass.
  shown->speed = 0;
  // Starts the state at its normalized time 1, and the speed of 0 keeps it from running past. The
  // blast must take exactly 1 as the end and not wait for a greater value.
  shown->Play("Blast", 0, 1);
  Step(2);
  EXPECT_FALSE(root);
}

}  // namespace
}  // namespace project

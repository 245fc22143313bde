/*
 * Runs a whole client on a small set of tables and saved data to check what a seed-packing ball's
 * blast sends when it ends. The fixture saves buildings, ball and seed, logs in, and makes the
 * blast with one point of durability already pre-deducted. Tests feed building colliders to the
 * blast's trigger by hand, then destroy the blast, which makes it send one TarnwickDo batch. They
 * compare that batch with the expected flows, answer it as the server, and check that the
 * pre-deduction is gone, whether the batch was accepted or refused.
 */
#include "display/physics/colliders.h"
#include "engine/scene/scene.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "project/fight/fight_bomb.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/table/container.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/structure.schema.h"
#include "support/engine/temp_content.h"
#include "support/project/whole_client.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

// The two are tied only through the ball's INCLUDED_RES_UID property, which holds the seed's uid.
constexpr Uid kBallUid = 50, kSeedUid = 51;

/// A ball packing a seed that two kinds of platform take; the third kind is not the seed's. The shed's planting asks
/// for a number that the ball does not give, so it fails.
class SeedBallTest : public WholeClientTest {
 protected:
  // Tables and saved data are filled in before LogIn, and the current scene is set last, from the
  // scene that is active by then.
  void SetUp() override {
    // Icon of resource 302, the seed. The ball's own row, 300, names no icon.
    files.Write("dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
    // Only the Wear flow's id is formatted in, so it always equals the enum value that the tests
    // expect in the batch.
    StartGame(Format(R"(
      table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
        1  base_capacity=6
        2011  base_capacity=6
      table ResourceDBTypeTable
        2  container=1 repeat_num=10
      table ResourceTable  db_type=2
        300
        302  icon="dot"
      table FightAttributeTypeTable  base_value=1 calc=1
        1001001  calc=2
        3001007
        3001008
        3001009
      table FightConstantTable  value=1
        2
      table ToolBallInfoTable
        300  effect_range_coefficient=1
      table SeedInfoTable
        302  entity=[Platform, Shed]
      entity Platform = 10  infinitely
        flow Plant = 11  template=EntityFlowTemplateCodeCode.TOOL_BALL_PLANT
          CLIENT_PARAM_RESOURCE_UID
      entity Shed = 12  infinitely
        flow Store = 13
          CLIENT_PARAM_RESOURCE_UID
        flow Plant = 14  template=EntityFlowTemplateCodeCode.TOOL_BALL_PLANT
          CLIENT_PARAM_DOUBLE
      entity Field = 15  infinitely
        flow Plant = 16  template=EntityFlowTemplateCodeCode.TOOL_BALL_PLANT
          CLIENT_PARAM_RESOURCE_UID
      entity Belt = 17  infinitely
        flow Wear = {0}
          CLIENT_PARAM_RESOURCE_UID
    )",
                     EntityFlowCodeCode::TOOL_BALL_REDUCE_DURABILITY),
              {&TypeOf<FightPersistenceDataManager>()});
    // Entities 1 and 2 are both Platforms (10), 3 is the Shed (12) and 4 the Field (15). No Belt
    // is saved, and the wear request is expected with entity uid 0.
    for (const auto& [uid, tid] : {std::pair<Uid, Tid>{1, 10}, {2, 10}, {3, 12}, {4, 15}}) {
      pb::entity& entity = (*saved.logic.mutable_entity_map())[uid];
      entity.set_uid(uid);
      entity.set_tid(tid);
      entity.set_index(uid);
      (*entity.mutable_dynamic_property())[tarnwick::table::DynamicPropertyCode::LEVEL] =
          ProtobufUtility::Encode(ProtobufUtility::ToCode(Int64::New(1)), Int64::New(1));
    }
    auto& bag = (*saved.resources.mutable_resource_container_map())[1];
    bag.set_capacity(6);
    pb::resource& ball = *bag.add_resources();
    ball.set_uid(kBallUid);
    ball.set_tid(300);
    ball.set_count(1);
    pb::any_value& included = (*ball.mutable_extra())[logic::ResourcePropertyCode::INCLUDED_RES_UID];
    included.set_id(DataStructureCode::INT64);
    included.set_int64_value(kSeedUid);
    // Four points are left, so the single point a blast takes does not wear the ball out. The test
    // of the last durability overwrites this with 0.
    pb::any_value& durability = (*ball.mutable_extra())[tarnwick::table::ResourcePropertyCode::DURABILITY];
    durability.set_id(DataStructureCode::INT64);
    durability.set_int64_value(4);
    // The seed lies in the ball space and not in the bag, so it is reached through the uid stored
    // on the ball.
    auto& space = (*saved.resources.mutable_resource_container_map())[ResourceContainerCode::TOOL_BALL_SPACE];
    space.set_capacity(6);
    pb::resource& seed = *space.add_resources();
    seed.set_uid(kSeedUid);
    seed.set_tid(302);
    seed.set_count(1);
    LogIn();
    SceneManager::SetCurrentScene(Scene::Active()->Handle());
  }
  void TearDown() override {
    // Clears the handle set in SetUp before the base class takes the client down.
    SceneManager::SetCurrentScene(0);
    WholeClientTest::TearDown();
  }

  /// A blast, set up with the ball and pre-deducted as the loader does; `icon` shows the packed seed.
  Ptr<Component> Blast(Ptr<SpriteRenderer> icon = nullptr) {
    const Ptr<SceneObject> object = SceneObject::Create("Blast");
    object->AddComponent<CapsuleCollider>();
    object->AddComponent<fight_scene::component::TriggerAttach2D>();
    // The component is found by its registered name, and the callback fills its renderer list
    // through reflection while it is being added, before SetResource runs.
    const Ptr<Component> blast =
        object->AddComponent(*TypeRegistry::Find("Project.Fight.FightHarmForSeedToolBall"), [&](Component& made) {
          if (!icon) return;
          using Renderers = std::vector<Weak<SpriteRenderer>>;
          *static_cast<Renderers*>(made.GetTypeInfo().FindField("attachedResIconRenderers")->In(made)) = {icon};
        });
    const Ref<Resource> resource = OnWorker([] { return ResourceManager::Instance()->GetResource(kBallUid); });
    FightPersistenceDataManager::Instance()->PreSubDurability(kBallUid, 1);
    // A cast to a reference throws if the component lacks the interface, so a wrong type stops the
    // test here instead of going on with a null pointer.
    dynamic_cast<IFightHarmForBomb&>(*blast).SetResource(resource);
    return blast;
  }
  /// A building bound to that entity.
  Ptr<Collider> Building(Uid entity) {
    // Returns the collider, since that is what the trigger handlers take.
    const Ptr<SceneObject> object = SceneObject::Create(Format("Building{0}", entity));
    object->AddComponent<BoxCollider>();
    const Ptr<SpriteBuilding> building = object->AddComponent<SpriteBuilding>();
    StepFrames();
    building->EntityUid()->SetValue(entity);
    return object->FindComponent<BoxCollider>();
  }
  static Ptr<fight_scene::component::TriggerAttach2D> Trigger(Ptr<Component> blast) {
    return blast->Owner()->FindComponent<fight_scene::component::TriggerAttach2D>();
  }
  // Calls the handler directly, so no positions or physics steps are needed to bring a building
  // into range.
  static void Enter(Ptr<Component> blast, Ptr<Collider> collider) { Trigger(blast)->OnTriggerEnter(collider); }
  static int64_t PreSub() { return FightPersistenceDataManager::Instance()->GetPreDurability(kBallUid); }
  /// (entity, flow) of each request of the batch, each with the ball's uid.
  static std::vector<std::pair<Uid, Tid>> Flows(const pb::net_tarnwick& batch) {
    // Keeps the order of the batch, so comparing the result also checks that order. The parameter
    // check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    std::vector<std::pair<Uid, Tid>> flows;
    for (const pb::net_tarnwick_single& single : batch.requests()) {
      EXPECT_TRUE(single.parameter().contains(tarnwick::table::ComputeUnitCode::CLIENT_PARAM_RESOURCE_UID));
      flows.emplace_back(single.entity_uid(), single.flow_id());
    }
    return flows;
  }
  // Replies to the request last taken by Expect, so each test calls Expect first. Digest then lets
  // the client handle the reply before the caller checks anything.
  void Answer(bool accepted) {
    pb::net_tarnwick_back reply;
    reply.set_status(accepted);
    server.Reply(request, reply);
    Digest();
  }

  engine::TempContent files;
};

TEST_F(SeedBallTest, TheSeedIsPlantedWhereItCanBeInOneBatchWithTheBallsWear) {
  const Ptr<Component> blast = Blast();
  const Ptr<Collider> first = Building(1), second = Building(2), shed = Building(3), field = Building(4);
  // The first building enters twice, yet only one request for it is expected.
  for (const Ptr<Collider>& each : {first, second, shed, field, first}) Enter(blast, each);
  DestroyNow(blast->Owner());
  const pb::net_tarnwick batch = Expect(Cmd::TarnwickDo);
  EXPECT_TRUE(batch.allow_partial_failure());
  // Buildings 1 and 2 each get flow 11, the Platform's planting, in the order they entered. The
  // Shed's flow 14 and the Field's flow 16 are absent, and the wear comes last.
  const std::vector<std::pair<Uid, Tid>> expected{
      {1, 11}, {2, 11}, {0, EntityFlowCodeCode::TOOL_BALL_REDUCE_DURABILITY}};
  EXPECT_EQ(Flows(batch), expected) << "the shed's trial fails, the field is not the seed's, and nobody twice";
  EXPECT_EQ(PreSub(), 1) << "until the reply";
  Answer(true);
  EXPECT_EQ(PreSub(), 0);
}

TEST_F(SeedBallTest, WithNothingInRangeOrARefusalOnlyTheWearIsSentAndThePreDeductionGoesBack) {
  for (const bool accepted : {true, false}) {
    const Ptr<Component> blast = Blast();
    const Ptr<Collider> first = Building(1);
    Enter(blast, first);
    // Leaving takes the building back out of the blast's targets, so no planting is sent for it
    // when the blast ends.
    Trigger(blast)->OnTriggerExit(first);
    DestroyNow(blast->Owner());
    const std::vector<std::pair<Uid, Tid>> expected{{0, EntityFlowCodeCode::TOOL_BALL_REDUCE_DURABILITY}};
    EXPECT_EQ(Flows(Expect(Cmd::TarnwickDo)), expected) << "the building left the area before the end";
    Answer(accepted);
    EXPECT_EQ(PreSub(), 0) << accepted;
    // Removes this round's building, so the next round's is the only one bound to entity 1.
    DestroyNow(first->Owner());
  }
}

TEST_F(SeedBallTest, AnAcceptedWearOfTheLastDurabilityTellsThatTheBallIsWornOut) {
  // Sets the client's own copy of the durability to 0, so an accepted wear finds nothing left.
  OnWorker([] {
    ResourceManager::Instance()->GetResource(kBallUid)->SetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY,
                                                                 int64_t{0});
  });
  std::vector<Uid> worn;
  // Declared after the vector, so it is destroyed before the vector its callback writes to.
  const Subscription heard =
      FightPersistenceDataManager::OnDurabilityZero.Subscribe([&](Uid uid) { worn.push_back(uid); });
  // The refusal must come first: the list is never cleared between rounds, so a uid recorded by an
  // accepted round would break the refused round's check for an empty list.
  for (const bool accepted : {false, true}) {
    DestroyNow(Blast()->Owner());
    Expect(Cmd::TarnwickDo);
    Answer(accepted);
    Settle();
    EXPECT_EQ(worn, accepted ? std::vector<Uid>{kBallUid} : std::vector<Uid>{}) << accepted;
  }
}

TEST_F(SeedBallTest, TheBlastShowsThePackedSeed) {
  const Ptr<SpriteRenderer> icon = SceneObject::Create("Packed")->AddComponent<SpriteRenderer>();
  const Ptr<Component> blast = Blast(icon);
  // Only the seed's row has an icon, so a sprite here comes from the packed resource and not from
  // the ball.
  EXPECT_TRUE(icon->sprite);
  // Ends the blast and answers its batch, so no request or pre-deduction is left open at teardown.
  DestroyNow(blast->Owner());
  Expect(Cmd::TarnwickDo);
  Answer(true);
}

}  // namespace
}  // namespace project

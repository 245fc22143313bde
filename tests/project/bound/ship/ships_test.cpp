/*
 * Checks the providers that choose, count and weigh ship parts. Those of the ship editor work from
 * three sources: the ship tid and state that a part holds as dynamic properties, the static
 * pick-up map of the isometric display, and a list of edited uids. The tests change a source, let
 * the change through with a step, and compare the answer. Other cases pick a part by a trigger
 * overlap, by a property's value or by the main ship's type, and one counts parts while another
 * thread changes the entity map.
 */
#include <thread>

#include "binding/provider/general/reference.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/world/world_fixture.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/other_player_display_manager.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using Prop = logic::DynamicPropertyCode;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The tid of the entity Part in the tables below; kPart + 1 is Other.
constexpr Tid kPart = 7809;

/// Parts 11, 12 and 13 are of ship 5 (weight 30), 14 of ship 6 (weight 50), 10 is the main ship 500. 11, 14 and 10
/// stand on the ship. 15, of another kind, names ship 6 and stands on it too: no provider of kPart counts it.
class ShipProviders : public WorldTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
entity Part = 7809
entity Other = 7810
table ShipInfoTable
  500  type=[10101]
  5    type=[2]
  6    type=[2]
table ShipModuleInfoTable
  5  weight=30
  6  weight=50
table ShipMainInfoTable
  500  level=1
  501  level=2
)");
    for (const auto& [uid, ship, state] : std::vector<std::tuple<Uid, Tid, bool>>{
             {10, 500, true}, {11, 5, true}, {12, 5, false}, {13, 5, false}, {14, 6, true}}) {
      LoggedInEntity(uid, kPart, {{Prop::F_SHIP_TID, Int64::New(ship)}, {Prop::F_SHIP_STATE, Boolean::New(state)}});
    }
    LoggedInEntity(15, kPart + 1, {{Prop::F_SHIP_TID, Int64::New(6)}, {Prop::F_SHIP_STATE, Boolean::New(true)}});
    LogIn();
    Step();
    // The pick-up map is kept apart from F_SHIP_STATE and has to agree with it here: a part whose
    // state is true but whose flag is false counts as picked up, and so as one still to place.
    for (const Uid uid : {10, 11, 14, 15}) ShipDisplayForIsometric::PickUpStateMap()->SetItem(uid, true);
  }

  /// A provider of the ship editor, over the parts of kPart and the edited list.
  Ptr<DataProvider> ShipEditor(std::string_view type, Ptr<DataProvider> ship = nullptr) {
    // The ship field is set only after AddBound has made the provider, so its references are reset
    // before it is handed back. Without a ship the field is left alone, as the count and weight
    // providers need none.
    const Ptr<DataProvider> provider = AddBound(type, {{"editedDataProvider", Given(edited)},
                                                       {"entityTid", kPart},
                                                       {"shipDynamicPropertyId", Tid{Prop::F_SHIP_TID}},
                                                       {"stateDynamicPropertyId", Tid{Prop::F_SHIP_STATE}}});
    if (ship) {
      SetField(*provider, "dataProvider", Ref<DataProvider>(ship));
      provider->ResetReferencedDataProviders();
    }
    return provider;
  }
  // Sets the state in a transaction on the worker, then digests and steps, so the screen side has
  // heard the change when this returns. The uid must be that of an entity made in SetUp, which
  // already has the property.
  void SetState(Uid uid, bool state) {
    OnWorker([&] {
      TransactionScope transaction;
      TarnwickManager::Instance()->GetEntity(uid)->GetDynamicProperty<Boolean>(Prop::F_SHIP_STATE)->SetValue(state);
      transaction.Commit(false);
    });
    Digest();
    Step();
  }
  // Gives 0 when the provider has no entity; no entity of these tests has the uid 0.
  static Uid UidOf(Ptr<DataProvider> provider) {
    const Ptr<Entity> entity = As<Entity>(provider->Value());
    return entity ? entity->Uid() : 0;
  }
  static std::vector<std::pair<int64_t, int64_t>> Counts(Ptr<DataProvider> provider) {
    std::vector<std::pair<int64_t, int64_t>> counts;
    for (const auto& [tid, count] : *Cast<Dictionary<int64_t, Int64>>(provider->Value())) {
      counts.emplace_back(tid, count->Value());
    }
    return counts;
  }

  // The uids of the parts being edited. Part 12 is in it from the start, so it is not counted as
  // one to place, yet its weight is in the load although its state is false.
  Ref<List<Int64>> edited = List<Int64>::New(std::vector<int64_t>{12});
};

TEST_F(ShipProviders, PartsToPlaceAndTheLoadFollowStatesFlagsAndTheEditor) {
  const auto counts = ShipEditor("DPShipCountMapForBuildable");
  const auto weight = ShipEditor("DPShipWeight");
  const Ptr<Object> countMap = counts->Value();
  // A part is still to place when it is not edited and its state or its pick-up flag is false; its
  // weight counts when its state is true or it is edited. So picking up 11 raises ship 5 to 2 and
  // leaves the load at 110, while turning 14 off takes its 50 from 140 and leaves 90. The steps
  // build on each other, so their order matters.
  const struct {
    std::string_view step;
    std::function<void()> act;
    std::vector<std::pair<int64_t, int64_t>> counts;
    int64_t weight;
  } steps[] = {
      {"start", [] {}, {{5, 1}}, 30 + 50 + 30},
      {"part 11 picked up", [] { ShipDisplayForIsometric::PickUpStateMap()->SetItem(11, false); }, {{5, 2}}, 110},
      {"part 13 edited", [&] { edited->AddItem(Int64::New(13)); }, {{5, 1}}, 140},
      {"part 14 off", [&] { SetState(14, false); }, {{5, 1}, {6, 1}}, 90},
      {"part 14 edited", [&] { edited->AddItem(Int64::New(14)); }, {{5, 1}}, 140},
  };
  for (const auto& step : steps) {
    step.act();
    Step();
    EXPECT_EQ(Counts(counts), step.counts) << step.step;
    EXPECT_EQ(Shown<Int64>(weight), step.weight) << step.step;
  }
  EXPECT_TRUE(Same(countMap, counts->Value())) << "counted again in place";
}

TEST_F(ShipProviders, AnInteractionTriggerNamesThePartWhoseTaggedColliderIsInIt) {
  constexpr int64_t kTag = 3;
  const Ptr<SceneObject> reach = SceneObject::Create("Reach");
  // The area is 2 by 2 around the origin: a cabin at x = 20 is outside it, and one at 0.5 is
  // inside.
  const Ptr<BoxCollider> area = reach->AddComponent<BoxCollider>();
  area->SetTrigger(true);
  area->SetSize({2, 2});
  reach->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  const auto trigger = reach->AddComponent<fight_scene::component::TriggerAttach2D>();
  const Ptr<DataProvider> picked =
      AddBound("DPEntityForInteractionShip", {{"attach2D", Ptr<Component>(trigger)}, {"interactionTagId", kTag}});
  const Ptr<SceneObject> cabin = SceneObject::Create("Cabin");
  cabin->GetTransform()->SetLocalPosition({20, 0, 0});
  cabin->AddComponent<BoxCollider>();
  cabin->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  cabin->AddComponent<InteractionTag>([](InteractionTag& made) { made.interactionTagId = kTag; });
  // The tag only marks the collider; which part it stands for comes from the number held by this
  // reference, here the uid of part 11.
  cabin->AddComponent<DPReference>([](DPReference& made) { made.typeName = "orvanta|Orvanta.DataStructure.Int64"; })
      ->SetDataProvider(Given(Int64::New(11)));
  // An overlap is found in a physics step and reaches the provider's reader through a screen step,
  // so the two are run by turns.
  const auto settle = [this] {
    for (int i = 0; i < 3; ++i) {
      Physics::Step(0.02f);
      Step();
    }
  };
  settle();
  EXPECT_EQ(UidOf(picked), 0);
  cabin->GetTransform()->SetLocalPosition({0.5f, 0, 0});
  settle();
  EXPECT_EQ(UidOf(picked), 11) << "the uid that its reference holds";
  cabin->GetTransform()->SetLocalPosition({20, 0, 0});
  settle();
  EXPECT_EQ(UidOf(picked), 0) << "gone out again";
}

TEST_F(ShipProviders, AFreePartIsHandedOutOnceAndTheShipTidIsStillFollowed) {
  const Ref<Int64> ship = Int64::New(0);
  const auto free = ShipEditor("DPEntityForFreeShip", Given(ship));
  EXPECT_EQ(UidOf(free), 0) << "no ship asked for";
  ship->SetValue(5);
  Step();
  EXPECT_EQ(UidOf(free), 13) << "11 is on the ship, 12 edited";
  SetState(13, true);
  EXPECT_EQ(UidOf(free), 13) << "the part handed out stays the answer";
  // The hearer is attached after the state has turned true, so it can note only the change back to
  // false.
  const Ptr<binding::Hearer> hearer = binding::Hearer::Of(free);
  SetState(13, false);
  EXPECT_EQ(hearer->heard, "") << "handed out again, its state is no longer heard";
  // The pick-up flag of 14 stays true, so its state alone is what frees it.
  SetState(14, false);
  ship->SetValue(6);
  Step();
  EXPECT_EQ(UidOf(free), 14) << "the remembered part must not stop it from hearing the ship tid";

  edited->AddItem(Int64::New(14));
  ship->SetValue(5);
  Step();
  EXPECT_EQ(UidOf(free), 13) << "a new search: its state is true, but no display has added it";
}

// A provider with no value makes it again at each read, so only a dependent that is told shows that it waits.
TEST_F(ShipProviders, WithNoFreePartItWaitsForOneToLeaveTheShip) {
  const auto free = ShipEditor("DPEntityForFreeShip", Given(Int64::New(6)));
  const Ptr<binding::Hearer> hearer = binding::Hearer::Of(free);
  Step();
  EXPECT_EQ(UidOf(free), 0) << "14, the one part of ship 6, is on the ship";
  SetState(14, false);
  EXPECT_EQ(hearer->heard, "new ") << "told, without a read";
  EXPECT_EQ(UidOf(free), 14);
}

TEST_F(ShipProviders, AnEntityIsPickedByAPropertysValue) {
  const Ref<Int64> ship = Int64::New(5);
  const auto picked =
      AddBound("DPEntityForDynamicProperty",
               {{"entityTid", kPart}, {"dynamicPropertyId", Tid{Prop::F_SHIP_TID}}, {"dataProvider", Given(ship)}});
  // Parts 11, 12 and 13 all name ship 5, and 11 is the answer. Ship 6 gives 14 and not 15, which
  // is of another entity tid, and no part names ship 9.
  for (const auto& [value, expected] : std::vector<std::pair<int64_t, Uid>>{{5, 11}, {6, 14}, {9, 0}, {500, 10}}) {
    ship->SetValue(value);
    Step();
    EXPECT_EQ(UidOf(picked), expected) << value << ": the first in map order";
  }
}

TEST_F(ShipProviders, MainShipLevelsAndTheOtherPlayersShip) {
  const auto main =
      AddBound("DPEntityForMainShip",
               {{"entityTid", kPart}, {"shipDynamicPropertyId", Tid{Prop::F_SHIP_TID}}, {"mainShipType", Tid{10101}}});
  EXPECT_EQ(UidOf(main), 10);
  // With 12 in the set, part 10 no longer counts, and 12 is of ship 5, whose type is not 10101, so
  // nothing is found. The set is static and is cleared again before the checks that follow.
  OtherPlayerDisplayManager::EntityUidSet.Add(12);
  const auto othersMain =
      AddBound("DPEntityForMainShip",
               {{"entityTid", kPart}, {"shipDynamicPropertyId", Tid{Prop::F_SHIP_TID}}, {"mainShipType", Tid{10101}}});
  EXPECT_EQ(UidOf(othersMain), 0) << "only the parts of the player on display count";
  OtherPlayerDisplayManager::EntityUidSet.Clear();
  const Ref<Int64> level = Int64::New(2);
  const auto byLevel = AddBound("DPShipMainByLevel", {{"levelDataProvider", Given(level)}});
  // Bound before there is a manager, so the true at the end of the test shows that one created
  // later is noticed.
  const auto loaded = AddBound("DPShipLoadingForOther");
  EXPECT_FALSE(Shown<Boolean>(loaded)) << "without the manager there is nothing shown yet";
  SceneObject::Create("Others")->AddComponent<OtherPlayerDisplayManager>();
  Step();
  EXPECT_EQ(Shown<Int64>(byLevel), 501);
  // Level 3 has no row in ShipMainInfoTable, so the provider has no value and the check below puts
  // 0 in its place; level 1 gives ship 500.
  for (const auto& [value, expected] : std::vector<std::pair<int64_t, int64_t>>{{3, 0}, {1, 500}}) {
    level->SetValue(value);
    Step();
    EXPECT_EQ(byLevel->Value() ? Shown<Int64>(byLevel) : 0, expected) << value;
  }
  EXPECT_TRUE(Shown<Boolean>(loaded));
}

// The worker adds and removes parts while the screen counts them: each count walks one snapshot of the map taken
// under its lock, so it never sees a half-made change and always ends where it began.
TEST_F(ShipProviders, PartsAreCountedWhileTheWorkerChangesTheEntityMap) {
  const auto counts = ShipEditor("DPShipCountMapForBuildable");
  const auto weight = ShipEditor("DPShipWeight");
  const Ref<EntityMap> entities = TarnwickManager::Instance()->GetEntities();
  std::atomic<bool> done = false;
  std::jthread worker([&] {
    // Each round takes its part out before the next one is added, so at most one such part is in
    // the map at a time. Together with part 13 the count of ship 5 cannot pass 2.
    for (int round = 0; round < 200; ++round) {
      const Uid uid = 1000 + round;
      const Ref<Entity> part = Entity::New(uid, kPart, 1, 0);
      // The ship tid is set before the part enters the map, so a count that meets the part finds
      // the property already there.
      part->DynamicPropertyMap()->SetItem(Prop::F_SHIP_TID, Int64::New(5));
      entities->SetItem(uid, part);
      entities->DelItem(uid);
    }
    done = true;
  });
  // Part 13 stays unplaced throughout, so the counts have an entry for front() to read, and ship 5
  // is the only ship with parts to place.
  while (!done) {
    Step();
    EXPECT_LE(Counts(counts).front().second, 2);
  }
  // Once the worker has ended, the map is as it was at the start: part 13 alone is to be placed,
  // and the load is 30 + 50 + 30.
  worker.join();
  Step();
  EXPECT_EQ(Counts(counts), (std::vector<std::pair<int64_t, int64_t>>{{5, 1}}));
  EXPECT_EQ(Shown<Int64>(weight), 110);
}

}  // namespace
}  // namespace project

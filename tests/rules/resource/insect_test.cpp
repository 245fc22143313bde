#include "rules/resource/insect.h"
#include "rules/common.h"

#include "rules/base/visited_entities.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/table/entities.schema.h"
#include "support/rules/whole_client.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace rules {
namespace {

constexpr Tid kRecycling = logic::DynamicPropertyCode::INSECT_RECYCLE_MACHINE_RECYCLING_INSECT_LIST;
constexpr Tid kShed = 30;

/// The insects of each uid, one of each.
Ref<List<Resource>> Insects(std::initializer_list<Uid> uids) {
  const auto list = List<Resource>::New();
  for (const Uid uid : uids) list->AddItem(Resource::New(uid, 7, 1));
  return list;
}

pb::entity Holding(Uid uid, Tid tid, Ptr<List<Resource>> insects) {
  pb::entity entity;
  entity.set_uid(uid);
  entity.set_tid(tid);
  entity.set_index(uid);
  (*entity.mutable_dynamic_property())[kRecycling] = ProtobufUtility::Encode(ProtobufUtility::ToCode(insects), insects);
  return entity;
}

/// The own case ship holds insects 40 and 41 in its recycling machine; a shed holds 50 in a list of the same name.
class RecycledInsects : public WholeClientTest {
 protected:
  void SetUp() override {
    StartGame(R"(
      properties Machines = 1
        INSECT_RECYCLE_MACHINE_RECYCLING_INSECT_LIST
      entity CaseShip = 11905  infinitely
      entity Shed = 30  infinitely
    )",
              {&TypeOf<Insect>()});
    (*saved.logic.mutable_entity_map())[1] = Holding(1, EntityCodeCode::INSECT_CASE_SHIP, Insects({40, 41}));
    (*saved.logic.mutable_entity_map())[2] = Holding(2, kShed, Insects({50}));
  }
  void TearDown() override {
    VisitedEntities::EntityUids.Clear();
    WholeClientTest::TearDown();
  }
  static bool Recycled(Uid uid) { return Insect::Instance()->IsInsectRecycled(uid); }
};

TEST_F(RecycledInsects, AreThoseThatTheOwnCaseShipsMachineHasHeld) {
  EXPECT_FALSE(Recycled(40));
  LogIn();
  // It starts to follow the ship on the frame after the login.
  Await([] { return Recycled(40); });
  EXPECT_TRUE(Recycled(41));
  EXPECT_FALSE(Recycled(50)) << "not a case ship";

  // One put in later, and one taken out: it stays known when it comes back.
  const Ref<List<Resource>> machine =
      TarnwickManager::Instance()->GetEntity(1)->GetDynamicProperty<List<Resource>>(kRecycling);
  OnWorker([&] {
    machine->AddItem(Resource::New(42, 7, 1));
    machine->DelItem(0);
  });
  Settle();
  EXPECT_TRUE(Recycled(42));
  EXPECT_TRUE(Recycled(40));
}

// What the insect tracker keeps of a login outlives the test in its process.
using RecycledInsectsInItsOwnProcess = RecycledInsects;

TEST_F(RecycledInsectsInItsOwnProcess, AShipWhoseMachineListComesLaterIsFollowedOnceItArrives) {
  pb::entity bare;
  bare.set_uid(3);
  bare.set_tid(EntityCodeCode::INSECT_CASE_SHIP);
  bare.set_index(3);
  (*saved.logic.mutable_entity_map())[3] = bare;
  LogIn();
  Await([] { return Recycled(40); });
  const Ref<tarnwick::PropertyMap> properties = TarnwickManager::Instance()->GetEntity(3)->DynamicPropertyMap();
  OnWorker([&] { properties->SetItem(kRecycling, Insects({70})); });
  Settle();
  EXPECT_TRUE(Recycled(70));

  // The wait for the list ended with its arrival: a list put in its place later is not followed.
  Ref<Object> replaced;
  OnWorker([&] {
    replaced = properties->DelItem(kRecycling);
    properties->SetItem(kRecycling, Insects({71}));
  });
  Settle();
  EXPECT_FALSE(Recycled(71));
  replaced->Recycle();
}

TEST_F(RecycledInsects, AreNotTakenFromAnotherPlayersShipOnDisplay) {
  VisitedEntities::EntityUids.Add(1);
  (*saved.logic.mutable_entity_map())[3] = Holding(3, EntityCodeCode::INSECT_CASE_SHIP, Insects({60}));
  LogIn();
  Await([] { return Recycled(60); });
  EXPECT_FALSE(Recycled(40));
}

}  // namespace
}  // namespace rules

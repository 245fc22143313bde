/*
 * Runs the bag soda effect in a whole client against a test server and follows its flow requests
 * and the record it keeps in the preferences. A fire sends the percentage and leaves a record; the
 * end sends 0, the reset, and the record goes once the server accepts it. A refused reset is sent
 * again after a growing wait, and one left from an earlier run is sent at login. Requests are
 * taken in order by Sent, and Answer replies to them.
 */
#include "project/fight/sprite_effects/bag_soda_effect.h"
#include "project/common.h"

#include "engine/assets/asset_kinds.h"
#include "engine/device/preferences.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "support/project/whole_client.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using Soda = FightEffectBagSodaAddForPercent;
// These have to agree with the numbers in the feature text below, and kRefill also with the "31"
// that the test records.
constexpr Tid kBag = 30, kRefill = 31;

class BagSodaTest : public WholeClientTest {
 protected:
  void SetUp() override {
    StartGame(R"(
      entity Bag = 30  infinitely
        flow Refill = 31
          CLIENT_PARAM_DOUBLE
    )");
    // The bag is put into the saved player data before any login, so the client receives it with
    // uid 7. The map key has to be the same uid.
    pb::entity bag;
    bag.set_uid(7);
    bag.set_tid(kBag);
    bag.set_index(7);
    (*bag.mutable_dynamic_property())[tarnwick::table::DynamicPropertyCode::LEVEL] =
        ProtobufUtility::Encode(ProtobufUtility::ToCode(Int64::New(1)), Int64::New(1));
    (*saved.logic.mutable_entity_map())[7] = bag;
  }
  Ref<fight_scene::Fight> FightWithSoda(bool followParent = true) {
    auto asset = fight_scene::asset::AbilitiesAsset::Read(
        engine::AssetFile{"soda.abilities", Format(R"({{"abilityIds": [1], "nodes": [
          {{"$type": "Fight.Container.Ability", "id": 1, "children": [10]}},
          {{"$type": "Project.Fight.Effect.FightEffectBagSodaAddForPercent", "id": 10, "percent": 0.5,
            "entityTid": {0}, "flowTid": {1}, "followParent": {2}}}]}})",
                                                   kBag, kRefill, followParent ? "true" : "false")});
    auto fight = Make<fight_scene::Fight>();
    fight->Initialize(nullptr, Cast<fight_scene::asset::AbilitiesAsset>(asset), nullptr);
    Settle();
    return fight;
  }
  /// The next flow request: its entity and its one value.
  std::pair<Uid, double> Sent() {
    const pb::net_tarnwick message = Expect(Cmd::TarnwickDo);
    const pb::net_tarnwick_single& single = message.requests(0);
    EXPECT_EQ(single.flow_id(), kRefill);
    return {single.entity_uid(),
            single.parameter().at(tarnwick::table::ComputeUnitCode::CLIENT_PARAM_DOUBLE).value(0).double_value()};
  }
  // Meant to follow a Sent, as the reply goes to the fixture's current `request`. Digest lets the
  // client act on it before the test looks.
  void Answer(bool accepted) {
    pb::net_tarnwick_back reply;
    reply.set_status(accepted);
    reply.add_entity_uid(7);
    server.Reply(request, reply);
    Digest();
  }
  /// Flow requests that have come in and are not yet taken.
  int FlowRequests() {
    // Counts without taking anything out, so a request seen here is still there for the next Sent.
    server.Poll();
    return static_cast<int>(std::ranges::count_if(server.received, [](const std::string& payload) {
      return ParseMessage<pb::c2s>(payload).cmd() == Cmd::TarnwickDo.id;
    }));
  }
  // A record needs both keys: the flow to run and the entity to run it on.
  static bool Recorded() { return Preferences::Has(Soda::kFlowTidKey) && Preferences::Has(Soda::kEntityUidKey); }
};

/// One test: a second client in one process finds the tables of the first.
TEST_F(BagSodaTest, AFireIsRecordedUntilItsResetIsAcceptedAndTheNextLoginSendsIt) {
  // A record left by an earlier run goes out with the first login, and again, later and later, until accepted.
  Preferences::SetString(Soda::kEntityUidKey, "7");
  Preferences::SetString(Soda::kFlowTidKey, "31");
  LogIn();
  EXPECT_EQ(Sent(), (std::pair<Uid, double>{7, 0}));
  Answer(false);
  EXPECT_TRUE(Recorded()) << "a refused reset keeps the record";
  // Nothing at 0.5 s but a request by 0.5 + 0.7 = 1.2 s puts the first wait between the two.
  StepSeconds(0.5);
  EXPECT_EQ(FlowRequests(), 0) << "and is not sent again at once";
  StepSeconds(0.7);
  EXPECT_EQ(Sent(), (std::pair<Uid, double>{7, 0}));
  Answer(false);
  // After the second refusal nothing comes within 1.5 s, though the first wait was at most 1.2 s;
  // the request is there by 1.5 + 0.7 = 2.2 s.
  StepSeconds(1.5);
  EXPECT_EQ(FlowRequests(), 0) << "the wait doubles";
  StepSeconds(0.7);
  EXPECT_EQ(Sent(), (std::pair<Uid, double>{7, 0}));
  Answer(true);
  EXPECT_FALSE(Recorded());

  // The effect's own fire and end.
  auto fight = FightWithSoda();
  const Ptr<fight_scene::container::Ability> ability = fight->AbilityList()[0];
  ability->Fire(orvanta::Time::NowMillisecond());
  EXPECT_EQ(Sent(), (std::pair<Uid, double>{7, 0.5}));
  Answer(true);
  // Acceptance of the percentage does not clear the record, since the bag still has to be reset to
  // 0.
  EXPECT_TRUE(Recorded());
  EXPECT_EQ(Preferences::GetString(Soda::kEntityUidKey), "7");
  ability->Over();
  EXPECT_EQ(Sent(), (std::pair<Uid, double>{7, 0}));
  Answer(false);
  EXPECT_TRUE(Recorded());
  // Fired again while its reset waits, it counts as fired, and sends no second percentage over the first.
  const Ptr<Soda> soda = Cast<Soda>(ability->Effects()[0]);
  EXPECT_TRUE(soda->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_EQ(FlowRequests(), 0);
  // The new refusal starts from the short wait again: 1.2 s is enough, where the doubled one took
  // over 1.5 s. What arrives is the reset to 0, not the 0.5 of the second fire.
  StepSeconds(1.2);
  EXPECT_EQ(Sent(), (std::pair<Uid, double>{7, 0}));
  Answer(true);
  EXPECT_FALSE(Recorded());
  fight->Dispose();
}

}  // namespace
}  // namespace project

// Whole games through cuts and kills: whatever the replies confirmed is saved, once; and the check that says so.
#include "orvanta/task/task.h"
#include "rules/network/commands.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/table/structure.schema.h"
#include "support/rules/game_tasks.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "support/whole/chaos_run.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {
namespace {

pb::task Instance(Tid tid, int64_t uid, int64_t state) {
  pb::task task;
  task.set_tid(tid);
  task.set_state(state);
  if (uid != 0) (*task.mutable_extra())[Task::EXTRA_UID].set_int64_value(uid);
  return task;
}

pb::any_value Number(int64_t value) {
  pb::any_value number;
  number.set_id(DataStructureCode::INT64);
  number.set_int64_value(value);
  return number;
}

TEST(ChaosRows, PushesRepliesAndSyncsAreFoldedAndEveryDifferenceIsNamed) {
  RoleState state;
  pb::resource& seeds = *(*state.resources.mutable_resource_container_map())[1].add_resources();
  seeds.set_tid(2001);
  seeds.set_uid(7);
  seeds.set_count(8);
  (*state.resources.mutable_currency_container_map())[3].set_value(20);
  *(*state.tasks.mutable_tasks_map())[40].add_value() = Instance(40, 0, 1);
  (*state.tasks.mutable_counter_map())[71] = 2;
  (*state.talks.mutable_talks_map())[51].add_value(51);
  pb::entity& farm = (*state.logic.mutable_entity_map())[1];
  farm.set_uid(1);
  farm.set_tid(100);
  const RoleRows saved = RoleRows::Of(state);

  RoleRows confirmed = saved;
  EXPECT_EQ(RoleRows::Difference(saved, confirmed), "");
  pb::net_res_change push;
  pb::net_res_change_resource& fewer = *push.add_resources();
  fewer.set_type(pb::mod);
  fewer.set_container(1);
  *fewer.mutable_value() = seeds;
  fewer.mutable_value()->set_count(7);
  pb::net_res_change_currency& coins = *push.add_currency();
  coins.set_tid(3);
  coins.set_value(17);
  confirmed.Apply(push);
  EXPECT_EQ(RoleRows::Difference(saved, confirmed),
            "stack 1:7: saved 2001:8, confirmed 2001:7\ncurrency 3: saved 20, confirmed 17\n");

  // The other kinds, one change each: a task's instance, a counter that is added to and one that is set, a talk, an
  // entity and a property. A counter set back to where it was, and a talk that the chain already lists, are none.
  confirmed = saved;
  pb::net_task_change tasks;
  *tasks.add_tasks() = Instance(40, 0, 2);
  *tasks.add_tasks() = Instance(41, 9, 1);
  confirmed.Apply(tasks);
  pb::net_counter_change counter;
  counter.set_counter_id(71);
  counter.set_value(3);
  confirmed.Apply(counter, /*adds=*/true);
  counter.set_counter_id(72);
  counter.set_dynamic_id(1);
  counter.set_value(4);
  confirmed.Apply(counter, /*adds=*/false);
  pb::net_talk_over_back talk;
  talk.set_state(true);
  talk.add_talks(51);
  talk.add_talks(52);
  confirmed.Apply(talk);
  pb::net_tarnwick_back flows;
  pb::entity& grown = (*flows.mutable_entity_map())[1] = farm;
  grown.set_index(2);
  (*flows.mutable_dynamic_attribute())[900] = Number(5);
  confirmed.Apply(flows);
  EXPECT_EQ(
      RoleRows::Difference(saved, confirmed),
      "task 40: saved {\"tid\":\"40\",\"state\":\"1\"}, confirmed {\"tid\":\"40\",\"state\":\"2\"}\n"
      "task 41:9: saved nothing, confirmed "
      "{\"tid\":\"41\",\"state\":\"1\",\"extra\":{\"-4\":{\"int64Value\":\"9\"}}}\n"
      "counter 71: saved 2, confirmed 5\n"
      "counter 72:1: saved nothing, confirmed 4\n"
      "talk 52: saved nothing, confirmed 1\n"
      "entity 1: saved {\"uid\":\"1\",\"tid\":\"100\"}, confirmed {\"uid\":\"1\",\"tid\":\"100\",\"index\":\"2\"}\n"
      "property 900: saved nothing, confirmed {\"id\":\"2\",\"int64Value\":\"5\"}\n");

  // A data_sync names whole lists: the tasks of a tid, a chain's talks; and a later push takes an entity away.
  pb::data_sync sync;
  (*sync.mutable_update_tasks())[41];
  (*sync.mutable_update_talks())[51].add_value(51);
  (*sync.mutable_update_task_counters())[71] = 2;
  (*sync.mutable_update_task_dynamic_counters())[72].mutable_value()->insert({1, 0});
  sync.add_delete_dynamic_properties(900);
  confirmed.Apply(sync);
  pb::net_tarnwick_change gone;
  gone.add_delete_entities(1);
  confirmed.Apply(gone);
  EXPECT_EQ(RoleRows::Difference(saved, confirmed),
            "task 40: saved {\"tid\":\"40\",\"state\":\"1\"}, confirmed {\"tid\":\"40\",\"state\":\"2\"}\n"
            "entity 1: saved {\"uid\":\"1\",\"tid\":\"100\"}, confirmed nothing\n");
}

pb::net_tarnwick OneFlow(Tid flowTid, int64_t amount) {
  pb::net_tarnwick request;
  pb::net_tarnwick_single& flow = *request.add_requests();
  flow.set_entity_uid(small_game::kFarm);
  flow.set_flow_id(flowTid);
  *(*flow.mutable_parameter())[tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64].add_value() = Number(amount);
  return request;
}

// What the check reads, from the far end of the wire: each kind of change that a reply or push confirms, then the
// store doctored behind the server's back, each doctored row a line.
TEST(ChaosRows, TheStoreIsHeldAgainstWhatTheWireConfirmed) {
  using namespace small_game;
  LocalServer server;
  CuttingProxy proxy(server.Port(), 1);
  ConfirmedReplies replies;
  replies.Follow(proxy);
  WireClient client(proxy.Port());
  client.LogIn("ann");
  int64_t seq = 1;
  const pb::net_tarnwick_back reaped = client.Ask(Cmd::TarnwickDo, OneFlow(kReap, 4), ++seq);  // an entity, a coin
  ASSERT_TRUE(reaped.status());
  pb::net_task_request angler;
  angler.add_tid(kAngler);
  angler.add_uid(0);
  ASSERT_TRUE(client.Ask(Cmd::TaskStart, angler, ++seq).state());
  pb::net_counter_change catches;
  catches.set_counter_id(kCatches);
  catches.set_value(1);
  client.Ask(Cmd::CounterAdd, catches, ++seq);
  pb::net_talk_over talk;
  talk.set_talk_id(51);
  ASSERT_TRUE(client.Ask(Cmd::TalkOver, talk, ++seq).state());
  pb::data_sync sync;  // the client's own flow: one more sown
  pb::entity& sown = (*sync.mutable_update_entities())[kFarm] = reaped.entity_map().at(kFarm);
  (*sown.mutable_dynamic_property())[kSown] = Number(1);
  ASSERT_TRUE(client.Ask(Cmd::DataSync, sync, ++seq).state());
  // The proxy tells its watch just after it has passed the bytes on.
  for (int polls = 0; replies.ConfirmedCount() < 6 && polls < 30'000; ++polls) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(replies.ConfirmedCount(), 6) << replies.Summary();
  EXPECT_EQ(SavedAgainstConfirmed(server.Data(), replies), "");

  RoleStore store(server.Data() / "server", replies.RoleId());
  const RoleState before = store.Load();
  pb::data_sync doctored;
  doctored.add_delete_tasks(kAngler);
  (*doctored.mutable_update_task_counters())[kCatches] = 2;
  (*doctored.mutable_update_talks())[51];
  pb::entity farm = before.logic.entity_map().at(kFarm);
  (*farm.mutable_dynamic_property())[kReaped] = Number(9);
  (*doctored.mutable_update_entities())[kFarm] = farm;
  (*doctored.mutable_update_dynamic_properties())[777] = Number(3);
  store.Transact([&] { SaveChanges(store, doctored); });
  const std::string difference = SavedAgainstConfirmed(server.Data(), replies);
  for (const std::string_view row :
       {"task 4001: saved nothing", "counter 7100: saved 2, confirmed 1", "talk 51: saved nothing, confirmed 1",
        "entity 1: saved", "property 777: saved {"}) {
    EXPECT_THAT(difference, testing::HasSubstr(row));
  }
  EXPECT_EQ(std::ranges::count(difference, '\n'), 5) << difference;
}

// A kill falls at a seeded reply, after the scripts have been cut a few times. A cut in the middle of a flow's
// request still loses what the player did: the client fails the flow, since it cannot tell whether the server took
// it, and the script waits in vain (see `./dev play --chaos`). So these cut between requests.
class Chaos : public testing::TestWithParam<uint64_t> {};

TEST_P(Chaos, PalmIsleLosesNothingConfirmedThroughCutsAndAKill) {
  PlayInChaos(GetParam(), {{"island", "island_again"}}, Cuts::BetweenRequests);
}
INSTANTIATE_TEST_SUITE_P(Seeds, Chaos, testing::Values(2));

// Palm Isle's tree falls at the first hit that lands; the third hit, the rock's second, is cut in the middle of its
// request, so that the server never has it; the coconut's pickup is cut after the server has it, before its answer.
// Logs, stone and coconut must still reach the bag.
TEST(ChaosCut, AHitOrAPickupThatACutInterruptsIsStillTaken) {
  PlayThroughCuts(3, {"island"},
                  {{.cmd = Cmd::SceneSubDurability.id, .after = 3, .insideRequest = true},
                   {.cmd = Cmd::ScenePickup.id, .after = 1, .afterRequest = true}});
}

// The swing that fells the cave's tree is cut after the server has it, before its answer: the game sends it again,
// and the axe is a point down, on the screen and on the server, as for the swing without a cut.
TEST(ChaosCut, ASwingWhoseAnswerACutTookWearsTheAxeOnce) {
  PlayThroughCuts(4, {"dungeon"}, {{.cmd = Cmd::SceneSubDurability.id, .after = 1, .afterRequest = true}});
}

// The kitchen's second popcorn waits in the stove's queue. Its order is cut after the server has it, before the
// answer: the login after the cut brings the queue as the server keeps it, with the popcorn in it once.
TEST(ChaosCut, ADishOrderedAcrossACutBeforeItsAnswerIsQueuedOnce) {
  constexpr Tid kKitchenOrder = 302;
  PlayThroughCuts(5, {"farm"}, {{.cmd = Cmd::TarnwickDo.id, .after = 2, .afterRequest = true, .flow = kKitchenOrder}});
}

// The slime's loot is cut after the server has it, before its answer: the server has laid the loot on the cave's
// floor, and the login after the cut brings it, to be picked up into the bag, as without the cut.
TEST(ChaosCut, ALootWhoseAnswerACutTookLiesOnTheFloor) {
  constexpr Tid kSlimeLoot = 2402;
  PlayThroughCuts(6, {"dungeon"}, {{.cmd = Cmd::TarnwickDo.id, .after = 1, .afterRequest = true, .flow = kSlimeLoot}});
}

/// What `./dev play --chaos SEED` runs.
TEST(ChaosOfEveryScript, WithTheSeedGiven) {
  const char* seed = std::getenv("ISLAND_CHAOS_SEED");
  if (seed == nullptr) GTEST_SKIP() << "ISLAND_CHAOS_SEED chooses the seed";
  PlayInChaos(std::stoull(seed), EveryScriptGroup());
}

}  // namespace
}  // namespace server

// Whole games through cuts and kills: whatever the replies confirmed is saved, once.
#include "project/network/commands.h"
#include "project/protobuf/data_sync.pb.h"
#include "project/protobuf/login_section.pb.h"
#include "project/protobuf/net_resource.pb.h"
#include "support/server/chaos_run.h"

namespace server {
namespace {

TEST(ChaosHoldings, PushesAndSyncsAreFoldedAndEveryDifferenceIsNamed) {
  pb::resource_login login;
  pb::resource& seeds = *(*login.mutable_resource_container_map())[1].add_resources();
  seeds.set_tid(2001);
  seeds.set_uid(7);
  seeds.set_count(8);
  (*login.mutable_currency_container_map())[3].set_value(20);
  const Holdings saved = Holdings::Of(login);

  Holdings confirmed = saved;
  EXPECT_EQ(Holdings::Difference(saved, confirmed), "");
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
  EXPECT_EQ(Holdings::Difference(saved, confirmed),
            "stack 1:7: saved 2001:8, confirmed 2001:7\ncurrency 3: saved 20, confirmed 17\n");

  pb::data_sync sync;
  (*sync.mutable_delete_resources())[1].add_value(7);
  (*sync.mutable_update_resource_currencies())[3].set_value(20);
  sync.add_update_unlock_resources(2001);
  confirmed.Apply(sync);
  EXPECT_EQ(Holdings::Difference(saved, confirmed),
            "stack 1:7: saved 2001:8, confirmed nothing\nunlock 2001: saved nothing, confirmed 1\n");
}

// A kill falls at a seeded reply, after the scripts have been cut a few times. A cut in the middle of a flow's
// request still loses what the player did: the client fails the flow, since it cannot tell whether the server took
// it, and the script waits in vain (see `./dev play --chaos`). So these cut between requests.
class Chaos : public testing::TestWithParam<uint64_t> {};

TEST_P(Chaos, PalmIsleLosesNothingConfirmedThroughCutsAndAKill) {
  PlayInChaos(GetParam(), {{"island", "island_again"}}, Cuts::BetweenRequests);
}
INSTANTIATE_TEST_SUITE_P(Seeds, Chaos, testing::Values(2));

// Palm Isle's tree falls at the first hit that lands; the third hit to reach the server, the rock's second, is cut
// inside its request or just before it; the coconut's pickup is cut after the server has it, before its answer. Logs,
// stone and coconut must still reach the bag.
TEST(ChaosCut, AHitOrAPickupThatACutInterruptsIsStillTaken) {
  PlayThroughCuts(3, {"island"},
                  {{.cmd = Cmd::SceneSubDurability.id, .after = 2, .withinBytes = 30},
                   {.cmd = Cmd::ScenePickup.id, .after = 1, .afterRequest = true}});
}

/// What `./dev play --chaos SEED` runs.
TEST(ChaosOfEveryScript, WithTheSeedGiven) {
  const char* seed = std::getenv("ISLAND_CHAOS_SEED");
  if (seed == nullptr) GTEST_SKIP() << "ISLAND_CHAOS_SEED chooses the seed";
  PlayInChaos(std::stoull(seed), EveryScriptGroup());
}

}  // namespace
}  // namespace server

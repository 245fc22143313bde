// Whole games through cuts and kills: whatever the replies confirmed is saved, once.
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

// A kill falls at a seeded reply, after the scripts have been cut a few times. A cut in the middle of a request, or
// many cuts over the farm, may still lose what the player did (see `./dev play --chaos`), so these cut between
// requests.
class Chaos : public testing::TestWithParam<uint64_t> {};

TEST_P(Chaos, PalmIsleLosesNothingConfirmedThroughCutsAndAKill) {
  PlayInChaos(GetParam(), {{"island", "island_again"}}, Cuts::BetweenRequests);
}
INSTANTIATE_TEST_SUITE_P(Seeds, Chaos, testing::Values(2));

/// What `./dev play --chaos SEED` runs.
TEST(ChaosOfEveryScript, WithTheSeedGiven) {
  const char* seed = std::getenv("ISLAND_CHAOS_SEED");
  if (seed == nullptr) GTEST_SKIP() << "ISLAND_CHAOS_SEED chooses the seed";
  PlayInChaos(std::stoull(seed), EveryScriptGroup());
}

}  // namespace
}  // namespace server

// Whatever happens to the connection or the server, what was confirmed is there afterwards, and nothing is there twice.
#include "support/server/cutting_proxy.h"
#include "support/server/served_client.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;

class Outages : public ServedClientTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StartClient(proxy.Port());
    ASSERT_TRUE(LogIn());
  }
  void TearDown() override {
    ServedClientTest::TearDown();
    TakeErrors();  // of the failed connections
  }

  /// A burst of the client's flows and then one of the server's, all on one entity.
  void Play() {
    for (int left = random.Int32(0, 4); left > 0; --left) sown += Do(kSow);
    ++mostReaped;
    leastReaped += Do(kReap, 1);
  }

  /// Each flow changes the entity and the inventory, so half of one would show.
  void ExpectEachFlowOnce() {
    EXPECT_EQ(FarmProperty(kSown), sown);
    EXPECT_EQ(Owned(kWood), sown);
    const int64_t reaped = FarmProperty(kReaped);
    EXPECT_GE(reaped, leastReaped);
    EXPECT_LE(reaped, mostReaped);
    EXPECT_EQ(Owned(kCoin), 10 + reaped);
    leastReaped = mostReaped = reaped;
  }

  void ExpectTheServerToAgree() {
    const RoleState saved = WireClient(localServer.Port()).LogIn("ann");
    EXPECT_EQ(PropertyOf(saved, kFarm, kSown), sown);
    EXPECT_EQ(Held(saved, kWood), sown);
    EXPECT_EQ(PropertyOf(saved, kFarm, kReaped), leastReaped);
    EXPECT_EQ(saved.resources.currency_container_map().at(kPurse).value(), 10 + leastReaped);
  }

  Random random{static_cast<uint64_t>(GetParam())};
  CuttingProxy proxy{localServer.Port(), random.Bits()};
  int64_t sown = 0, leastReaped = 0, mostReaped = 0;
};

TEST_P(Outages, TheClientReconnectsAfterEachCut) {
  for (int round = 0; round < 25 && !HasFailure(); ++round) {
    proxy.CutWithin(400);
    Play();
    proxy.StopCutting();
    AwaitSync();
    ASSERT_TRUE(IsLoggedIn());
    ExpectEachFlowOnce();
  }
  EXPECT_GT(proxy.Cuts(), 8);
  ExpectTheServerToAgree();
}

TEST_P(Outages, AKilledServerSendsTheClientBackAndHasLostNothingConfirmed) {
  for (int round = 0; round < 5 && !HasFailure(); ++round) {
    int64_t confirmedSown = sown;
    std::jthread killer([this, round, delay = std::chrono::microseconds(random.Int32(0, 150'000))] {
      std::this_thread::sleep_for(delay);
      round % 2 == 0 ? localServer.Process().Kill() : localServer.Process().KillLeader();
    });
    while (IsLoggedIn()) {
      const int64_t reapedBefore = leastReaped;
      Play();
      if (leastReaped > reapedBefore) confirmedSown = sown;  // the flow went out behind their confirmation
      AwaitSync();
    }
    killer.join();

    localServer.Start();
    ASSERT_TRUE(LogIn());
    EXPECT_GE(FarmProperty(kSown), confirmedSown);
    EXPECT_LE(FarmProperty(kSown), sown);
    sown = FarmProperty(kSown);
    ExpectEachFlowOnce();
  }
  ExpectTheServerToAgree();
}

INSTANTIATE_TEST_SUITE_P(Seeds, Outages, testing::Values(1, 2, 3));

}  // namespace
}  // namespace server

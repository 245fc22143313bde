#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"

#include "engine/sdk/store.h"
#include "support/base/log_capture.h"
#include "support/engine/engine_test.h"
#include "support/rules/game_logic_test.h"

namespace rules {
namespace {

class ComplianceTest : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    InitializerForZendikSdk::Initialized = false;
    InitializerForZendikSdk::Initialize();
  }
  void TearDown() override {
    InitializerForZendikSdk::Initialized = false;
    InitializerForZendikSdk::ComplianceInitialized = false;
    InitializerForZendikSdk::ComplianceResult = false;
    InitializerForZendikSdk::ComplianceAgeState = true;
    GameLogicTest::TearDown();
  }

  const std::shared_ptr<LocalStore> store = Store::Install<LocalStore>();
};

// The mainland's store, in Chinese, with the switch of account shown, and nothing gathered or logged of its own accord.
TEST_F(ComplianceTest, TheStoreIsStartedOnceWithTheGamesOptions) {
  ASSERT_TRUE(store->options);
  const StoreOptions& options = *store->options;
  EXPECT_EQ(options.region, StoreOptions::Region::MainlandChina);
  EXPECT_EQ(options.preferredLanguage, StoreOptions::Language::SimplifiedChinese);
  EXPECT_TRUE(options.showSwitchAccount);
  EXPECT_FALSE(options.overrideBuiltInParameters || options.collectAdvertiserId || options.automaticPurchaseEvents ||
               options.logging || options.useAgeRange || options.oaidCertificate);

  store->options.reset();
  InitializerForZendikSdk::Initialize();
  EXPECT_FALSE(store->options);
}

// The start of the SDK and its end are logged in these words, under the name of the store.
TEST_F(ComplianceTest, TheStartIsLoggedAsItHappens) {
  InitializerForZendikSdk::Initialized = false;
  const base::LogCapture log;
  InitializerForZendikSdk::Initialize();
  EXPECT_THAT(log.Infos(), testing::IsSupersetOf({"Store: 初始化开始!", "Store: 初始化成功!"}));
}

// Whether a verdict still holds, whether it lets the player play, and whether they were refused for their age.
TEST_F(ComplianceTest, EachVerdictLeavesItsOwnState) {
  const struct {
    int32_t code;
    bool holds, passed, ofAge, accountChanged;
  } verdicts[] = {
      {Store::kCompliancePassed, true, true, true, false},
      {1000, false, false, true, false},
      {1001, false, false, true, true},
      {1030, true, false, true, false},
      {1050, true, false, true, false},
      {1100, true, false, false, false},
      {1200, false, false, true, false},
      {9002, false, false, true, false},
      {7, true, false, true, false},
  };
  for (const auto& verdict : verdicts) {
    SCOPED_TRACE(verdict.code);
    InitializerForZendikSdk::ComplianceAgeState = true;
    int changes = 0, overs = 0;
    const Subscription changed = InitializerForZendikSdk::OnAccountChanged.Subscribe([&] { ++changes; });
    const Subscription over = InitializerForZendikSdk::ComplianceOverEvent.Subscribe([&] { ++overs; });
    store->SendCompliance(verdict.code);
    StepFrames();
    EXPECT_EQ(InitializerForZendikSdk::ComplianceInitialized, verdict.holds);
    EXPECT_EQ(InitializerForZendikSdk::ComplianceResult, verdict.passed);
    EXPECT_EQ(InitializerForZendikSdk::ComplianceAgeState, verdict.ofAge);
    EXPECT_EQ(changes, verdict.accountChanged ? 1 : 0);
    EXPECT_EQ(overs, 1);
  }
}

}  // namespace
}  // namespace rules

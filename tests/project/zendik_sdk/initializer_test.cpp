/*
 * Runs the agreement, both SDK initializers and the scripted store together and checks what can be
 * seen of them: the stored key, the static flags, the order of events and the analytics records.
 * The flags belong to the process, so the fixture resets them before a test, and a test can act
 * out a new start by resetting them again while the stored key stays. One test goes from opening
 * the protocol through the acceptance to a second start; the other sends compliance codes through
 * the store.
 */
#include "engine/device/preferences.h"
#include "engine/sdk/store.h"
#include "project/common.h"
#include "project/zendik_sdk/initializer/initializer_for_zendik_sdk.h"
#include "project/zendik_sdk/open_protocol.h"
#include "project/zendik_sdk/store_login.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"
#include "rules/zendik_sdk/reporter/system_reporters.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace project {
namespace {

using testing::ElementsAre;
using Sdk = InitializerForZendikSdk;
using Protocol = DROpenProtocolForZendikSdk;

/// A device on which the agreement was never accepted, in a process that has not started the SDKs.
class AgreementTest : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // The key outlives the flags, so one left by an earlier test would let Open() confirm at once.
    Preferences::Delete(Protocol::kOpenKey);
    NewProcess();
  }

  /// The process-wide state as a new start finds it.
  static void NewProcess() {
    // The stored key is left alone here; that is what lets a test call this midway and see a kept
    // acceptance take effect.
    Protocol::ProtocolConfirmed = false;
    zendik_sdk::InitializerForZendikSdk::m_Initialized = false;
    Sdk::Initialized = false;
    Sdk::ComplianceInitialized = false;
    Sdk::ComplianceResult = false;
    // Starts true, unlike the other flags; of the codes tested below, 1100 alone turns it false.
    Sdk::ComplianceAgeState = true;
  }

  // Empties the list as it hands it over, so a check sees just the events since the last one.
  std::vector<std::string> Calls() { return std::exchange(m_Calls, {}); }
  /// For the life of the test only: the events are the process's.
  void Hear(Event<>& event, std::string name) {
    m_Hearing.push_back(event.Subscribe([this, name = std::move(name)] { m_Calls.push_back(name); }));
  }

  const std::shared_ptr<RecordedAnalytics> analytics = Started(RecordedAnalytics::Start());
  const std::shared_ptr<LocalStore> store = Store::Install<LocalStore>();

 private:
  static std::shared_ptr<RecordedAnalytics> Started(std::shared_ptr<RecordedAnalytics> analytics) {
    // The recorder has been started by the time the argument arrives, so clearing the flag here
    // undoes whatever that start did to it.
    Sdk::Initialized = false;
    return analytics;
  }

  std::vector<std::string> m_Calls;
  // Declared after m_Calls and so destroyed before it: no handler is left that could push into a
  // dead list.
  std::vector<Subscription> m_Hearing;
};

TEST_F(AgreementTest, AcceptingStartsBothSdksOnceAndIsKeptForLaterStarts) {
  Hear(Sdk::OnInitialized, "initialized");
  Hear(Protocol::OnProtocolConfirmed, "confirmed");
  Protocol::Open();  // what the renderer does when the scene starts
  EXPECT_FALSE(Protocol::IsProtocolConfirmed() || Sdk::Initialized || store->options);
  // Reported before the SDK is up, this click is dropped, not queued: after the acceptance the two
  // loading steps are the only records.
  ButtonClickEventReporter().ReportEvent({ButtonClickEventReporter::ButtonType::Letter, "3"});
  EXPECT_THAT(analytics->Take(), ElementsAre());

  Protocol::OnConfirmProtocol();
  EXPECT_EQ(Preferences::GetInt(Protocol::kOpenKey), 1);
  EXPECT_TRUE(Sdk::Initialized && zendik_sdk::InitializerForZendikSdk::m_Initialized);
  // The order matters: a listener of the confirmation finds the SDK already initialised.
  EXPECT_THAT(Calls(), ElementsAre("initialized", "confirmed"));
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(loading {"stepId":1})", R"(loading {"stepId":2})"));
  ASSERT_TRUE(store->options);
  EXPECT_EQ(store->options->preferredLanguage, StoreOptions::Language::SimplifiedChinese);
  EXPECT_TRUE(store->options->showSwitchAccount);
  EXPECT_FALSE(store->options->useAgeRange || store->options->logging || store->options->collectAdvertiserId);

  // With the options cleared, a second start of the store would show, as it would set them again.
  store->options.reset();
  Protocol::OnConfirmProtocol();
  Protocol::Open();
  EXPECT_THAT(Calls(), ElementsAre());
  EXPECT_THAT(analytics->Take(), ElementsAre());
  EXPECT_FALSE(store->options);

  // The key still holds 1, so Open() alone starts both SDKs, without a new acceptance.
  NewProcess();
  Protocol::Open();
  EXPECT_TRUE(Sdk::Initialized && store->options);
  EXPECT_THAT(Calls(), ElementsAre("initialized", "confirmed"));
}

TEST_F(AgreementTest, EachComplianceResultSetsTheFlagsAndTellsTheLoginScreen) {
  // Accepting initialises the SDK, which is what listens for the store's compliance codes.
  Protocol::OnConfirmProtocol();
  Hear(Sdk::ComplianceOverEvent, "over");
  Hear(Sdk::OnAccountChanged, "account changed");
  Hear(DRLogoutForSdk::OnLogout, "logged out");
  struct Row {
    int32_t code;
    bool initialized, result, ageState;
    std::vector<std::string> calls;
  };
  // The rows run in order over the same statics, so a flag must be written both ways: 1001 leaves
  // ComplianceInitialized false and 1030 has to bring it back to true. Where a code also signs out
  // or changes the account, "over" comes last.
  const Row rows[] = {
      {500, true, true, true, {"over"}},
      {1000, false, false, true, {"over"}},
      {1001, false, false, true, {"account changed", "over"}},
      {1030, true, false, true, {"over"}},
      {1050, true, false, true, {"over"}},
      {1100, true, false, false, {"logged out", "over"}},
      {1200, false, false, true, {"over"}},
      {9002, false, false, true, {"over"}},
      {42, true, false, true, {"over"}},  // outside the table: no pass
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    // False is what the 1100 row alone expects, so in the other rows a code that did not write the
    // flag would fail.
    Sdk::ComplianceAgeState = false;
    store->SendCompliance(row.code);
    Settle();
    EXPECT_EQ(Sdk::ComplianceInitialized, row.initialized);
    EXPECT_EQ(Sdk::ComplianceResult, row.result);
    EXPECT_EQ(Sdk::ComplianceAgeState, row.ageState);
    EXPECT_EQ(Calls(), row.calls);
  }
}

}  // namespace
}  // namespace project

/*
 * Runs the store login against a scripted store and checks what the client sees of it: the static
 * account fields, the events, the log and the data providers. LoginAsync() takes the store's
 * outcome, tries again after failures and ends in the error dialog or with the id, token and name
 * set; a logout clears them. This takes many frames, so the tests step time until the login is
 * over before they look. The fields and flags are statics, which the fixture sets anew for a test.
 */
#include "project/zendik_sdk/store_login.h"
#include "engine/device/preferences.h"
#include "engine/sdk/store.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "project/zendik_sdk/initializer/initializer_for_zendik_sdk.h"
#include "project/zendik_sdk/open_protocol.h"
#include "project/zendik_sdk/sdk_enabled.h"
#include "rules/network/server_failure.h"
#include "rules/table/text.schema.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"
#include "support/binding/binding_test.h"
#include "support/rules/error_texts.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;
using Login = DRLoginForZendikSdk;
using Outcome = StoreLogin::Outcome;

class StoreLoginTest : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // The token carries a text that Infos() searches the log for, so the two must be changed
    // together.
    store->account = {"open-1", "union-1", "Ann", "ann@example.org", R"({"token":"secret-77"})"};
    Login::AccountId.reset();
    Login::Token.reset();
    Login::AccountName.clear();
    // Set by hand, so logins run without Initialize(); a test that needs the store's compliance
    // codes has to call it itself.
    InitializerForZendikSdk::Initialized = true;
    InitializerForZendikSdk::ComplianceAgeState = true;
    // The text belongs to the process, so one left by an earlier test would pass for a new dialog.
    ErrorHandler::_text.clear();
    Settle();  // what the login started at the end of its frame
  }
  void TearDown() override {
    InitializerForZendikSdk::Initialized = false;
    GameLogicTest::TearDown();
  }

  /// Runs a login to its end, retries included.
  void LogInToStore() {
    Login::LoginAsync();
    AwaitLogin();
  }
  /// Three retries take a second and a half.
  void AwaitLogin() {
    // The retries take 1.5 of these 2.5 seconds; the rest leaves room for the frames in which the
    // store answers.
    StepSeconds(2.5);
    Settle();
  }
  // Hands over the events and empties the list, so a bare call drops what has been heard so far.
  std::vector<std::string> Heard() { return std::exchange(heard, {}); }
  void Hear(Event<>& event, std::string name) {
    subscriptions.push_back(event.Subscribe([this, name] { heard.push_back(name); }));
  }
  /// The log, which must never hold the token.
  std::vector<std::string> Infos() {
    const std::vector<std::string> infos = log.Infos();
    // Checks the lines as it collects them, so a call that ignores the result is still a test of
    // the log.
    for (const std::string& line : infos) EXPECT_THAT(line, Not(HasSubstr("secret-77")));
    return infos;
  }

  const std::shared_ptr<LocalStore> store = Store::Install<LocalStore>();
  std::vector<std::string> heard;
  std::vector<Subscription> subscriptions;
};

TEST_F(StoreLoginTest, ALoginWithoutARememberedAccountSignsOutFirstAndKeepsTheAccount) {
  Hear(DRLogoutForSdk::OnLogout, "logout");
  Hear(Login::OnLoginSuccess, "login");
  LogInToStore();
  EXPECT_THAT(Heard(), ElementsAre("logout", "login"));
  // The account goes by its union id, not its open id, and that is also the id the store is asked
  // to check.
  EXPECT_EQ(Login::AccountId, "union-1");
  EXPECT_EQ(Login::Token, R"({"token":"secret-77"})");
  EXPECT_EQ(Login::AccountName, "Ann");
  EXPECT_THAT(store->checkedUsers, ElementsAre("union-1"));
  EXPECT_TRUE(log.Contains("登录成功: open-1, union-1, Ann, ann@example.org！"));
  Infos();

  // A logout forgets it. The login and the logout are logged under the store's tag, as its start is.
  DRLogoutForSdk::Logout();
  EXPECT_THAT(Infos(), IsSupersetOf({"Store: 开始登录！", "Store: 用户登出！"}));
  EXPECT_FALSE(Login::AccountId || Login::Token);
  EXPECT_EQ(Login::AccountName, "");
}

TEST_F(StoreLoginTest, ACancelledLoginLeavesNothingAndAllowsANewOneAtOnce) {
  store->loginOutcomes = {Outcome::Cancelled};
  const Ptr<DataProvider> state = AddBound("Project.Tarnwick.DataProvider.DPLoginStateForZendikSdk");
  LogInToStore();
  EXPECT_TRUE(log.Contains("用户取消登录！"));
  // A cancelled login is not tried again: a retry would find the list of outcomes used up and
  // succeed, and this would be true.
  EXPECT_FALSE(Shown<Boolean>(state));
  EXPECT_FALSE(Login::Token);
  LogInToStore();
  EXPECT_TRUE(Shown<Boolean>(state));
}

TEST_F(StoreLoginTest, FailuresAreTriedAgainThreeTimesThenThroughTheErrorDialog) {
  // The list covers the first attempt and two retries; the third retry finds it empty and
  // succeeds.
  store->loginOutcomes = {Outcome::Failed, Outcome::Failed, Outcome::Failed};
  LogInToStore();
  EXPECT_EQ(Login::AccountId, "union-1");
  // Each failure logs what failed, then that the login did, then the retry.
  const std::vector<std::string> errors = TakeErrors();
  // Three failures of three lines each: errors[0] is the cause, errors[1] quotes it, errors[2]
  // announces the retry.
  ASSERT_EQ(errors.size(), 9u);
  EXPECT_EQ(errors[1], Format("登录失败[{0}]！", errors[0]));
  EXPECT_EQ(errors.back(), "登录失败，进行第3次重试！");

  // Left in place, the token of the first login would hide that the second one gets none.
  Login::Token.reset();
  store->loginOutcomes = {Outcome::Failed, Outcome::Failed, Outcome::Failed, Outcome::Failed};
  LogInToStore();
  // The fourth failure has no retry left and logs two lines, so 3 × 3 + 2 = 11.
  EXPECT_EQ(TakeErrors().size(), 11u);
  EXPECT_EQ(ErrorHandler::_text, ErrorDescription(table::ErrorCode::HALVEX_SDK_LOGIN_FAILED).value_or(""));
  EXPECT_FALSE(Login::Token);
  // Closing the dialog starts afresh.
  ErrorHandler::_text.clear();
  // Raised in place of the player's click. The outcomes are used up by now, so the login that it
  // starts succeeds.
  ErrorHandler::OnClose.Raise();
  AwaitLogin();
  EXPECT_TRUE(Login::Token);
}

TEST_F(StoreLoginTest, ASecondLoginWaitsForTheFirst) {
  Login::LoginAsync();
  Login::LoginAsync();
  EXPECT_TRUE(log.Contains("已有登录任务进行中！"));
  StepUntil([] { return !Login::LoginTaskRunning(); });
  Settle();
  // One checked user for two calls: the second call found the first under way and ran no login of
  // its own.
  EXPECT_EQ(store->checkedUsers.size(), 1u);
}

TEST_F(StoreLoginTest, ASilentLoginTakesOnlyARememberedAccount) {
  // Empty until the callback comes, so that no answer yet can be told from the answer false.
  std::optional<bool> found;
  Hear(Login::OnLoginSuccess, "login");
  Login::TrySilenceLogin([&](bool account) { found = account; });
  StepUntil([&] { return found.has_value(); });
  EXPECT_FALSE(*found);
  EXPECT_FALSE(Login::AccountId);
  EXPECT_THAT(Heard(), ElementsAre());

  LogInToStore();
  // Drops the event of the ordinary login, so that the next check hears the silent one alone.
  Heard();
  // Clears the client's field but not the store's memory of the account, which the silent login
  // then finds.
  Login::AccountId.reset();
  found.reset();
  Login::TrySilenceLogin([&](bool account) { found = account; });
  StepUntil([&] { return found.has_value(); });
  EXPECT_TRUE(*found);
  EXPECT_EQ(Login::AccountId, "union-1");
  EXPECT_THAT(Heard(), ElementsAre("login"));
  EXPECT_TRUE(log.Contains("静默登录: open-1, union-1, Ann, ann@example.org！"));

  const Ptr<DataRenderer> silent = AddBound<DataRenderer>("Project.Tarnwick.DataProvider.DRSilentLogin");
  Settle();  // it initialises within the frame's budget
  silent->Do();
  // The store answers each question a frame later, and this asks twice.
  StepUntil([&] { return !heard.empty(); });
  EXPECT_TRUE(log.Contains("开始静默登录！[open-1"));
  EXPECT_THAT(Heard(), ElementsAre("login"));
  Infos();
}

TEST_F(StoreLoginTest, TheLoginStateFollowsALogoutEvenWhenItStartedSignedIn) {
  LogInToStore();
  // Bound after the login, the providers have missed its event and must read the state as it
  // stands.
  const Ptr<DataProvider> state = AddBound("Project.Tarnwick.DataProvider.DPLoginStateForZendikSdk");
  const Ptr<DataProvider> user = AddBound("Project.Tarnwick.DataProvider.DPUserIdForZendikSdk");
  const Ptr<DataProvider> name = AddBound("Project.Tarnwick.DataProvider.DPSDKAccountName");
  EXPECT_TRUE(Shown<Boolean>(state));
  EXPECT_EQ(Shown<String>(user), "union-1");
  EXPECT_EQ(Shown<String>(name), "Ann");
  DRLogoutForSdk::Logout();
  Step();
  EXPECT_FALSE(Shown<Boolean>(state));
  EXPECT_EQ(Shown<String>(name), "");

  LogInToStore();
  Step();
  EXPECT_TRUE(Shown<Boolean>(state));
  // Raised without a logout: the account change by itself is enough to show as signed out.
  InitializerForZendikSdk::OnAccountChanged.Raise();
  Step();
  EXPECT_FALSE(Shown<Boolean>(state));
}

// Bound before the agreement starts the SDK, the agreement's and the account's providers wait for the start, then
// follow the acceptance and the login.
TEST_F(StoreLoginTest, ProvidersBoundBeforeTheSdkStartsFollowTheAgreementAndTheLogin) {
  using Protocol = DROpenProtocolForZendikSdk;
  // Undoes the fixture's flag and any kept acceptance, so that the providers are bound with
  // nothing started.
  InitializerForZendikSdk::Initialized = false;
  Protocol::ProtocolConfirmed = false;
  Preferences::Delete(Protocol::kOpenKey);
  const Ptr<DataProvider> agreed = AddBound("Project.Tarnwick.DataProvider.DPProtocolStateForZendikSdk");
  const Ptr<DataProvider> state = AddBound("Project.Tarnwick.DataProvider.DPLoginStateForZendikSdk");
  const Ptr<DataProvider> user = AddBound("Project.Tarnwick.DataProvider.DPUserIdForZendikSdk");
  EXPECT_FALSE(Shown<Boolean>(agreed));
  EXPECT_FALSE(Shown<Boolean>(state));

  Protocol::OnConfirmProtocol();
  Step();
  EXPECT_TRUE(Shown<Boolean>(agreed));
  LogInToStore();
  EXPECT_TRUE(Shown<Boolean>(state));
  EXPECT_EQ(Shown<String>(user), "union-1");
  // Neither of these is reset by the fixture, so a later test would find them still set.
  Protocol::ProtocolConfirmed = false;
  zendik_sdk::InitializerForZendikSdk::m_Initialized = false;
}

TEST_F(StoreLoginTest, TheStoresChecksSignOutForAgeAndAnAccountChangeShowsSignedOut) {
  InitializerForZendikSdk::Initialized = false;
  InitializerForZendikSdk::Initialize();  // which hears the store's checks
  const Ptr<DataProvider> state = AddBound("Project.Tarnwick.DataProvider.DPLoginStateForZendikSdk");
  const Ptr<DataProvider> age = AddBound("Project.Tarnwick.DataProvider.DPAgeStateForSdk");
  LogInToStore();
  EXPECT_TRUE(Shown<Boolean>(state));
  // The provider shows the reverse of ComplianceAgeState: false while the flag is true, and true
  // once 1100 has cleared it.
  EXPECT_FALSE(Shown<Boolean>(age));

  Hear(InitializerForZendikSdk::OnAccountChanged, "changed");
  // 1001 is told as an account change, while 1100 further down is a logout, which clears the token
  // as well.
  store->SendCompliance(1001);
  Settle();
  EXPECT_THAT(Heard(), ElementsAre("changed"));
  EXPECT_FALSE(Shown<Boolean>(state));

  LogInToStore();
  EXPECT_TRUE(Shown<Boolean>(state));
  store->SendCompliance(1100);
  Settle();
  EXPECT_TRUE(Shown<Boolean>(age));
  EXPECT_FALSE(Shown<Boolean>(state));
  EXPECT_FALSE(Login::Token);
  // A code outside the table is no pass.
  store->SendCompliance(4242);
  Settle();
  // An unknown code still counts as an answer, so this is true although the result is false.
  EXPECT_TRUE(InitializerForZendikSdk::ComplianceInitialized);
  EXPECT_FALSE(InitializerForZendikSdk::ComplianceResult);
}

TEST_F(StoreLoginTest, ALoginWithoutATokenIsAFailure) {
  // The store goes on reporting success; it is the login that takes the empty token for a failure
  // and ends in the error dialog.
  store->account.accessToken.clear();
  const Ptr<DataProvider> state = AddBound("Project.Tarnwick.DataProvider.DPLoginStateForZendikSdk");
  EXPECT_FALSE(Shown<Boolean>(state));
  LogInToStore();
  const std::vector<std::string> errors = TakeErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_THAT(errors.front(), HasSubstr("SDK 登录成功后返回的AccessToken为空！"));
  EXPECT_EQ(ErrorHandler::_text, ErrorDescription(table::ErrorCode::HALVEX_SDK_LOGIN_FAILED).value_or(""));
}

TEST_F(StoreLoginTest, TheBuildsSdksAndTheAgeCheckAreShown) {
  using Role = DPSDKEnabled::Role;
  // The columns are the role, the two SDKs asked for and the expected answer. They fit a build
  // with the second SDK and without the first: Any is met by asking for both but not by the first
  // alone, and All is met by the second alone but not by both.
  const std::tuple<Role, bool, bool, bool> cases[] = {{Role::Any, true, true, true},
                                                      {Role::Any, true, false, false},
                                                      {Role::All, true, true, false},
                                                      {Role::All, false, true, true}};
  for (const auto& [role, zendik, quorle, enabled] : cases) {
    const Ptr<DataProvider> provider = AddBound("Project.Tarnwick.DataProvider.DPSDKEnabled",
                                                {{"role", role}, {"ZENDIK_SDK", zendik}, {"QUORLE_SDK", quorle}});
    EXPECT_EQ(Shown<Boolean>(provider), enabled) << static_cast<int>(role) << zendik << quorle;
  }
  for (const char* type : {"DPIsSdk", "DPIsQuorSdk"}) {
    EXPECT_TRUE(Shown<Boolean>(AddBound(Format("Project.Tarnwick.DataProvider.{0}", type))));
  }
  // Without any messages the value is still a list, of count 0.
  EXPECT_EQ(Cast<List<Int64>>(AddBound("Project.Tarnwick.DataProvider.DPBillMessagesForZendikSdk")->Value())->Count(),
            0);

  const Ptr<DataProvider> age = AddBound("Project.Tarnwick.DataProvider.DPAgeStateForSdk");
  EXPECT_FALSE(Shown<Boolean>(age));
  // The flag is a plain static that tells nobody of a change, so the event has to be raised for
  // the provider to look again.
  InitializerForZendikSdk::ComplianceAgeState = false;
  InitializerForZendikSdk::ComplianceOverEvent.Raise();
  Step();
  EXPECT_TRUE(Shown<Boolean>(age));
}

}  // namespace
}  // namespace project

/*
 * Drives the login screen of a whole client against a scripted server, from the press of the
 * button to the game's data or a refusal. A login asks for the roles first and then logs in; the
 * helpers answer these two requests, and a test departs from that path where its case needs it.
 * Progress is read from the done flag, the loading dialog, the stored preferences and the errors
 * shown. Later fixtures add the reconnect form and a scripted store whose verdict can hold a login
 * back. Much of the state is static, so set-up and tear-down put some of it back by hand.
 */
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "engine/sdk/store.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/network/network_manager.h"
#include "project/base/dp_role_uid.h"
#include "project/base/error_handler.h"
#include "project/base/loading_dialog.h"
#include "project/bound/login/accounts.h"
#include "project/bound/login/login_flow.h"
#include "project/common.h"
#include "project/network/re_connect_form.h"
#include "project/scene/scene_manager.h"
#include "project/zendik_sdk/store_login.h"
#include "rules/interface_implement/tarnwick_asset_implement.h"
#include "rules/network/network_manager.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/table/structure.schema.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"
#include "startup/hot_update.h"
#include "support/base/clean_slate.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/project/whole_client.h"
#include "support/rules/recorded_analytics.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

// The base of the fixtures below. Its screen carries the update check, the accounts, the login
// renderer and a loading dialog as a child.
class LoginScreen : public WholeClientTest {
 protected:
  // The order matters: a template is written before it is instantiated, the form root stands
  // before the game starts, and the login screen comes last, when tables and strings are there.
  void SetUp() override {
    content.Write("login.template", R"({"components": {"HotUpdate": {}, "DPAccountsForDev": {}, "DPLoginState": {},
        "DPStorageForString#server": {}, "DPStorageForString#account": {}, "DPStorageForBool#done": {},
        "DRLoginForDev": {"serverDataProvider": ":server", "accountDataProvider": ":account",
                          "accountsDataProvider": ".", "statusDataProvider": ":done"}},
      "children": {"Dialog": {"components": {"UIText": {}, "DPStorageForString": {},
        "DRText": {"dataProvider": ".", "targetText": "."}, "LoadingDialog": {"drText": ".", "storageForString": "."}}}}})");
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartGame(
        "table ErrorTable\n  NET_CONNECT_ERROR desc=1\n  SERVER_ERROR desc=2\n  LOGIN_KICK desc=3\n"
        "  LOGIN_OTHER desc=4",
        {&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    // Ids 1 to 4 are the desc values of the error table above, so a test can recognise an error by
    // its text. The last is the queue's text, whose {0} takes the number of those ahead.
    for (const auto& [id, text] :
         {std::pair{1, "no server"}, {2, "broken"}, {3, "kicked"}, {4, "elsewhere"}, {300010, "{0} ahead"}}) {
      LocalizationManager::Instance()->AddRawString(id, text);
    }
    screen = AssetManager::InstantiateAsset("login");
    Settle();
    Type("typed");
  }

  // Index 1 is the account, because the template lists the server's storage before it.
  void Type(const std::string& account) { screen->FindComponents<DPStorageForString>().at(1)->SetValue(account); }
  void Press() { screen->FindComponent<DataRenderer>()->Do(); }
  bool Done() const { return Shown<Boolean>(screen->FindComponent<DPStorageForBool>()); }
  std::string DialogText() const { return Shown<String>(LoadingDialog::DialogInstance()->storageForString); }

  /// Returns the login request that follows.
  pb::net_login AnswerLookup() {
    // Replies go to the request received last, so an Expect has to come before each Reply.
    Expect(Cmd::LookupRoles);
    pb::net_lookup_roles_back roles;
    // Differs from the typed account, so a test can tell which of the two names the login uses.
    roles.set_channel_uid("known");
    server.Reply(request, roles);
    return Expect(Cmd::Login);
  }
  void AnswerLogin() {
    server.Reply(request, LoginBack());
    // Waits for the screen's flag and for the data manager, as either alone would leave the other
    // half of the login unchecked.
    Await([&] { return Done() && DataSyncManager::Instance()->LoginSuccess(); });
  }
  // The smallest reply the tests log in with: a role, a table version and six sections with
  // nothing but their ids. Without the sections it is refused, as a later test shows.
  static pb::net_login_back LoginBack() {
    pb::net_login_back reply;
    reply.set_role_id(42);
    reply.set_db_ver("1");
    using Code = DataStructureCode;
    for (const int64_t id : {Code::ROLE_LOGIN, Code::RESOURCE_LOGIN, Code::TASK_LOGIN, Code::TARNWICK_LOGIN,
                             Code::TALK_LOGIN, Code::SCENE_LOGIN}) {
      reply.add_data()->set_id(id);
    }
    return reply;
  }
  /// The form is the game's setting, which outlives the test unless it is named away again.
  void NameTheReconnectForm(const std::string& name) {
    SceneObject::Create("Setting")->AddComponent<ReConnectForm>([&](ReConnectForm& form) { form.template_ = name; });
    Step();
  }
  /// Frames for a while, in real time, with the server answering connects; what the client sends collects.
  void Linger() {
    // Waits out the full half second, since that a message is not sent can be shown only by giving
    // it time to arrive. The short sleep keeps the loop from spinning.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
         std::chrono::steady_clock::now() < end;) {
      server.Poll();
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  TempContent content;
  // Weak, so the fixture does not keep the screen alive in tests that destroy it.
  Weak<SceneObject> screen;
};

TEST_F(LoginScreen, LogsInUnderTheServersNameAndForgetsAnotherAccountsData) {
  Preferences::SetInt("SeenTips", 1);
  Preferences::SetString("LocalizationConfig.Language", "English");
  SceneManager::SetReportGameLoaded(true);  // by the game before a logout
  Press();
  EXPECT_TRUE(LoadingDialog::IsShown());
  EXPECT_FALSE(SceneManager::ReportGameLoaded()) << "the first scene after this login reports the game loaded again";
  const pb::net_login login = AnswerLookup();
  EXPECT_EQ(login.channel_uid(), "known");
  EXPECT_EQ(login.device().mac(), Device::Id());
  AnswerLogin();

  EXPECT_EQ(DPRoleUid::RoleUid(), 42);
  EXPECT_EQ(DPAccountsForDev::GetCurrentAccount(), "known");
  // No earlier login is stored here, so this counts as another account and its data goes, while
  // the language setting stays.
  EXPECT_FALSE(Preferences::Has("SeenTips"));
  EXPECT_EQ(Preferences::GetString("LocalizationConfig.Language"), "English");
  // What it stores lets the next login of this account, on these tables and this build, keep its data.
  EXPECT_EQ(Preferences::GetString("DPAccountsForDev.DbVer"), "1");
  EXPECT_EQ(Preferences::GetString("DPAccountsForDev.Version"), Device::ApplicationVersion());
}

// The same account, on the same tables and build, keeps what it stored on the device.
TEST_F(LoginScreen, TheLoginStateTurnsTrueWithTheLoginAndAReturnToTheLoginIsPulsed) {
  const Ptr<DataProvider> state = AddBound("DPLoginState"), back = AddBound("DPLoginEnterState");
  EXPECT_FALSE(Shown<Boolean>(state));
  Press();
  AnswerLookup();
  AnswerLogin();
  Settle();
  EXPECT_TRUE(Shown<Boolean>(state));
  EXPECT_FALSE(Shown<Boolean>(AddBound("DPLoginTakenOver"))) << "a login of its own";

  std::vector<bool> pulsed;
  // The value is back at false by the time the event returns, so the pulse can be seen only by
  // listening. The subscription must be held for as long as it is to hear.
  const Subscription hearing =
      Cast<Boolean>(back->Value())->OnValueChanged.Subscribe([&](Ptr<Object>, const bool&, const bool& now) {
        pulsed.push_back(now);
      });
  rules::NetworkManager::Instance()->EnterLoginEvent.Raise();  // nothing of the client raises it yet
  EXPECT_EQ(pulsed, (std::vector{true, false}));
  EXPECT_FALSE(Shown<Boolean>(back));
}

TEST_F(LoginScreen, TheSameAccountAgainKeepsItsData) {
  // All three entries match the coming login: the table version of LoginBack, this build, and the
  // name the lookup returns. That is what spares SeenTips, which the first test loses.
  Preferences::SetString("DPAccountsForDev.DbVer", "1");
  Preferences::SetString("DPAccountsForDev.Version", Device::ApplicationVersion());
  Preferences::SetString("DPAccountsForDev.Current", "known");
  Preferences::SetInt("SeenTips", 1);
  Press();
  AnswerLookup();
  AnswerLogin();
  EXPECT_EQ(DPAccountsForDev::GetCurrentAccount(), "known");
  EXPECT_TRUE(Preferences::Has("SeenTips"));
}

// Back on the login screen after play, the scene played before is no game to show: the dialog stays until the way
// into the game begins.
TEST_F(LoginScreen, TheDialogStaysUntilTheWayIntoTheGameBegins) {
  // With a scene already set, a dialog that closed as soon as some scene was there would close too
  // early.
  AssetManager::Instance()->SetCurrentScene("isle");
  Press();
  AnswerLookup();
  AnswerLogin();
  Step(3);
  EXPECT_TRUE(LoadingDialog::IsShown());
  SceneLoadingForCircularForm::IsLoading = true;
  Step();
  // The flag is static; it is put back before the check, so it does not reach the next test even
  // if the check fails.
  SceneLoadingForCircularForm::IsLoading = false;
  EXPECT_FALSE(LoadingDialog::IsShown());
}

TEST_F(LoginScreen, TheNextGameInTheProcessWaitsForItsOwnTables) {
  // Makes sure the tables were loaded, or the check after the clean slate would pass for nothing.
  ASSERT_TRUE(TarnwickAssetImplement::LoadOver());
  base::CleanSlate();
  EXPECT_FALSE(TarnwickAssetImplement::LoadOver()) << "its login would read the values before their kinds are known";
}

TEST_F(LoginScreen, ASecondPressIsIgnoredUntilTheFirstIsRefused) {
  Type("store:me");
  Press();
  // This account goes out as typed, although the lookup answered with another name; a plain one
  // takes the server's.
  EXPECT_EQ(AnswerLookup().channel_uid(), "store:me");
  // The login is still unanswered, so this press must send nothing. That shows below, where the
  // server has received no further request after the refusal.
  Press();
  server.Refuse(request, R"({"type": 1004010})");
  Drain();
  EXPECT_THAT(server.received, testing::IsEmpty());
  EXPECT_EQ(TakeShownError(), "kicked");
  EXPECT_FALSE(LoadingDialog::IsShown());

  // The refusal has lifted the lock, so the same press now starts again with the lookup.
  Press();
  Expect(Cmd::LookupRoles);
}

// Once the lookup is answered, the login holds off another press for the ten seconds after its own, and no longer.
TEST_F(LoginScreen, ALoginHoldsOffAnotherPressForTenSecondsFromItsOwn) {
  Press();
  AnswerLookup();
  // The lock is the time of the login in milliseconds, and 0 would mean that none is held.
  const int64_t pressed = rules::NetworkManager::Instance()->LoginLock();
  ASSERT_NE(pressed, 0);
  // The upper end is open: 9,999 ms after the login it still holds, at 10,000 it is over.
  EXPECT_TRUE(LoginFlow::IsLocked(pressed + 9'999));
  EXPECT_FALSE(LoginFlow::IsLocked(pressed + 10'000));
}

TEST_F(LoginScreen, DoesNothingWithoutAnUpdateCheck) {
  // The press finds no HotUpdate on the screen and ends there, without a dialog or a request.
  DestroyNow(screen->FindComponent<startup::HotUpdate>());
  Press();
  Settle();
  EXPECT_FALSE(LoadingDialog::IsShown());
  EXPECT_THAT(server.received, testing::IsEmpty());
}

TEST_F(LoginScreen, LoginDataThatCannotBeAppliedEndsTheWaitWithAnError) {
  Press();
  AnswerLookup();
  // A reply without any section. The login was accepted by the server, so the failure arises only
  // when the data is applied.
  server.Reply(request, pb::net_login_back());
  Await([] { return !LoadingDialog::IsShown(); });
  Settle();
  EXPECT_FALSE(Done());
  // The player is told the general server error, while the missing section is named in the log.
  EXPECT_EQ(TakeShownError(), "broken");
  EXPECT_THAT(TakeErrors(), testing::Contains(testing::HasSubstr("lacks section")));
}

TEST_F(LoginScreen, WaitsInTheQueueAndStartsOver) {
  Press();
  Expect(Cmd::LookupRoles);
  server.Reply(request, pb::net_lookup_roles_back());
  Expect(Cmd::Login);
  // The number shown is identifier_index minus index: 7 - 4 = 3.
  pb::login_queuing_lookup_back place;
  place.set_identifier_index(7);
  place.set_index(4);
  server.Refuse(request, R"({"type": 1004010})");
  server.Push(Port::LoginQueuingStart.id, place);
  Drain();
  Step();
  EXPECT_EQ(DialogText(), "3 ahead");

  // The place is asked for about once a second, so a little more than a second must pass before
  // the next lookup is expected.
  StepSeconds(1.1f);
  Expect(Cmd::QueuingLookup);
  // 7 - 9 would be -2; the number shown does not go below 0.
  place.set_index(9);
  server.Reply(request, place);
  Drain();
  Step();
  EXPECT_EQ(DialogText(), "0 ahead");

  StepSeconds(1.1f);
  Expect(Cmd::QueuingLookup);
  place.set_index(1);
  // The difference is 16,777,217, which is 2^24 + 1. A 32-bit float cannot hold it and rounds to
  // the even neighbour, 16,777,216.
  place.set_identifier_index(16'777'218);
  server.Reply(request, place);
  Drain();
  Step();
  EXPECT_EQ(DialogText(), "16777216 ahead") << "as a 32-bit float";

  // The end of the queue does not log in directly: the flow begins again with the lookup of roles.
  server.Push(Port::LoginQueuingOver.id, place);
  Expect(Cmd::LookupRoles);
}

TEST_F(LoginScreen, AReconnectIsTriedFourTimesWithoutTheScreen) {
  Press();
  AnswerLookup();
  AnswerLogin();
  // From here on the login has to work without its screen and its renderer.
  DestroyNow(screen);

  client->ReConnect();
  for (int attempt = 0; attempt < 4; ++attempt) {
    // The login counts as successful through all four tries and is given up after the fourth
    // refusal. Each try goes straight to the login, marked as a reconnect, with no lookup before
    // it.
    EXPECT_TRUE(DataSyncManager::Instance()->LoginSuccess());
    EXPECT_TRUE(Expect(Cmd::Login).reconnect());
    server.Refuse(request, R"({"type": 1004010})");
  }
  Await([] { return !DataSyncManager::Instance()->LoginSuccess(); });
  EXPECT_EQ(TakeShownError(), "kicked");
}

// Once the login screen has gone, the login no longer answers for the connection's failures.
TEST_F(LoginScreen, AFailureAfterTheScreenHasGoneIsNotTheLoginsToTell) {
  Press();
  AnswerLookup();
  AnswerLogin();
  DestroyNow(screen);
  // Two failures, so that a listener which stops only after its first call would be caught as
  // well.
  for (int i = 0; i < 2; ++i) rules::NetworkManager::Instance()->ReceiveFailureEvent(0, "");
  Settle();
  EXPECT_EQ(TakeShownError(), "");
}

TEST_F(LoginScreen, ATakeOverAheadOfTheLoginsApplicationLeavesTheNextLoginToThePlayer) {
  // The reply waits for the worker, as it does at the first start while the tables load.
  const auto held = std::make_shared<std::atomic<bool>>(true);
  // Clears the flag before waking the waiter, which would otherwise see true and go on waiting.
  const auto release = [held] { *held = false, held->notify_all(); };
  // A failed assertion leaves the test early; without this the worker would stay blocked for good.
  // Releasing twice does no harm.
  const ScopeExit releaseAnyway(release);
  // Occupies the worker until the flag falls. The lambda owns a share of the flag, so it stays
  // valid even when the test body has ended.
  ThreadManager::Instance()->Do(nullptr, [held] { held->wait(true); }, "Test.Hold");
  Press();
  AnswerLookup();
  // The reply arrives first but cannot be applied while the worker is held, so the take-over
  // overtakes it.
  server.Reply(request, LoginBack());
  server.Push(Port::ReplaceAccount.id, pb::net_device());
  server.CloseClient();
  Await([] { return DataSyncManager::Instance()->IsConnected(); });
  // Only now can the login's data be applied, and it must be dropped: neither the done flag nor
  // the login data may appear.
  release();
  Settle();
  EXPECT_EQ(TakeShownError(), "elsewhere");
  EXPECT_FALSE(Done() || DataSyncManager::Instance()->HasDataLogin());
  EXPECT_TRUE(Shown<Boolean>(AddBound("DPLoginTakenOver"))) << "the login screen says why";

  // What the game sends meanwhile connects again; the server closes a connection that does not log in.
  Cmd::LookupServerCloseTime({}, [](const pb::net_lookup_server_close_time_back&) {});
  // The first wait lets the request connect again, the second gives the client time to come back
  // after the close. A login in either would be one the player did not ask for.
  Linger();
  server.CloseClient();
  Linger();
  // Each payload is a c2s envelope whose cmd tells what was asked; other requests are allowed
  // here.
  const auto isLogin = [](const std::string& payload) { return ParseMessage<pb::c2s>(payload).cmd() == Cmd::Login.id; };
  EXPECT_TRUE(std::ranges::none_of(server.received, isLogin));
  EXPECT_FALSE(DataSyncManager::Instance()->HasDataLogin());
}

TEST_F(LoginScreen, TheStoresFirstVerdictResumesTheLogin) {
  // The SDK counts as started but has given no verdict, so the press opens no dialog and the login
  // waits.
  InitializerForZendikSdk::Initialized = true;
  Press();
  EXPECT_FALSE(LoadingDialog::IsShown());

  // Both flags are set before the event is raised, because the resumed login reads them.
  InitializerForZendikSdk::ComplianceInitialized = InitializerForZendikSdk::ComplianceResult = true;
  InitializerForZendikSdk::ComplianceOverEvent();
  Expect(Cmd::LookupRoles);
}

TEST_F(LoginScreen, TheAnalyticsHearOfTheRoleOnlyOnceTheAgreementIsAccepted) {
  const auto analytics = RecordedAnalytics::Start();
  // Without a started SDK the login needs no verdict and goes through, but the analytics are told
  // nothing of the role.
  InitializerForZendikSdk::Initialized = false;
  Press();
  AnswerLookup();
  AnswerLogin();
  EXPECT_THAT(analytics->TakeProperties(), testing::IsEmpty());
}

TEST_F(LoginScreen, TheAnalyticsHearOfTheRoleAfterAnAcceptedAgreement) {
  const auto analytics = RecordedAnalytics::Start();
  // These two flags are what differs from the test above; 42 is the role id of LoginBack.
  InitializerForZendikSdk::ComplianceInitialized = InitializerForZendikSdk::ComplianceResult = true;
  Press();
  AnswerLookup();
  AnswerLogin();
  EXPECT_THAT(analytics->TakeProperties(), testing::ElementsAre("login 42"));
}

TEST_F(LoginScreen, AsksForTheCountOfRolesAndTheClosingTime) {
  const auto count = AddBound<DPStorage>("DPStorageForInt64");
  const auto answered = AddBound<DPStorage>("DPStorageForBool");
  AddBound<DataRenderer>("DRQueryServerRolesCount", {{"serverDataProvider", Given(String::New(""))},
                                                     {"accountDataProvider", Given(String::New("ann"))},
                                                     {"rolesCountStorage", count},
                                                     {"queryStateStorage", answered}})
      ->Do();
  EXPECT_EQ(Expect(Cmd::LookupRoles).channel_uid(), "ann");
  pb::net_lookup_roles_back roles;
  // The roles are left empty, as it is their number that counts.
  roles.add_roles();
  roles.add_roles();
  server.Reply(request, roles);

  // Adding the provider is enough to send its request; it shows 0 until the reply is there.
  const Ptr<DataProvider> closing = AddBound("DPServerCloseTime");
  EXPECT_EQ(Shown<Int64>(closing), 0);
  Expect(Cmd::LookupServerCloseTime);
  pb::net_lookup_server_close_time_back reply;
  reply.set_time(77);
  server.Reply(request, reply);
  Drain();
  EXPECT_EQ(Shown<Int64>(count), 2);
  EXPECT_TRUE(Shown<Boolean>(answered));
  EXPECT_EQ(Shown<Int64>(closing), 77);
}

TEST_F(LoginScreen, ReturningToTheLoginFlowAssignsFalseTrueAndFalse) {
  const Ptr<DataProvider> entering = AddBound("DPLoginEnterState");
  EXPECT_FALSE(Shown<Boolean>(entering));
  std::vector<bool> assigned;
  // This event is raised for every Boolean in the process, so the handler picks out the provider's
  // own. It reports assignments, not changes: the first false, set on a value that is already
  // false, is heard here, though a listener for changes hears just true and false.
  const Subscription sets = Boolean::OnSetEvent.Subscribe([&](Ptr<ObjectOf<bool>> target, bool, bool value) {
    if (Same(target, entering->Value())) assigned.push_back(value);
  });
  rules::NetworkManager::Instance()->EnterLoginEvent();
  Step();
  EXPECT_THAT(assigned, testing::ElementsAre(false, true, false));
  EXPECT_FALSE(Shown<Boolean>(entering));
}

// One failed connect is not enough. The send error neither breaks the state nor undoes that first
// failure, and the second failed connect turns it true.
TEST_F(LoginScreen, TheNetworkCountsAsBrokenOnceEveryAddressHasFailedBefore) {
  const Ptr<DataProvider> broken = AddBound("DPNetworkExceptionState");
  const auto brokenAfter = [&](NetworkError error) {
    orvanta::NetworkManager::Instance()->NetworkError(nullptr, error, "");
    return Shown<Boolean>(broken);
  };
  EXPECT_FALSE(Shown<Boolean>(broken));
  EXPECT_FALSE(brokenAfter(NetworkError::ConnectException));
  EXPECT_FALSE(brokenAfter(NetworkError::SendError));
  EXPECT_TRUE(brokenAfter(NetworkError::ConnectException));

  Press();
  Expect(Cmd::LookupRoles);
  // The lookup has reached the server, so a working connection has cleared the state.
  EXPECT_FALSE(Shown<Boolean>(broken));
}

/// The login screen, with the game's reconnect form named.
class UnderTheReconnectForm : public LoginScreen {
 protected:
  // The form's template is written before the game's setting names it.
  void SetUp() override {
    LoginScreen::SetUp();
    content.Write("lost.template", R"({"components": {"Form": {}}})");
    NameTheReconnectForm("lost");
  }
  void TearDown() override {
    // Done before the base tears down, as the renaming needs a scene object and a step of the
    // running game.
    NameTheReconnectForm("");
    LoginScreen::TearDown();
  }
};

TEST_F(UnderTheReconnectForm, ALostConnectionOpensTheReconnectForm) {
  Press();
  AnswerLookup();
  AnswerLogin();
  EXPECT_FALSE(ReConnectForm::IsOpened());
  rules::NetworkManager::Instance()->EnterLogin();  // as the connection is lost
  EXPECT_TRUE(ReConnectForm::IsOpened());
}

TEST_F(UnderTheReconnectForm, AReconnectOverTakenByTheWayBackToTheTitleIsNotTriedAgain) {
  Press();
  AnswerLookup();
  AnswerLogin();
  ReConnectForm::Open();  // as after a lost connection, and then the player presses to reconnect
  client->ReConnect();
  EXPECT_TRUE(Expect(Cmd::Login).reconnect());
  // Going back to the login while the reconnect is unanswered gives that reconnect up.
  DataSyncManager::Instance()->EnterLogin();  // with the form open the connection stays
  // In play this refusal would bring another try, up to four; here nothing may follow it.
  server.Refuse(request, R"({"type": 1004010})");
  Linger();
  EXPECT_THAT(server.received, testing::IsEmpty());
  EXPECT_FALSE(DataSyncManager::Instance()->HasDataLogin());
}

/// The login screen once the agreement has started the store's SDK, against the scripted store.
class StoreGate : public LoginScreen {
 protected:
  void SetUp() override {
    LoginScreen::SetUp();
    // Both are static, and an account left from an earlier test would let the login ask the store
    // for a check.
    DRLoginForZendikSdk::Token.reset();
    DRLoginForZendikSdk::AccountId.reset();
    InitializerForZendikSdk::Initialize();  // which hears the store's checks
    content.Write("lost.template", R"({"components": {"Form": {}}})");
    NameTheReconnectForm("lost");
  }
  void TearDown() override {
    NameTheReconnectForm("");
    LoginScreen::TearDown();
  }

  /// The store answers in later frames, each answer perhaps asking again.
  void Answer() {
    // Ten frames leave room for a chain of answers, where one asks the next question; Settle then
    // finishes what they started.
    StepFrames(10);
    Settle();
  }
  /// Signs in to the store, a renderer of its own on the screen.
  void SignInToTheStore() {
    DRLoginForZendikSdk::LoginAsync();
    Answer();
  }
  /// Signs in to the store and to the game, with the store's usual pass.
  void Play() {
    // The store comes first: the press then finds an account to check, and the pass lets the
    // lookup go out.
    SignInToTheStore();
    Press();
    Answer();
    AnswerLookup();
    AnswerLogin();
  }

  // Installed while the fixture is constructed, so it is in place before SetUp initializes the
  // SDK.
  const std::shared_ptr<LocalStore> store = Store::Install<LocalStore>();
};

// The login does not sign in to the store: without a store account it asks for no check, and waits.
TEST_F(StoreGate, WithoutAStoreAccountTheLoginWaits) {
  Press();
  Answer();
  EXPECT_FALSE(DRLoginForZendikSdk::Token);
  EXPECT_FALSE(InitializerForZendikSdk::ComplianceInitialized);
  EXPECT_THAT(server.received, testing::IsEmpty());

  // No second press follows: the waiting login goes on by itself once the sign-in has led to a
  // pass.
  SignInToTheStore();  // whose check's pass resumes the login
  AnswerLookup();
  AnswerLogin();
}

TEST_F(StoreGate, APassAfterARefusalLetsTheNextLoginThrough) {
  // Several refusals in a row, so that the sign-in and both presses do not run into the usual
  // pass.
  store->complianceCodes = {1030, 1030, 1030, 1030};
  SignInToTheStore();
  Press();
  Answer();
  // A verdict is there and it is a refusal, which differs from the case above, where none had been
  // given.
  EXPECT_TRUE(InitializerForZendikSdk::ComplianceInitialized);
  EXPECT_FALSE(InitializerForZendikSdk::ComplianceResult);
  EXPECT_THAT(server.received, testing::IsEmpty());
  Press();
  Answer();
  EXPECT_THAT(server.received, testing::IsEmpty());

  // A pass that no press asked for. It must replace the stored refusal, so that the next press
  // reaches the server.
  store->SendCompliance(Store::kCompliancePassed);
  Answer();
  EXPECT_TRUE(InitializerForZendikSdk::ComplianceInitialized && InitializerForZendikSdk::ComplianceResult);
  Press();
  AnswerLookup();
  AnswerLogin();
  EXPECT_FALSE(ReConnectForm::IsOpened());
}

TEST_F(StoreGate, TheStoresLaterVerdictsInPlayBringTheReconnectForm) {
  Play();
  EXPECT_FALSE(ReConnectForm::IsOpened());
  // During play a refusal is not left for the next press: it opens the reconnect form at once.
  store->SendCompliance(1030);
  Answer();
  EXPECT_TRUE(ReConnectForm::IsOpened());
  EXPECT_FALSE(InitializerForZendikSdk::ComplianceResult);

  // An account change is told once the login has been entered again.
  FormManager::Close("lost");
  // Notes whether the form was open at the moment of the event, which proves the order and not
  // just that both happened. The form was closed before, or the note would be true anyway.
  std::vector<bool> openWhenChanged;
  const Subscription changed = InitializerForZendikSdk::OnAccountChanged.Subscribe(
      [&] { openWhenChanged.push_back(ReConnectForm::IsOpened()); });
  store->SendCompliance(1001);
  Answer();
  EXPECT_THAT(openWhenChanged, testing::ElementsAre(true));

  // Too young: signed out of the store, then back to the login.
  FormManager::Close("lost");
  // Added before the verdict, so the provider has to pick the change up while it is bound.
  const Ptr<DataProvider> age = AddBound("Project.Tarnwick.DataProvider.DPAgeStateForSdk");
  store->SendCompliance(1100);
  Answer();
  EXPECT_TRUE(Shown<Boolean>(age));
  // The missing token shows the sign-out; the player would have to sign in to the store again.
  EXPECT_FALSE(DRLoginForZendikSdk::Token);
  EXPECT_TRUE(ReConnectForm::IsOpened());
}

}  // namespace
}  // namespace project

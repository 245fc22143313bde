/*
 * Takes DataSyncManager through the life of a login against a scripted server: the reply is
 * applied on a worker, announced on the main thread, followed by changes and ended in several
 * ways. A commit turns the noted changes into one message, which is kept until its reply confirms
 * it and is sent again after a reconnect. A late reply first shows as disconnected and then, if
 * none comes, abandons the login. Time is stepped by hand, and Await() and Settle() mark where
 * work on other threads must be over before a check.
 */
#include "rules/base/data_sync_manager.h"
#include "rules/common.h"

#include <latch>

#include "engine/frame/application.h"
#include "orvanta/base/singleton_manager.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "rules/base/offline_calc.h"
#include "rules/base/player_role.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "support/rules/absence_replay.h"
#include "support/rules/error_texts.h"
#include "support/rules/game_resources.h"
#include "support/rules/scripted_server.h"

namespace rules {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

pb::net_login_back LoginReply() {
  pb::net_login_back reply;
  // The sections are out of order, 7 is an id that the login lets pass, and 100401 comes twice.
  // The role goes into index 6, the first of the pair, so a reader that took the empty second one
  // would lose the name and the days. Tests reach for index 4, which is 100403.
  for (int64_t id : {100406, 7, 100405, 100404, 100403, 100402, 100401, 100401}) reply.add_data()->set_id(id);
  pb::role_login role;
  role.set_active_days(3);
  role.set_name("Ming");
  reply.mutable_data(6)->set_data(SerializeMessage(role));
  return reply;
}

class DataSync : public GameClientTest {
 protected:
  void SetUp() override {
    std::vector<const TypeInfo*> singletons = MoreSingletons();
    singletons.insert(singletons.begin(), &TypeOf<TransactionManager>());
    singletons.push_back(&TypeOf<DataSyncManager>());
    StartClient(singletons);
    InstallErrorTexts();
    sync = DataSyncManager::Instance();
    // The client calls this once it has a connection to restore; done tells it that the login has
    // been dealt with.
    client->SetReConnectDoCallback([this](Action done) { SendLogin(done); });
  }

  /// Those that a fixture adds, between the transactions and the sync.
  virtual std::vector<const TypeInfo*> MoreSingletons() { return {}; }

  /// What the login screen does.
  void SendLogin(Action done = {}) {
    ++loginsSent;
    Cmd::Login({}, [this, done](const pb::net_login_back& reply) {
      // Captures by reference, which works because OnWorker() comes back after the work is done.
      // done() follows Login(), so a reconnect does not count as over before the reply is applied.
      OnWorker([&] {
        sync->Login(WithResources(reply));
        done();
      });
    });
  }
  void AnswerLogin() {
    const pb::c2s request = NextRequest();
    ASSERT_EQ(request.cmd(), Cmd::Login.id);
    server.Reply(request, LoginReply());
    Drain();
    // A lost connection does not clear LoginSuccess(), so during a reconnect this wait can end at
    // once; a test that needs the new login announced waits for the event instead.
    Await([&] { return sync->LoginSuccess(); });
  }
  void LogIn() {
    SendLogin();
    AnswerLogin();
  }

  /// A transaction whose writers note one deleted entity, or nothing for 0.
  void Change(int64_t uid, bool commit = true) {
    OnWorker([&] {
      TransactionScope transaction;
      if (uid != 0) sync->DataSync()->add_delete_entities(uid);
      // Without the commit the noted entity is dropped with the transaction, and no message goes
      // out.
      if (commit) transaction.Commit(true);
    });
  }
  pb::c2s ExpectChange(int64_t uid) {
    const pb::c2s request = NextRequest();
    EXPECT_EQ(request.cmd(), Cmd::DataSync.id);
    // Exactly one uid: two changes merged into one message would fail here.
    EXPECT_THAT(ParseMessage<pb::data_sync>(request.data()).delete_entities(), testing::ElementsAre(uid));
    return request;
  }
  void Confirm(const pb::c2s& request, bool state = true) {
    pb::data_sync_back reply;
    // With false the manager takes the change as not stored and sends it again, ahead of those
    // behind it.
    reply.set_state(state);
    server.Reply(request, reply);
    Drain();
  }
  /// Lets time pass with the socket kept from timing out.
  void StaySilent(double seconds) {
    Drain();
    StepSeconds(seconds);
  }

  /// The reply as the fixture's server would give it.
  virtual pb::net_login_back WithResources(pb::net_login_back reply) const { return reply; }

  Ptr<DataSyncManager> sync;
  int loginsSent = 0;
};

/// A backpack of 10 stacks that logs in holding nine, with uids 1 to 9 in order; the stacks that a shrinking
/// capacity throws out are noted by uid.
class DataSyncWithBackpack : public DataSync {
 protected:
  void SetUp() override {
    // The content has to be in place before the base fixture starts the client, and
    // ResourceManager with it.
    InstallGameContent(std::string(kInventoryContent) + "table ResourceTable  db_type=3\n  20\n");
    InstallGameResources();
    DataSync::SetUp();
    thrownOut.clear();
    // The hook is static and outlives the test, so TearDown() sets it back to null. It captures
    // nothing, which is why thrownOut is static and has to be cleared first.
    DataSyncManager::SetSurplusDrop([](const ResourceArray& removed) {
      for (const Ref<Resource>& stack : removed) thrownOut.push_back(stack->Uid());
    });
  }
  void TearDown() override {
    DataSyncManager::SetSurplusDrop(nullptr);
    DataSync::TearDown();
  }
  std::vector<const TypeInfo*> MoreSingletons() override { return {&TypeOf<ResourceManager>()}; }
  pb::net_login_back WithResources(pb::net_login_back reply) const override {
    pb::resource_login resources;
    pb::resource_container& backpack = (*resources.mutable_resource_container_map())[1];
    backpack.set_capacity(10);
    for (int64_t uid = 1; uid <= 9; ++uid) {
      pb::resource& stack = *backpack.add_resources();
      stack.set_tid(20), stack.set_uid(uid), stack.set_count(1);
    }
    for (auto& section : *reply.mutable_data()) {
      // 100404 is the section that holds the resources; the others stay as LoginReply() made them.
      if (section.id() == 100404) section.set_data(SerializeMessage(resources));
    }
    return reply;
  }
  void SetCapacity(int64_t capacity) {
    OnWorker([&] {
      TransactionScope transaction;
      ResourceManager::Instance()->GetResourceContainer(1)->SetCapacity(capacity);
      transaction.Commit(false);
    });
  }
  static std::vector<int64_t> Uids() {
    std::vector<int64_t> uids;
    for (const Ref<Resource>& stack : *ResourceManager::Instance()->GetResourceContainer(1)->Resources()) {
      uids.push_back(stack->Uid());
    }
    return uids;
  }

  static inline std::vector<int64_t> thrownOut;
};

TEST_F(DataSyncWithBackpack, AShrunkenBackpackThrowsOutItsLastStacksLastFirst) {
  LogIn();
  ASSERT_EQ(Uids().size(), 9u);
  SetCapacity(12);
  // Nine stacks against a capacity of 7 are two too many: 9 goes first, then 8.
  SetCapacity(7);
  // The stacks are thrown out some time after the commit, so the test has to wait for them.
  Await([&] { return !thrownOut.empty(); });
  Settle();
  EXPECT_THAT(thrownOut, testing::ElementsAre(9, 8)) << "a rise throws out nothing";
  EXPECT_THAT(Uids(), testing::ElementsAre(1, 2, 3, 4, 5, 6, 7));
  EXPECT_FALSE(sync->HasUnconfirmedChanges()) << "the server is not told";
}

TEST_F(DataSync, ALoginIsAnnouncedOnTheMainThreadAndEndsWithEnterLogin) {
  std::vector<bool> announced;
  auto subscription = DataSyncManager::LoginSuccessEvent.Subscribe([&] { announced.push_back(sync->LoginSuccess()); });
  EXPECT_FALSE(sync->IsConnected());
  OnWorker([&] { EXPECT_TRUE(sync->Login(LoginReply())) << "applied, so what waits for it goes on"; });
  EXPECT_EQ(sync->DataLogin().active_days(), 3);
  EXPECT_EQ(PlayerRole::Name(), "Ming");
  // The data can be read as soon as the worker has applied them, but completion needs the main
  // thread, which gets its turn in Settle().
  EXPECT_FALSE(sync->DataSyncComplete());
  EXPECT_TRUE(sync->IsConnected());
  Settle();
  EXPECT_TRUE(sync->DataSyncComplete());

  sync->EnterLogin();
  EXPECT_THAT(announced, testing::ElementsAre(true, false));
  // Without a login there is no data, and asking for it throws instead of giving an empty message.
  EXPECT_THROW(sync->DataLogin(), AbsentError);
  EXPECT_TRUE(sync->IsConnected());
}

TEST_F(DataSync, AMissingOrUndecodableSectionLeadsBackToTheLoginScreen) {
  pb::net_login_back missing = LoginReply(), undecodable = LoginReply();
  // Index 4 is the talk section. Under id 8 it counts as missing, and in the other reply its
  // single byte does not parse.
  missing.mutable_data(4)->set_id(8);
  undecodable.mutable_data(4)->set_data("\x0a");
  for (const auto& reply : {missing, undecodable}) {
    // The failure takes two ways: it leaves Login() as an exception that names the section, and it
    // reaches the player as a general text.
    EXPECT_THAT([&] { OnWorker([&] { sync->Login(reply); }); }, testing::ThrowsMessage<Error>(HasSubstr("talk_login")));
    Settle();
    EXPECT_EQ(TakeShownError(), "server error");
    EXPECT_FALSE(sync->HasDataLogin() || sync->DataSyncComplete() || sync->LoginSuccess());
  }
}

TEST_F(DataSync, EachCommitWithChangesIsOneMessageAndOneIsInFlight) {
  LogIn();
  // Neither of these two gives a message: the first is not committed and the second notes nothing.
  Change(9, false);
  Change(0);
  Change(1);
  Change(2);
  const pb::c2s first = ExpectChange(1);
  Drain();
  // Change 2 is committed but waits here until 1 is confirmed.
  EXPECT_THAT(server.received, IsEmpty());

  Confirm(first, false);
  Confirm(ExpectChange(1));
  Confirm(ExpectChange(2));
  EXPECT_THAT(server.received, IsEmpty());
}

TEST_F(DataSync, ALateReplyShowsAsDisconnectedUntilItComes) {
  LogIn();
  Change(1);
  const pb::c2s request = ExpectChange(1);
  // 2.9 seconds without a reply still pass as connected; the second more below, 3.9 in all, does
  // not.
  StaySilent(2.9);
  EXPECT_TRUE(sync->IsConnected());
  int changes = 0;
  auto subscription = DataSyncManager::ConnectedChangedEvent.Subscribe([&] { ++changes; });
  StaySilent(1);
  EXPECT_FALSE(sync->IsConnected());
  EXPECT_EQ(changes, 1);

  Confirm(request);
  EXPECT_TRUE(sync->IsConnected());
  EXPECT_THAT(server.received, IsEmpty());
  // Longer than the fifteen seconds after which a login is given up, so the confirmation must have
  // stopped that timer.
  StaySilent(16);
  EXPECT_TRUE(sync->HasDataLogin());
}

TEST_F(DataSync, EachTurnOfTheConnectedStateIsTold) {
  LogIn();
  Change(1);
  const pb::c2s request = ExpectChange(1);
  int changes = 0;
  auto subscription = DataSyncManager::ConnectedChangedEvent.Subscribe([&] { ++changes; });
  StaySilent(3.9);
  ASSERT_FALSE(sync->IsConnected());
  ASSERT_EQ(changes, 1);
  // A new change tries again, which shows as connected.
  Change(2);
  EXPECT_TRUE(sync->IsConnected());
  EXPECT_EQ(changes, 2);
  // The late reply still confirms change 1, and this is what lets change 2 go out.
  Confirm(request);
  Confirm(ExpectChange(2));
}

TEST_F(DataSync, UnconfirmedChangesAreSentAgainAfterAReconnect) {
  LogIn();
  Change(1);
  Change(2);
  ExpectChange(1);
  int logins = 0;
  const Subscription counting = DataSyncManager::LoginSuccessEvent.Subscribe(sync, [&] { ++logins; });
  server.CloseClient();
  AnswerLogin();
  // The reply just given did not know of the two changes, so they are sent first and the manager
  // then logs in once more; until that second reply it shows as disconnected.
  Confirm(ExpectChange(1));
  Confirm(ExpectChange(2));
  EXPECT_FALSE(sync->IsConnected());
  EXPECT_EQ(logins, 0) << "that reply lacked the two changes";

  AnswerLogin();
  Await([&] { return logins == 1; });
  EXPECT_TRUE(sync->IsConnected());
  // Two connections in all: both logins after the break went over the second one.
  EXPECT_EQ(server.AcceptedCount(), 2);
}

TEST_F(DataSync, ARequestWaitsForTheChangesBeforeItOrFailsWithTheLogin) {
  LogIn();
  std::string story;
  // One of the two callbacks runs for a request, at once or later, and story keeps the order.
  const auto request = [&] { sync->AfterSync([&] { story += "sent "; }, [&] { story += "failed "; }); };
  Change(1);
  Change(2);
  // Waits for changes 1 and 2, which were committed before it, but not for 3.
  request();
  Change(3);
  Confirm(ExpectChange(1));
  EXPECT_EQ(story, "");
  Confirm(ExpectChange(2));
  EXPECT_EQ(story, "sent ") << "later changes must not hold it back for ever";
  Confirm(ExpectChange(3));
  // With nothing left unconfirmed the request goes ahead within the call.
  request();
  EXPECT_EQ(story, "sent sent ");

  Change(4);
  request();
  // Ending the login gives up change 4, so the request that waits for it fails.
  sync->EnterLogin();
  EXPECT_EQ(story, "sent sent failed ");
  // Until the next login, as for a task that the abandoned login had found complete and that is asked for again.
  request();
  EXPECT_EQ(story, "sent sent failed failed ");
  EXPECT_FALSE(client->Connected());

  LogIn();
  request();
  EXPECT_EQ(story, "sent sent failed failed sent ");
}

// A confirmation taken late, once the login that sent it has been abandoned and another has begun, belongs to no
// change of the new one: its first change must stay unconfirmed until its own reply comes.
TEST_F(DataSync, AConfirmationOfAnAbandonedLoginConfirmsNothingOfTheNext) {
  LogIn();
  Change(1);
  ExpectChange(1);
  server.CloseClient();
  AnswerLogin();
  const pb::c2s resent = ExpectChange(1);
  // While a reconnect is under way a confirmation waits for the worker, which is kept busy meanwhile.
  std::latch busy(1);
  // Frees the worker should an assertion end the test early. try_wait() tells whether the latch is
  // already open, as it must not be counted below zero.
  const ScopeExit release([&] {
    if (!busy.try_wait()) busy.count_down();
  });
  ThreadManager::Instance()->Do(nullptr, [&] { busy.wait(); }, "Test.Busy");
  Confirm(resent);
  sync->EnterLogin();
  // Queued behind the held confirmation, so that the worker takes the old confirmation, the new
  // login and its first change in that order.
  ThreadManager::Instance()->Do(nullptr, [&] { sync->Login(LoginReply()); }, "Test.Login");
  ThreadManager::Instance()->Do(
      nullptr,
      [&] {
        TransactionScope transaction;
        sync->DataSync()->add_delete_entities(2);
        transaction.Commit(true);
      },
      "Test.Change");
  busy.count_down();
  Settle();
  EXPECT_TRUE(sync->HasUnconfirmedChanges());
}

TEST_F(DataSync, TheTenthFailureInARowAbandonsTheLogin) {
  LogIn();
  // Listening stops before the connection is closed, so that no reconnect can get through.
  server.StopListening();
  server.CloseClient();
  Await([&] { return !sync->HasDataLogin(); });
  // The first login and nine tries to restore it; the tenth failure gives up and sends none.
  EXPECT_EQ(loginsSent, 1 + 9);
  EXPECT_EQ(TakeErrors().size(), 9u);
  // The data are gone, but success stands until EnterLogin() withdraws it.
  EXPECT_TRUE(sync->LoginSuccess());

  // Going back to the login screen from there still ends the login for those who wait on it, once.
  std::vector<bool> announced;
  auto subscription = DataSyncManager::LoginSuccessEvent.Subscribe([&] { announced.push_back(sync->LoginSuccess()); });
  sync->EnterLogin();
  // The second call finds no login left to end and announces nothing.
  sync->EnterLogin();
  EXPECT_FALSE(sync->LoginSuccess() || sync->DataSyncComplete());
  EXPECT_THAT(announced, testing::ElementsAre(false));
}

TEST_F(DataSync, AFailureBeforeTheFirstLoginStartsNoReconnect) {
  SendLogin();
  NextRequest();
  server.CloseClient();
  Await([&] { return !client->Connected(); });
  // Fourteen seconds lie within the fifteen that the loss timer waits, and sixteen lie beyond.
  // Once the login has been given up, the state shows as connected again.
  StepSeconds(14);
  EXPECT_FALSE(sync->IsConnected());
  StepSeconds(2);
  EXPECT_TRUE(sync->IsConnected());
  EXPECT_EQ(loginsSent, 1);
}

TEST_F(DataSync, TheLossTimerWaitsOutAFocusChangeAndLeavesTheNextLoginAbleToSync) {
  LogIn();
  Change(1);
  ExpectChange(1);
  // Three seconds until the reply counts as late, then thirteen of the fifteen that the timer
  // waits.
  StaySilent(3 + 13);
  Application::SetFocusTime(Time::NowMillisecond());  // as the entry component does when the focus goes
  // Without the focus change the login would be lost two seconds into this wait; with it the count
  // starts again and runs out in the next two.
  StaySilent(15);
  EXPECT_TRUE(sync->HasDataLogin());
  StaySilent(2);
  EXPECT_FALSE(sync->HasDataLogin());

  // Made without a login, this change must not be sent, nor hold back change 3 of the login that
  // follows.
  Change(2);
  LogIn();
  Change(3);
  ExpectChange(3);
}

// Every look at the connection while the game shows as disconnected starts the fifteen seconds again; here the look
// that a change made while a reply is late brings.
TEST_F(DataSync, TheLossTimerCountsFromTheLastLookAtTheConnection) {
  LogIn();
  Change(1);
  ExpectChange(1);
  StaySilent(3.5);
  ASSERT_FALSE(sync->IsConnected());
  StaySilent(10);
  Change(2);
  StaySilent(10);
  EXPECT_TRUE(sync->HasDataLogin()) << "twenty seconds after the first look, ten after the last";
  // Six more make sixteen seconds since the last look.
  StaySilent(6);
  EXPECT_FALSE(sync->HasDataLogin());
}

// Shut down while the game shows as disconnected, the manager leaves no loss timer behind to abandon a login later.
TEST_F(DataSync, AShutDownManagerAbandonsNothingAfterwards) {
  LogIn();
  Change(1);
  ExpectChange(1);
  StaySilent(3.5);
  ASSERT_FALSE(sync->IsConnected());
  // Holds the manager past its shutdown, so that its state can still be read at the end.
  const Ref<DataSyncManager> kept = sync;
  SingletonManager::Shutdown({kept});
  int changes = 0;
  auto subscription = DataSyncManager::ConnectedChangedEvent.Subscribe([&] { ++changes; });
  // Longer than the late reply's fifteen seconds, so a timer left behind would have fired by now.
  StepSeconds(20);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(kept->IsConnected()) << "an abandoned login shows as connected, on its way to the login screen";
}

TEST_F(DataSync, ARefusedChangeIsShownAndEndsTheLogin) {
  LogIn();
  Change(1);
  // The type picks the text and the two values fill it, which gives "wait 1 2".
  server.Refuse(ExpectChange(1), R"({"type":1004004,"var":[1,2]})");
  Await([&] { return !sync->HasDataLogin(); });
  EXPECT_EQ(TakeShownError(), "wait 1 2");
  // A refusal is not a lost connection, so no login is sent to restore it.
  EXPECT_EQ(loginsSent, 1);
}

TEST_F(DataSync, AnUnreadableConfirmationEndsTheLoginToo) {
  LogIn();
  Change(1);
  const pb::c2s request = ExpectChange(1);
  // Built by hand with the request's own cmd and seq, so that the reply finds its request and
  // fails on its content.
  server.Send(ReplyPayload(request.cmd(), request.seq(), true, "\xff\xff"));
  std::vector<std::string> errors;
  // The list is kept inside the condition, because TakeErrors() empties the log's own as it
  // returns it.
  Await([&] { return !(errors = TakeErrors()).empty(); });
  EXPECT_THAT(errors, testing::ElementsAre(Format("接收数据异常: {0}, //8=", request.cmd()), testing::_));
  EXPECT_FALSE(sync->HasDataLogin());
  EXPECT_EQ(TakeShownError(), "server error");
}

TEST_F(DataSync, ALoginAbandonedBeforeItsAnnouncementStaysAbandoned) {
  OnWorker([&] { sync->Login(LoginReply()); });
  // Comes between the application on the worker and the announcement, which still waits for the
  // main thread to run in Settle().
  sync->EnterLogin();
  Settle();
  EXPECT_FALSE(sync->DataSyncComplete() || sync->LoginSuccess());
}

TEST_F(DataSync, ALoginSucceedsOnlyOnceTheOfflineCalculationIsOver) {
  int logins = 0;
  const Subscription counting = DataSyncManager::LoginSuccessEvent.Subscribe([&] { ++logins; });
  TellReplaying(true);
  OnWorker([&] { sync->Login(LoginReply()); });
  Settle();
  EXPECT_TRUE(sync->DataSyncComplete());
  EXPECT_FALSE(sync->LoginSuccess());

  // The first false ends the replay and announces the login; a replay that starts and ends after
  // that must not announce it again.
  for (const bool replaying : {false, true, false}) {
    TellReplaying(replaying);
    Settle();
    EXPECT_EQ(logins, 1);
  }
}

TEST_F(DataSync, ALoginAfterAnAbandonedOneWaitsForItsOwnReplayOfTheAbsence) {
  static std::atomic<bool> replaying = false;
  // The hooks capture nothing, so the flag that they read is static, and the guard takes them out
  // again whatever the test's outcome.
  OfflineCalc::SetSource({.scheduled = [] { return true; }, .replaying = [] { return replaying.load(); }});
  const ScopeExit unscheduled([] { OfflineCalc::SetSource({}); });
  const auto tell = [this](bool now) { OnWorker([now] { OfflineCalc::StateChanged(replaying = now); }); };
  tell(false);
  LogIn();
  sync->EnterLogin();
  Settle();

  // The scheduler has not yet told how this login's replay stands.
  SendLogin();
  // AnswerLogin() would not do here, as it waits for a success that cannot come before the replay
  // has been told.
  server.Reply(NextRequest(), LoginReply());
  Drain();
  Settle();
  EXPECT_TRUE(sync->DataSyncComplete());
  EXPECT_FALSE(sync->LoginSuccess()) << "the last login's replay is over, not this one's";
  tell(false);
  Settle();
  EXPECT_TRUE(sync->LoginSuccess());
}

TEST_F(DataSync, ATakeOverEndsTheLoginWithoutAReconnect) {
  LogIn();
  // Pushed before the connection is closed, so that the client knows of the take-over when the
  // connection goes and does not restore it.
  server.Push(Port::ReplaceAccount.id, pb::net_device());
  server.CloseClient();
  Await([&] { return !sync->LoginSuccess(); });
  Step(3);
  EXPECT_EQ(TakeShownError(), "elsewhere");
  EXPECT_EQ(loginsSent, 1);
}

TEST_F(DataSync, ATakeOverThatOvertakesTheLoginsApplicationKeepsTheClientOut) {
  // The reply waits for the worker, as it does at the first start for the tables, while the push is handled.
  const auto held = std::make_shared<std::atomic<bool>>(true);
  const auto release = [held] { *held = false, held->notify_all(); };
  // Frees the worker even if a check ends the test before the release below; a second release
  // changes nothing.
  const ScopeExit releaseAnyway(release);
  ThreadManager::Instance()->Do(nullptr, [held] { held->wait(true); }, "Test.Hold");
  // The login screen goes on only when the login was applied.
  const auto applied = std::make_shared<std::atomic<int>>(-1);
  Cmd::Login({}, [this, applied](const pb::net_login_back& reply) {
    // The ticket is taken as the reply arrives and travels with it to the worker. The take-over
    // comes in between, so by the time Login() runs the ticket no longer holds and the reply is
    // turned away.
    const auto logIn = [this, reply, applied, ticket = sync->LoginTicket()] { *applied = sync->Login(reply, ticket); };
    ThreadManager::Instance()->Do(nullptr, logIn, "Test.Login");
  });
  server.Reply(NextRequest(), LoginReply());
  server.Push(Port::ReplaceAccount.id, pb::net_device());
  server.CloseClient();
  Await([&] { return sync->IsConnected(); });
  release();
  Settle();
  EXPECT_FALSE(sync->HasDataLogin() || sync->DataSyncComplete() || sync->LoginSuccess());
  // 0 is a login that was turned away; -1 would mean that it was not tried at all.
  EXPECT_EQ(applied->load(), 0);
  EXPECT_EQ(TakeShownError(), "elsewhere");

  // Nothing that the game does meanwhile, nor a server that closes a connection that never logs in, brings it back.
  Change(1);
  for (int closes = 0; closes < 2; ++closes) {
    StepSeconds(20);
    // Lets the server take up a connection that the client may have opened, which is then closed
    // again.
    server.Poll();
    if (server.IsOpen()) server.CloseClient();
  }
  StepSeconds(20);
  // Counts SendLogin() alone, so the login sent by hand above is not in it.
  EXPECT_EQ(loginsSent, 0);
  EXPECT_FALSE(sync->HasDataLogin());

  LogIn();  // until the player asks
  EXPECT_TRUE(sync->IsConnected());
}

TEST_F(DataSync, AScreenHearsOfItsOwnChangesWhileTheLoginIsApplied) {
  const Ref<Boolean> indicator = Boolean::New(false);
  int heard = 0;
  const Subscription screen = indicator->OnValueChanged.Subscribe(sync, [&] { ++heard; });
  std::atomic<bool> applying = false;
  const Subscription hold = DataSyncManager::ConnectedChangedEvent.Subscribe(sync, [&] {
    // Stops the worker in the middle of Login(), at the first connected change it raises:
    // exchange() lets the first call through to the wait, which lasts until the main thread writes
    // false.
    if (ThreadManager::Instance()->IsWorkerThread() && !applying.exchange(true)) applying.wait(true);
  });
  ThreadManager::Instance()->Do(nullptr, [&] { sync->Login(LoginReply()); }, "Test.Login");
  while (!applying) std::this_thread::yield();

  // Changed on the main thread while the worker is still inside Login(); the screen must hear of
  // it once, neither missing it nor hearing it twice.
  indicator->SetValue(true);
  // Written before the notification, since a woken wait() looks at the value again and would go
  // back to sleep on true.
  applying = false;
  applying.notify_one();
  Settle();
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace rules

/*
 * Drives the game's network client against a scripted server on the loopback address, from the
 * first send through replies, pushes, refusals, timeouts, reconnects and changes of server.
 * Callbacks and events write lines into one shared log in the order in which they run, and the
 * tests compare that log, so the order of failures and closes is checked along with their text.
 * The server side is played by hand: a test takes a request with NextRequest and then answers,
 * refuses or drops it. Logged errors and errors shown to the player are taken separately from the
 * log.
 */
#include <thread>

#include "orvanta/asset/asset_manager.h"
#include "orvanta/network/handshake.h"
#include "orvanta/network/network_manager.h"
#include "orvanta/network/server_stream.h"
#include "rules/common.h"
#include "rules/network/network_settings.h"
#include "rules/network/server_failure.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "support/engine/temp_content.h"
#include "support/rules/error_texts.h"
#include "support/rules/scripted_server.h"

namespace rules {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

class GameClient : public GameClientTest {
 protected:
  // The client must be started before its events can be joined. From here on a close, a fault and
  // a counter push each leave a trace without any help from the test.
  void SetUp() override {
    StartClient();
    InstallErrorTexts();
    client->ConnectionCloseEvent.Add([this](const std::string& reason) { heard.push_back("closed " + reason); });
    client->FaultEvent.Add([this](const NetworkFault& fault) { faults.push_back(fault.eventType); });
    Port::CounterChangeAdd([this](const pb::net_counter_change& push) { Hear("push {0}", push.value()); });
  }

  void Hear(std::string_view pattern, const auto&... args) { heard.push_back(Format(pattern, args...)); }
  // Waits for at least count lines, then takes the whole log and leaves it empty. A line too many
  // therefore fails the caller's comparison, and the next call starts afresh.
  std::vector<std::string> Heard(size_t count) {
    Await([&] { return heard.size() >= count; });
    return std::exchange(heard, {});
  }

  // The talk's id goes into both lines, so the log tells which request was answered and which one
  // failed.
  void AskTalk(int64_t talk) {
    pb::net_talk_over request;
    request.set_talk_id(talk);
    Cmd::TalkOver(
        request, [this, talk](const pb::net_talk_over_back& reply) { Hear("{0} got {1}", talk, reply.talk_id()); },
        [this, talk](const std::string& text) { Hear("{0} failed '{1}'", talk, text); });
  }
  void AnswerTalk(const pb::c2s& request) {
    pb::net_talk_over_back reply;
    reply.set_talk_id(ParseMessage<pb::net_talk_over>(request.data()).talk_id());
    server.Reply(request, reply);
  }
  void AskScene() {
    Cmd::SceneGetInfo({}, [this] { Hear("scene"); });
  }
  // The value pushed is the sequence number itself, so a line "push 3" names the push that got
  // through.
  void PushCounter(int64_t seq) {
    pb::net_counter_change push;
    push.set_value(seq);
    server.Send(ReplyPayload(Port::CounterChangeAdd.id, seq, true, SerializeMessage(push)));
  }
  // Sending is what connects, and the request's arrival shows that the connection works. The
  // request has no handler, so it leaves nothing pending that a later close would report as
  // failed.
  void Open() {
    Cmd::SceneRevertHp({});
    NextRequest();
  }

  std::vector<std::string> heard;
  std::vector<NetworkFault::EventType> faults;
};

// Neither a request, a notice nor the joining of a push may need the client. The handlers fail the
// test if they are run.
TEST(Commands, DoNothingBeforeTheClientExists) {
  Cmd::TalkOver({}, [] { FAIL(); }, [] { FAIL(); });
  Cmd::SceneRevertHp({});
  Port::TaskChange([] { FAIL(); });
}

TEST_F(GameClient, TheFirstSendConnectsAndNumbersRestartWhenNothingIsPending) {
  Step(3);
  EXPECT_FALSE(client->Connected());
  AskTalk(7);
  Cmd::SceneRevertHp({});
  AskScene();
  const pb::c2s talk = NextRequest(), notice = NextRequest(), scene = NextRequest();
  EXPECT_THAT((std::vector{talk.cmd(), notice.cmd(), scene.cmd()}), ElementsAre(1012, 1026, 1010));
  // The notice has no handler and does not use up a number: it carries 2, and so does the scene
  // request after it.
  EXPECT_THAT((std::vector{talk.seq(), notice.seq(), scene.seq()}), ElementsAre(1, 2, 2));

  AnswerTalk(talk);
  server.Reply(scene, pb::net_scene_get_info_back());
  EXPECT_THAT(Heard(2), ElementsAre("7 got 7", "scene"));
  // Both requests with handlers are answered, so nothing is pending and the numbers begin at 1
  // again.
  AskTalk(8);
  EXPECT_EQ(NextRequest().seq(), 1);
}

// The server knows the client by the word that the settings give.
TEST_F(GameClient, TheHandshakeProvesTheWordOfTheSettings) {
  // This must be set before the first send, which is what starts the handshake.
  NetworkSettings::Current().proofText = "lagoon";
  // SwitchIp changes the address alone, so the other peer has to listen on the same port.
  LoopbackPeer other("127.0.0.2", server.Port());
  // The peer keeps the raw bytes and does not answer, since the test wants the client's first
  // message as it was sent.
  other.speaksProtocol = false;
  ASSERT_TRUE(client->SwitchIp("127.0.0.2", true));
  Cmd::SceneRevertHp({});
  constexpr size_t kProofLength = 96;
  Await([&] {
    other.Poll();
    return other.receivedBytes.size() >= ServerStream::kHeaderLength + kProofLength;
  });
  const auto proof = std::string_view(other.receivedBytes).substr(ServerStream::kHeaderLength, kProofLength);
  EXPECT_TRUE(handshake::CheckProof(proof, "lagoon"));
  // Without this check a client that ignored the setting could pass if both words were accepted.
  EXPECT_FALSE(handshake::CheckProof(proof, handshake::kDefaultProofText));
}

TEST_F(GameClient, ConcurrentSendersLeaveInTheOrderOfTheirNumbers) {
  constexpr int kEach = 300;
  {
    auto ask = [this] {
      for (int i = 0; i < kEach; ++i) AskTalk(i);
    };
    std::jthread first(ask), second(ask);
    // The wait stands inside the block, where the client goes on being served while the threads
    // send; the end of the block joins them.
    Await([&] { return server.received.size() == 2 * kEach; });
  }
  for (int seq = 1; seq <= 2 * kEach; ++seq) {
    const pb::c2s request = NextRequest();
    ASSERT_EQ(request.seq(), seq);
    AnswerTalk(request);
  }
  EXPECT_THAT(Heard(2 * kEach), testing::Each(HasSubstr(" got ")));
  // Both threads may make the first send, yet one connection carries all 600 requests.
  EXPECT_EQ(server.AcceptedCount(), 1);
}

TEST_F(GameClient, AReplyOutOfOrderClosesAndFailsEverythingPending) {
  AskTalk(1);
  Cmd::TaskStart({}, {}, [] { throw Error("careless handler"); });
  AskScene();
  AskTalk(2);
  // Four requests are pending, numbered 1 to 4. Three are taken without an answer, so the reply
  // below is for number 4 while 1 is still due.
  for (int i = 0; i < 3; ++i) NextRequest();
  client->SetLoginLock(5);
  AnswerTalk(NextRequest());

  // The failures come in the order of the requests, before the close. The scene request has no
  // failure handler and leaves no line, and the handler that throws is logged without keeping talk
  // 2 from hearing of its failure.
  EXPECT_THAT(Heard(3), ElementsAre("1 failed ''", "2 failed ''", "closed 链接关闭"));
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("careless handler")));
  EXPECT_THAT(faults, ElementsAre(NetworkFault::EventType::Disconnect));
  EXPECT_EQ(client->LoginLock(), 0);

  // The loss is still marked when the first reconnect calls back, and is cleared by the second.
  client->SetReConnectDoCallback([this] { Hear("loss {0}", client->PacketLoss()); });
  client->ReConnect();
  client->ReConnect();
  EXPECT_THAT(heard, ElementsAre("loss True", "loss False"));
}

TEST_F(GameClient, ARequestThatAFailureHandlerMakesAtACloseIsSent) {
  // The handler sends while the close is being carried out. The new request must go to the next
  // connection and not be dropped with the old ones.
  Cmd::TalkOver({}, {}, [this] { AskTalk(2); });
  NextRequest();
  server.CloseClient();
  AnswerTalk(NextRequest());
  EXPECT_THAT(Heard(2), ElementsAre("closed 链接关闭", "2 got 2"));
}

TEST_F(GameClient, AGapInThePushesClosesAndTheCountStartsOver) {
  Open();
  PushCounter(1);
  server.Send(ReplyPayload(Port::TaskChange.id, 2, true, "hi"));
  // Number 2 had no handler, but it was counted, so 3 follows it without a gap. A repeated 3 is
  // accepted too; 5 skips 4 and closes the connection.
  for (int seq : {3, 3, 5}) PushCounter(seq);
  EXPECT_THAT(Heard(4), ElementsAre("push 1", "push 3", "push 3", "closed 链接关闭"));
  EXPECT_THAT(TakeErrors(), ElementsAre("接受数据回调不存在: 2007, 2, aGk="));
  EXPECT_TRUE(client->PacketLoss());

  Open();
  // A new connection expects 1 first, so a push that starts at 2 is already a gap and is not
  // handed on.
  PushCounter(2);
  EXPECT_THAT(Heard(1), ElementsAre("closed 链接关闭"));
}

TEST_F(GameClient, WhatArrivesJustBeforeACloseIsStillHandled) {
  Open();
  PushCounter(1);
  ASSERT_THAT(Heard(1), ElementsAre("push 1"));
  // The wait below does not serve the client, so the push and the close are both still waiting
  // when Heard begins to. The push must come out first.
  PushCounter(2);
  server.CloseClient();
  while (client->Connected()) std::this_thread::yield();
  EXPECT_THAT(Heard(2), ElementsAre("push 2", "closed 链接关闭"));
  EXPECT_FALSE(client->PacketLoss());
}

TEST_F(GameClient, ASendDuringALaterHandshakeWaitsForTheNewKey) {
  // The first connection completes a handshake, so the client already has an old key when the
  // second one begins.
  Open();
  server.CloseClient();
  Heard(1);
  AskTalk(1111111111);
  while (!client->Connected()) std::this_thread::yield();
  // Once the handshake is through, but before the client has heard of it.
  auto connection = orvanta::NetworkManager::Instance()->GetConnection(NetworkManager::kConnectionName);
  // The connection is updated directly and not through the client, which keeps the client from
  // learning that the handshake is done. The talk is therefore still held back when the filler is
  // sent.
  connection->Update(0);
  while (connection->ShouldVerify()) server.Poll();
  const std::string longEnoughForTheWholeKey(60, 'x');
  pb::c2s filler;
  filler.set_data(longEnoughForTheWholeKey);
  client->Send(1, filler);

  // The talk was asked for first, so it leaves first. That both can be read shows that they went
  // out under the key of the new handshake.
  EXPECT_EQ(NextRequest().cmd(), Cmd::TalkOver.id);
  EXPECT_EQ(NextRequest().data(), SerializeMessage(filler));
}

TEST_F(GameClient, ARefusalGoesToItsHandlerOrElseToThePlayer) {
  client->ReceiveFailureEvent.Add([this](int64_t cmd, const std::string& text) { Hear("event {0} {1}", cmd, text); });
  AskTalk(1);
  AskScene();
  server.Refuse(NextRequest(), "no");
  // The request had a failure handler, so the refusal ends there: no event is raised and nothing
  // is shown to the player.
  EXPECT_THAT(Heard(1), ElementsAre("1 failed 'no'"));
  EXPECT_EQ(TakeShownError(), "");

  client->SetLoginLock(5);
  server.Refuse(NextRequest(), R"({"type":1004009})");
  // The scene request gave no failure handler, so the event gets the raw text and the player sees
  // the message that belongs to its type. A refusal also releases the login lock.
  EXPECT_THAT(Heard(1), ElementsAre(R"(event 1010 {"type":1004009})"));
  EXPECT_EQ(TakeShownError(), "elsewhere");
  EXPECT_EQ(client->LoginLock(), 0);
  EXPECT_THAT(faults, ElementsAre(NetworkFault::EventType::Fail, NetworkFault::EventType::Fail));

  // A handler that throws does not count as having dealt with the refusal: the player is told, and
  // the exception is logged.
  Cmd::TaskStart({}, {}, [] { throw Error("careless handler"); });
  server.Refuse(NextRequest(), "{}");
  Drain();
  EXPECT_EQ(TakeShownError(), "server error");
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("careless handler")));
}

TEST_F(GameClient, EveryFailureTextTellsThePlayerSomething) {
  // The text of type 1004004 has two places, {0} and {1}. Numbers fill them as written, null
  // leaves a place empty, and a var that is no list leaves the places standing. A list that is too
  // short, or a type that is a string or unknown, falls back to the general text, as does what
  // cannot be read, down to 100'000 nested brackets.
  const std::pair<std::string, std::string> cases[] = {
      {ServerFailure{1004004, {"\"a\"", "b"}}.ToJson(), "wait \"a\" b"},
      {R"({"type":1004004,"var":[3,2.5]})", "wait 3 2.5"},
      {R"({"type":1004004,"var":[null,9007199254740993]})", "wait  9007199254740993"},  // exact past a double's 2^53
      {R"({"type":1004004,"var":"x"})", "wait {0} {1}"},
      {R"({"type":1004004,"var":["too few"]})", "server error"},
      {R"({"type":"1004004"})", "server error"},
      {R"({"type":1})", "server error"},
      {"{}", "server error"},
      {"[1]", "server error"},
      {"\xff not JSON", "server error"},
      {std::string(100'000, '['), "server error"},
  };
  Open();
  for (const auto& [text, shown] : cases) {
    // Nobody waits for this command, so each text goes to the player.
    server.Send(ReplyPayload(Cmd::SceneRevertHp.id, 1, false, text));
    Drain();
    EXPECT_EQ(TakeShownError(), shown) << text.substr(0, 50);
    // The bool serves as the vector's length: one log line where the general text was shown, none
    // otherwise.
    EXPECT_EQ(TakeErrors(), std::vector<std::string>(shown == "server error", "Receive exception: " + text));
  }
}

TEST_F(GameClient, AnUndecodableOrUnclaimedReplyIsLoggedAndTheNextOneServed) {
  AskTalk(1);
  AskTalk(2);
  NextRequest();
  // The data is a field tag without its value. The reply still uses up request 1, so the one after
  // it finds nobody waiting, is logged, and does not close the connection.
  server.Send(ReplyPayload(Cmd::TalkOver.id, 1, true, "\x08"));
  server.Send(ReplyPayload(Cmd::TalkOver.id, 1, true, ""));
  AnswerTalk(NextRequest());
  EXPECT_THAT(Heard(1), ElementsAre("2 got 2"));
  EXPECT_THAT(TakeErrors(), ElementsAre("接收数据异常: 1012, CA==", HasSubstr("net_talk_over_back"),
                                        "接受数据回调不存在: 1012, 1, "));
}

TEST_F(GameClient, AHandlerEndsWithItsTarget) {
  auto owner = Make<RefCounted>();
  Cmd::TalkOver({}, {owner, [] { FAIL(); }});
  // The handler was bound to the owner, and dropping the last reference ends it. The reply must
  // still clear the pending request, which the number 1 below shows.
  owner = nullptr;
  AnswerTalk(NextRequest());
  Drain();
  AskTalk(1);
  EXPECT_EQ(NextRequest().seq(), 1);
}

TEST_F(GameClient, SilenceBringsAHeartbeatAndAnUnansweredRequestATimeout) {
  Open();
  // Thirty seconds without traffic bring the heartbeat, which reaches the server as an empty
  // payload.
  orvanta::NetworkManager::Instance()->Update(30, 30);
  Await([&] { return !server.received.empty(); });
  EXPECT_THAT(server.received, ElementsAre(""));

  AskTalk(1);
  // The request has now waited five seconds. It fails first, and the close that follows gives the
  // timeout as its reason.
  Clock::Advance(5);
  EXPECT_THAT(Heard(2), ElementsAre("1 failed ''", "closed 接收消息超时"));
  EXPECT_THAT(faults, ElementsAre(NetworkFault::EventType::Timeout));
}

TEST_F(GameClient, ARefusedConnectIsCountedAndFailsTheRequest) {
  server.StopListening();
  AskTalk(1);
  EXPECT_THAT(Heard(2), ElementsAre("1 failed ''", StartsWith("closed ")));
  EXPECT_EQ(client->ExceptionCount(), 1);
  EXPECT_THAT(TakeErrors(), ElementsAre(StartsWith("通信出现异常：")));

  // The screen that tells every address has failed counts from the start of the process, across logins.
  client->SetReConnectDoCallback([] {});
  client->EnterLogin();
  EXPECT_EQ(client->ExceptionCount(), 1);
}

TEST_F(GameClient, SwitchingTheServerReplacesTheConnection) {
  LoopbackPeer other("127.0.0.2", server.Port());
  AskTalk(1);
  NextRequest();
  // Neither the address already in use nor a new one with false as the second argument makes a
  // switch, and the pending request is left alone.
  EXPECT_FALSE(client->SwitchIp("127.0.0.1", true));
  EXPECT_FALSE(client->SwitchIp("127.0.0.2", false));
  EXPECT_THAT(heard, IsEmpty());

  EXPECT_TRUE(client->SwitchIp("127.0.0.2", true));
  // The log is read without waiting: the old connection is closed and its request failed before
  // SwitchIp returns.
  EXPECT_THAT(heard, ElementsAre("1 failed ''", "closed 链接关闭"));
  EXPECT_EQ(client->Ip(), "127.0.0.2");
  AskTalk(2);
  Await([&] {
    other.Poll();
    return !other.received.empty();
  });
}

// A request that waited for a connection which never opened is forgotten with it: the next server never hears of it,
// nor of its number, which a new request takes.
TEST_F(GameClient, SwitchingBeforeTheConnectionOpenedForgetsWhatWaitedForIt) {
  ASSERT_TRUE(client->SwitchIp("", true));  // no address: the connection stays closed, and reports nothing
  AskTalk(1);
  ASSERT_TRUE(client->SwitchIp("127.0.0.1", true));
  AskTalk(2);
  const pb::c2s request = NextRequest();
  EXPECT_EQ(ParseMessage<pb::net_talk_over>(request.data()).talk_id(), 2);
  EXPECT_EQ(request.seq(), 1);
  AnswerTalk(request);
  // The whole log is taken here, so talk 1 has neither been answered nor been reported as failed.
  EXPECT_THAT(Heard(1), ElementsAre("2 got 2"));
}

TEST_F(GameClient, ARequestFailedByARefusedConnectIsNotSentByTheNext) {
  // The peer takes the port and then stops listening, so a connect to it is refused. It has to be
  // gone before the next peer can take the same address.
  auto refusing = std::make_unique<LoopbackPeer>("127.0.0.3", server.Port());
  refusing->StopListening();
  ASSERT_TRUE(client->SwitchIp("127.0.0.3", true));
  AskTalk(1);
  Await([&] { return std::ranges::count(heard, "1 failed ''") == 1; });
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("Connection refused")));
  refusing.reset();

  LoopbackPeer peer("127.0.0.3", server.Port());
  AskTalk(2);
  Await([&] {
    peer.Poll();
    return !peer.received.empty();
  });
  const auto request = ParseMessage<pb::c2s>(peer.received.front());
  EXPECT_EQ(ParseMessage<pb::net_talk_over>(request.data()).talk_id(), 2);
}

// What another connection delivers, such as one that a switch of server has replaced, is none of the game's.
TEST_F(GameClient, OnlyTheGamesOwnConnectionIsHeard) {
  Open();
  const Ptr<orvanta::NetworkManager> registry = orvanta::NetworkManager::Instance();
  const Ptr<NetworkConnection> stranger = registry->CreateConnection("stranger", orvanta::ProtocolType::Tcp);
  pb::net_counter_change push;
  push.set_value(1);
  const auto envelope =
      ReceivedEnvelope::Decode(ReplyPayload(Port::CounterChangeAdd.id, 1, true, SerializeMessage(push)));
  // The first packet is a valid push on the wrong connection, the second comes on the right one
  // but is no envelope. Both must be passed over without a word.
  registry->NetworkReceivePacket.Raise(stranger, Any(envelope));
  registry->NetworkReceivePacket.Raise(registry->GetConnection(NetworkManager::kConnectionName), Any(int64_t{1}));
  registry->DestroyConnection("stranger");
  EXPECT_THAT(heard, IsEmpty());

  PushCounter(1);
  EXPECT_THAT(Heard(1), ElementsAre("push 1")) << "the stranger's push was not counted";
}

// A reconnect asked for again before anything has gone out.
TEST_F(GameClient, AReconnectKeepsTheConnectionThatIsBeingOpened) {
  const Ptr<orvanta::NetworkManager> registry = orvanta::NetworkManager::Instance();
  client->SetReConnectDoCallback([] {});
  client->ReConnect();
  const Ptr<NetworkConnection> fresh = registry->GetConnection(NetworkManager::kConnectionName);
  client->ReConnect();
  EXPECT_TRUE(Same(registry->GetConnection(NetworkManager::kConnectionName), fresh));
  EXPECT_THAT(heard, IsEmpty());
}

TEST_F(GameClient, AConnectionThatNeverOpenedIsKeptWithItsRequests) {
  // Nothing serves the client before the next two calls, so the connection is still being opened
  // when they are made.
  AskTalk(1);
  client->ReConnect();
  client->EnterLogin();  // nobody has logged in
  AnswerTalk(NextRequest());
  EXPECT_THAT(Heard(1), ElementsAre("1 got 1"));

  // With a callback set, and the connection open by now, EnterLogin does close it; Open then shows
  // that a new one can be made.
  client->SetReConnectDoCallback([] {});
  client->EnterLogin();
  EXPECT_THAT(heard, ElementsAre("closed 链接关闭"));
  Open();
}

// The re-login of this test is a Login request, answered like any other.
TEST_F(GameClient, ARepeatingRequestOutlivesACloseAndGoesAgainAfterTheReLogin) {
  client->SetReConnectDoCallback([](Action done) { Cmd::Login({}, [done](const pb::net_login_back&) { done(); }); });
  const auto hit = [this](int64_t harm) {
    pb::net_scene_sub_durability request;
    request.add_sprites()->set_harm(harm);
    Cmd::SceneSubDurability.Repeating(
        request, [this, harm](const pb::net_scene_sub_durability_back&) { Hear("hit {0} answered", harm); },
        [this, harm] { Hear("hit {0} failed", harm); });
  };
  // The two requests differ in one thing: the hit is a repeating one. At the close the talk fails,
  // while the hit is kept and says nothing.
  hit(3);
  AskTalk(1);
  NextRequest();
  NextRequest();
  server.CloseClient();
  EXPECT_THAT(Heard(2), ElementsAre("1 failed ''", "closed 链接关闭"));

  client->ReConnect([this] { Hear("logged in"); });
  const pb::c2s login = NextRequest();
  ASSERT_EQ(login.cmd(), Cmd::Login.id);
  server.Reply(login, pb::net_login_back());
  // The login's answer runs done, and then the kept hit is sent. The login took number 1 and was
  // answered, so the hit gets 1 again.
  const pb::c2s again = NextRequest();
  EXPECT_EQ(again.cmd(), Cmd::SceneSubDurability.id);
  EXPECT_EQ(again.seq(), 1);
  EXPECT_EQ(ParseMessage<pb::net_scene_sub_durability>(again.data()).sprites(0).harm(), 3);
  server.Reply(again, pb::net_scene_sub_durability_back());
  EXPECT_THAT(Heard(2), ElementsAre("logged in", "hit 3 answered"));

  // A refusal is an answer; the way back to the login screen ends what a close has kept.
  hit(4);
  server.Refuse(NextRequest(), R"({"type": 1004004})");
  EXPECT_THAT(Heard(1), ElementsAre("hit 4 failed"));
  TakeShownError();
  // This hit is kept at the close like the first, but no re-login follows: EnterLogin gives it up,
  // and its failure handler runs then.
  hit(5);
  NextRequest();
  server.CloseClient();
  EXPECT_THAT(Heard(1), ElementsAre("closed 链接关闭"));
  client->EnterLogin();
  EXPECT_THAT(heard, ElementsAre("hit 5 failed"));
}

// Starts the client together with the asset manager, so that a scene can be loading while the
// client is in use.
class GameClientWithScenes : public GameClientTest {
 protected:
  void SetUp() override { StartClient({&TypeOf<AssetManager>()}); }

  TempContent content;
};

TEST_F(GameClientWithScenes, TheLoginIsNotAbandonedInTheMiddleOfASceneLoad) {
  content.Write("farm.scene", R"({"objects": {"Field": {}}})");
  bool abandoned = false;
  client->SetReConnectDoCallback([] {});
  Cmd::TalkOver({}, [](const pb::net_talk_over_back&) {}, [&](const std::string&) { abandoned = true; });
  // A connection that never opened keeps its requests through a login; this one is to be abandoned, so it must be open.
  Await([&] { return client->Connected(); });
  AssetManager::Instance()->LoadScene("farm");
  client->EnterLogin();
  // The load has only begun, so EnterLogin has to put off the close that would fail the request.
  // Once the request does fail, the scene must be loaded.
  EXPECT_FALSE(abandoned);
  Await([&] { return abandoned; });
  EXPECT_TRUE(AssetManager::Instance()->SceneIsLoaded("farm"));
}

}  // namespace
}  // namespace rules

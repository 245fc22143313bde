/*
 * Checks the game's network connection at two levels. The TcpConnection cases talk over real
 * loopback sockets to a LoopbackPeer, which is polled from the same thread while a case waits. The
 * Pipeline cases use a MemoryConnection, where the case itself delivers the incoming bytes and
 * reads what was written. In both, a Recorder turns the callbacks into text, so a case is mostly a
 * list of expected events in order. Subscribers hear of a connect after the handshake, and that is
 * when they install the encryptor and codec, so much of the code below is about what arrives or is
 * sent in between.
 */
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/sdk/platform.h"
#include "orvanta/network/network_connection_for_tcp.h"
#include "orvanta/network/network_manager.h"
#include "orvanta/time/time.h"
#include "support/orvanta/loopback_peer.h"
#include "support/orvanta/memory_connection.h"
#include "support/orvanta/runtime_fixture.h"

namespace orvanta {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using testing::ThrowsMessage;

// Passes text through unchanged. The payload "bad" makes decoding throw, so a case can place a
// failure in the middle of a stream.
struct TextCodec : NetworkCodec {
  std::string Encode(const Any& value) override { return value.Get<std::string>(); }
  Any Decode(std::string value) override { return value == "bad" ? throw Error("undecodable") : Any(value); }
};

/// Writes down what a connection raises, and equips it on connecting as the game client does.
struct Recorder {
  // The handlers capture this, so a Recorder has to stay where it was built for as long as the
  // connection raises events.
  explicit Recorder(NetworkConnection& connection) {
    connection.OnConnected.Add([this](Ptr<NetworkConnection> connected) {
      auto scrambler = Make<NetworkEncryptorForXor>();
      // The key is the server time that the handshake has just stored in Time. With a verify
      // timeout of 0 there is no handshake, and the encryptor is installed without a key.
      if (connected->VerifyTimeout() != 0) scrambler->SetKey(ToText(Time::StartTime()));
      connected->SetNetworkEncryptor(scrambler);
      if (installsCodec) connected->SetNetworkCodec(Make<TextCodec>());
      events.push_back("connected");
    });
    connection.OnReceived.Add([this](auto, const Any& message) { events.push_back(message.Get<std::string>()); });
    connection.OnHeartBeat.Add([this](auto, int missed) { events.push_back(Format("beat {0}", missed)); });
    connection.OnError.Add([this](auto, NetworkError error, const std::string& message) {
      events.push_back(Format("error {0} {1}", error, message));
    });
  }
  // Hands over the events and leaves the list empty, so each check sees just what came since the
  // last one.
  std::vector<std::string> Take() { return std::exchange(events, {}); }

  bool installsCodec = true;
  std::vector<std::string> events;
};

class TcpConnection : public RuntimeTest {
 protected:
  void SetUp() override {
    Start<NetworkManager>();
    connection = Cast<NetworkConnectionForTcp>(NetworkManager::Instance()->CreateConnection("test", ProtocolType::Tcp));
    connection->SetPacketHeaderLength(4);
    connection->SetIpPorts({"127.0.0.1"}, {peer.Port()});
    recorder.emplace(*connection);
  }

  // The peer makes progress only when polled, so it is polled before each look at the condition.
  void Await(const Condition& condition) {
    WaitUntil([&] {
      peer.Poll();
      return condition();
    });
  }
  // Waits for at least count events but returns all that came, so an unexpected extra one makes
  // the caller's check fail.
  std::vector<std::string> Events(size_t count) {
    Await([&] { return recorder->events.size() >= count; });
    return recorder->Take();
  }
  // The client can report the connect before the peer has finished its side, so both are awaited.
  // Cases may then use the peer's key at once.
  void Open() {
    connection->Connect();
    ASSERT_THAT(Events(1), ElementsAre("connected"));
    Await([&] { return peer.IsVerified(); });
  }

  LoopbackPeer peer;
  Ref<NetworkConnectionForTcp> connection;
  std::optional<Recorder> recorder;
};

TEST_F(TcpConnection, HandshakeSetsTheClockAndReleasesWaitingMessagesInOrder) {
  EXPECT_THAT([&] { connection->RemotePort(); }, ThrowsMessage<Error>("需要先链接上服务器才能查新远端IP地址。"));
  // Sent before any connect, so Connect discards it. What is sent after Connect waits for the
  // handshake.
  connection->Send("dropped by the connect", false);
  peer.serverTime = 1234567;
  connection->Connect();
  connection->Send("the first", false);
  connection->Send("", false);
  // Added after the Recorder's own handler, so the codec is in place when it runs. Its message
  // still goes out behind the two that were already waiting.
  connection->OnConnected.Add([&] { connection->Send("the third", false); });

  Await([&] { return peer.received.size() == 3; });
  EXPECT_THAT(peer.received, ElementsAre("the first", "", "the third"));
  EXPECT_EQ(Time::StartTime(), 1234567);
  EXPECT_EQ(Time::NowMillisecond(), 1234567);
  EXPECT_EQ(connection->RemoteIPAddress(), "127.0.0.1");
  EXPECT_EQ(connection->RemotePort(), peer.Port());
  EXPECT_FALSE(connection->IsConnecting());
}

TEST_F(TcpConnection, SplitJoinedAndLargeFramesArriveWhole) {
  Open();
  // One byte per frame splits the header as well as the payload.
  for (char byte : peer.Frame("split up")) {
    peer.SendBytes({&byte, 1});
    Step();
  }
  peer.SendBytes(peer.Frame("one") + peer.Frame("two"));
  EXPECT_THAT(Events(3), ElementsAre("split up", "one", "two"));

  std::string large(6 << 20, 'x');
  // Scatters changing bytes through the 6 MB, so that a lost or swapped piece would show in the
  // comparison.
  for (size_t i = 0; i < large.size(); i += 1001) large[i] = static_cast<char>(i);
  peer.Send(large);
  // Compared through EXPECT_TRUE, since EXPECT_EQ would print both texts in full on a mismatch.
  EXPECT_TRUE(Events(1).front() == large);
  connection->Send(large, false);
  // Lets the large write begin before the next message is sent, so that one has to queue behind
  // it.
  Step();
  connection->Send("behind the write in flight", false);
  Await([&] { return peer.received.size() == 2; });
  EXPECT_TRUE(peer.received[0] == large);
  EXPECT_EQ(peer.received[1], "behind the write in flight");
}

TEST_F(TcpConnection, ACutInMidFrameLeavesNothingForTheNextConnect) {
  Open();
  // The second frame is cut after 9 bytes: the 4 of its header and 5 of its payload. The whole
  // frame ahead of it is still delivered before the close is reported.
  peer.SendBytes(peer.Frame("whole") + peer.Frame("never finished").substr(0, 9));
  peer.CloseClient();
  EXPECT_THAT(Events(2), ElementsAre("whole", "error 4 链接关闭"));
  connection->Send("in the gap", false);
  EXPECT_THAT(Events(1), ElementsAre("error 1 需要先链接上服务器才能发送数据包"));

  Open();
  // Connecting again before a step drops the message that was not yet written, so the peer
  // receives nothing at all.
  connection->Send("never handed over", false);
  Open();
  peer.Send("under the new key");
  EXPECT_THAT(Events(1), ElementsAre("under the new key"));
  EXPECT_THAT(peer.received, IsEmpty());
}

TEST_F(TcpConnection, AnOversizedOrEmptyFrameCloses) {
  Open();
  // The four header bytes alone are enough for the refusal; no payload is sent.
  peer.SendBytes("\x7f\xff\xff\xff");
  EXPECT_THAT(Events(1), ElementsAre(StartsWith("error 2 ")));
  Await([&] { return !peer.IsOpen(); });

  Open();
  // An empty frame from the server closes the connection, although the client may send an empty
  // message itself.
  peer.Send("");
  EXPECT_THAT(Events(1), ElementsAre("error 4 链接关闭"));
  EXPECT_FALSE(connection->Connected());
}

TEST_F(TcpConnection, ARefusalMovesOnToTheNextAddressButNotPastTheLast) {
  // The result tells whether the set of addresses is a new one. The same three in another order
  // return false and leave the first order in place, on which the rest of the case relies.
  EXPECT_TRUE(connection->SetIpPorts({"127.0.0.2", "127.0.0.1", "127.0.0.3"}, {peer.Port()}));
  EXPECT_FALSE(connection->SetIpPorts({"127.0.0.3", "127.0.0.2", "127.0.0.1"}, {peer.Port()}));
  connection->Connect();
  EXPECT_THAT(Events(2), ElementsAre(StartsWith("error 5 "), "connected"));

  connection->Connect();
  EXPECT_THAT(Events(1), ElementsAre(StartsWith("error 5 ")));
  EXPECT_FALSE(connection->IsConnecting());

  connection->Connect();
  EXPECT_THAT(Events(2), ElementsAre(StartsWith("error 5 "), "connected"));
  EXPECT_THAT(TakeErrors(), testing::AllOf(testing::SizeIs(3), testing::Each(StartsWith("通信出现异常："))));
}

TEST_F(TcpConnection, ConnectingIfIdleLeavesAnOpenConnectionAlone) {
  connection->ConnectIfIdle();
  ASSERT_THAT(Events(1), ElementsAre("connected"));
  Await([&] { return peer.IsVerified(); });
  // A second connect would raise further events, and the empty list after the exchange shows there
  // were none.
  connection->ConnectIfIdle();
  connection->Send("on the same connection", false);
  Await([&] { return peer.received.size() == 1; });
  EXPECT_THAT(recorder->Take(), testing::IsEmpty());
  EXPECT_TRUE(peer.IsVerified());
}

TEST_F(TcpConnection, AShutDownConnectionNeverConnectsAgain) {
  Open();
  connection->Shutdown();
  EXPECT_FALSE(connection->Connected());
  connection->Connect();
  connection->ConnectIfIdle();
  EXPECT_FALSE(connection->IsConnecting());
  EXPECT_FALSE(connection->Connected());
}

// A listener whose one place in the queue is taken answers no further handshake, so a connect to it stays under way
// for as long as the listener stands.
class StalledListener {
 public:
  StalledListener() {
    // The port is left at 0 for the system to choose.
    sockaddr_in local{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof local;
    auto* generic = reinterpret_cast<sockaddr*>(&local);
    // The order matters: getsockname writes the chosen port into local, and the filler then
    // connects to that same address to take the one place in the queue.
    bool stalled = bind(m_Listener, generic, size) == 0 && listen(m_Listener, 0) == 0 &&
                   getsockname(m_Listener, generic, &size) == 0 && connect(m_Filler, generic, size) == 0;
    if (!stalled) throw Error("Cannot stall a listener");
    m_Port = ntohs(local.sin_port);
  }
  // Both sockets are closed by the destructor, so a copy would close them twice.
  StalledListener(const StalledListener&) = delete;
  ~StalledListener() {
    close(m_Filler);
    close(m_Listener);
  }
  int Port() const { return m_Port; }

 private:
  int m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int m_Filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int m_Port = 0;
};

TEST_F(TcpConnection, AConnectUnderWayIsNotYetConnectedAndClosesQuietly) {
  StalledListener stalled;
  connection->SetIpPorts({"127.0.0.1"}, {stalled.Port()});
  connection->Connect();
  EXPECT_TRUE(connection->IsConnecting());
  EXPECT_FALSE(connection->Connected());
  connection->Close();
  Step();
  EXPECT_THAT(recorder->events, IsEmpty()) << "nothing was open, so nothing closed";
}

// With a single address, a refusal does not go on to the next port by itself. It takes the second
// Connect to move from port 1 to the peer's.
TEST_F(TcpConnection, EachConnectTakesTheNextPortAsWell) {
  connection->SetIpPorts({"127.0.0.1"}, {1, peer.Port()});
  connection->Connect();
  EXPECT_THAT(Events(1), ElementsAre(StartsWith("error 5 ")));
  connection->Connect();
  EXPECT_THAT(Events(1), ElementsAre("connected"));
  EXPECT_THAT(TakeErrors(), testing::SizeIs(1));
}

TEST_F(TcpConnection, ASilentServerIsTriedFourTimes) {
  // The peer accepts and collects bytes but answers nothing, so the handshake can end only by
  // timeout.
  peer.speaksProtocol = false;
  connection->Connect();
  for (int attempt = 1; attempt <= 4; ++attempt) {
    // Each attempt sends 100 bytes of opening, so the total shows that the next attempt has really
    // begun before the clock is moved.
    Await([&] { return peer.receivedBytes.size() == 100u * attempt; });
    // One millisecond short of the limit nothing may happen; the next one ends the attempt. The
    // first try and three retries make four, and the last timeout is reported as error 4 instead
    // of 5.
    Clock::AdvanceMilliseconds(NetworkConnection::CONNECT_TIMEOUT - 1);
    connection->Update(0);
    EXPECT_THAT(recorder->events, IsEmpty());
    Clock::AdvanceMilliseconds(1);
    EXPECT_THAT(Events(1), ElementsAre(attempt < 4 ? "error 5 timeout" : "error 4 重连超时"));
  }
  EXPECT_FALSE(connection->IsConnecting());
  EXPECT_EQ(peer.AcceptedCount(), 4);
  EXPECT_EQ(TakeErrors().back(), "以达到最大重连次数: 3");
}

TEST_F(TcpConnection, AServerTimeThatIsNoNumberFailsWithoutRetry) {
  peer.speaksProtocol = false;
  connection->Connect();
  Await([&] { return !peer.receivedBytes.empty(); });
  peer.Send("noon");
  EXPECT_THAT(Events(1), ElementsAre("error 4 链接关闭"));
  EXPECT_THAT(TakeErrors(), ElementsAre("链接服务器认证失败!"));
  // Leaves time in which a retry would show itself.
  StepSeconds(4);
  EXPECT_THAT(recorder->events, IsEmpty());
}

TEST_F(TcpConnection, AProofThatCannotBeMadeFailsWithoutRetry) {
  // The proof text may have at most 32 characters, and one of 33 fails on the client's side. That
  // raises two events, the close and then the failed proof, and the peer has seen a single
  // connection.
  connection->SetProofText(std::string(33, 'x'));
  connection->Connect();
  EXPECT_THAT(Events(2), ElementsAre("error 4 链接关闭", "error 4 认证失败！"));
  EXPECT_THAT(TakeErrors(), ElementsAre("链接服务器认证失败!", HasSubstr("longer than 32")));
  EXPECT_FALSE(connection->IsConnecting());
  StepSeconds(4);
  EXPECT_THAT(recorder->events, IsEmpty());
  EXPECT_EQ(peer.AcceptedCount(), 1);
}

TEST_F(TcpConnection, AnyCompleteHeaderAnswersTheReceiveTimeout) {
  Open();
  connection->Send("ask", true);
  // Sends the header alone. The payload never follows, and still the wait for an answer is over.
  peer.SendBytes(peer.Frame("late").substr(0, 4));
  // Asked for a moment 5000 ms ahead: the wait begun by the send would have run out by then, so
  // the answer turns false only once the header has been read.
  Await([&] { return !connection->IsReceiveTimeout(NetworkConnection::CurrentTime() + 5000); });

  // A send that expects no reply starts no wait, so the 60 seconds that follow do not count. The
  // timeout runs from the send after them.
  connection->Send("no reply expected", false);
  Clock::Advance(60);
  connection->Send("ask again", true);
  Clock::AdvanceMilliseconds(NetworkConnection::RECEIVE_TIMEOUT - 1);
  connection->Update(0);
  EXPECT_TRUE(connection->Connected());
  Clock::AdvanceMilliseconds(1);
  EXPECT_THAT(Events(1), ElementsAre("error 4 接收消息超时"));
  EXPECT_FALSE(connection->Connected());
}

TEST_F(TcpConnection, BadAddressesAreReported) {
  // The first form tries to resolve a host name and logs the failure, while the second wants a
  // literal address and reports without a log entry. Neither spoils the addresses set before, as
  // the Open at the end shows.
  connection->Connect("no such host", 1);
  connection->ConnectByAddress("nowhere", 1);
  EXPECT_THAT(Events(2), ElementsAre("error 8 IP地址解析异常", "error 0 不受支持的IP地址'nowhere'。"));
  EXPECT_THAT(TakeErrors(), ElementsAre("ip地址[no such host]解析异常"));
  Open();
}

// Without an address or without a port, or where the one given is blank or 0, there is nothing to try: a connect gives
// up at once, and the next, given both, goes through.
TEST_F(TcpConnection, AConnectWithoutAnAddressOrAPortGivesUp) {
  using Entries = std::pair<std::vector<std::string>, std::vector<int>>;
  for (const auto& [ips, ports] : {Entries{{"127.0.0.1"}, {}}, Entries{{}, {peer.Port()}}, Entries{{""}, {peer.Port()}},
                                   Entries{{"127.0.0.1"}, {0}}}) {
    connection->SetIpPorts(ips, ports);
    connection->Connect();
    EXPECT_FALSE(connection->Connected() || connection->IsConnecting());
  }
  connection->SetIpPorts({"127.0.0.1"}, {peer.Port()});
  Open();
}

TEST_F(TcpConnection, TheRegistryRelaysAndDestroys) {
  Ptr<NetworkManager> registry = NetworkManager::Instance();
  int created = 0;
  registry->NetworkCreated.Add([&] { ++created; });
  EXPECT_THAT([&] { registry->CreateConnection("test", ProtocolType::Tcp); },
              ThrowsMessage<Error>("网络'test'已存在！"));
  EXPECT_FALSE(registry->CreateConnection("other", ProtocolType::Udp));
  EXPECT_EQ(created, 0) << "neither a taken name nor another protocol makes a connection";
  EXPECT_EQ(registry->GetAllConnections().size(), 1u);
  Open();

  std::vector<std::string> relayed;
  registry->NetworkSendPacket.Add([&](auto, int count) { relayed.push_back(ToText(count)); });
  registry->NetworkError.Add([&](auto, auto, const std::string& message) { relayed.push_back(message); });
  registry->NetworkClosed.Add([&] { relayed.push_back("closed"); });
  registry->NetworkDestroyed.Add([&] { relayed.push_back("destroyed"); });
  connection->Send("12345", false);
  EXPECT_TRUE(registry->DestroyConnection("test"));
  // The 9 is the size on the wire: a 4-byte header and the 5 bytes of "12345". Destruction reports
  // the closing error first, then closed, then destroyed.
  EXPECT_THAT(relayed, ElementsAre("9", "链接关闭", "closed", "destroyed"));
  EXPECT_FALSE(registry->DestroyConnection("test"));
}

TEST_F(TcpConnection, ADestructionThatASubscriberToTheCloseFinishesIsToldOnce) {
  Open();
  Ptr<NetworkManager> registry = NetworkManager::Instance();
  std::vector<bool> inner;
  int destroyed = 0;
  // Runs inside the outer DestroyConnection, after the close and before the removal. The inner
  // call completes the removal and returns true, so the outer one finds nothing left and returns
  // false.
  registry->NetworkClosed.Add([&] { inner.push_back(registry->DestroyConnection("test")); });
  registry->NetworkDestroyed.Add([&] { ++destroyed; });
  EXPECT_FALSE(registry->DestroyConnection("test")) << "the subscriber destroyed it";
  EXPECT_THAT(inner, ElementsAre(true));
  EXPECT_EQ(destroyed, 1);
}

TEST_F(TcpConnection, ASubscriberMayReplaceTheConnectionThatIsCallingIt) {
  Open();
  Ptr<NetworkManager> registry = NetworkManager::Instance();
  // The case gives up its own Ref and keeps a weak one, so that it can see the old connection go.
  Weak<NetworkConnection> former = std::exchange(connection, nullptr);
  // The handler destroys the connection whose message it is being given, then takes the freed name
  // for a new one. The object must last until its callback returns and be gone afterwards.
  registry->NetworkReceivePacket.Add([&] {
    registry->DestroyConnection("test");
    registry->CreateConnection("test", ProtocolType::Tcp);
  });
  peer.Send("last");
  EXPECT_THAT(Events(2), testing::UnorderedElementsAre("last", "error 4 链接关闭"));
  EXPECT_FALSE(former);
  EXPECT_TRUE(registry->HasConnection("test"));
}

TEST_F(TcpConnection, AShutDownRegistryLetsGoOfEveryConnection) {
  Open();
  // Held through Stop, so that the registry can still be asked after it is shut down.
  const Ref<NetworkManager> registry(NetworkManager::Instance());
  const Weak<NetworkConnection> former = std::exchange(connection, nullptr);
  Stop();
  EXPECT_FALSE(registry->HasConnection("test"));
  EXPECT_FALSE(former) << "nothing holds the connection once the registry is down";
}

TEST_F(TcpConnection, ReachabilityIsSampledEachSecondOfGameTime) {
  auto platform = Platform::Install<LocalPlatform>();
  Ptr<NetworkManager> registry = NetworkManager::Instance();
  std::vector<std::string> seen;
  registry->NetWorkedOnline.Add([&] { seen.push_back("online"); });
  registry->NetWorkReachAbilityChanged.Add([&](auto level) { seen.push_back(ToText(level)); });
  // The registry took its first reading from whichever platform stood when it started.
  platform->reachability = Reachability::LocalNetwork;
  // Brings the registry to a known level; whatever this reports is cleared before the count
  // begins.
  registry->Update(1, 9);
  seen.clear();
  // In each round the first half second ends at LocalNetwork and must not be sampled. The second
  // half completes the second and reads the new level. "online" is heard once, on the way out of
  // None.
  for (auto reachability : {Reachability::None, Reachability::Carrier, Reachability::LocalNetwork}) {
    platform->reachability = Reachability::LocalNetwork;
    registry->Update(0.5f, 9);
    platform->reachability = reachability;
    registry->Update(0.5f, 9);
  }
  EXPECT_THAT(seen, ElementsAre("0", "online", "1", "2"));
}

TEST_F(TcpConnection, ASampleThatASubscriberCutsShortIsTakenAgainNextFrame) {
  auto platform = Platform::Install<LocalPlatform>();
  Ptr<NetworkManager> registry = NetworkManager::Instance();
  platform->reachability = Reachability::LocalNetwork;
  registry->Update(1, 9);
  std::vector<std::string> seen;
  registry->NetWorkReachAbilityChanged.Add([&](auto level) {
    seen.push_back(ToText(level));
    if (seen.size() == 1) throw Error("busy");
  });
  platform->reachability = Reachability::Carrier;
  // The handler's error leaves Update before the second is marked as done, so the next call
  // samples again even with no time passed. By then the level is None, which gives "0".
  EXPECT_THROW(registry->Update(1, 9), Error);
  platform->reachability = Reachability::None;
  registry->Update(0, 9);
  EXPECT_THAT(seen, ElementsAre("1", "0")) << "no game time has passed, but the second is still due";
}

class Pipeline : public testing::Test {
 protected:
  // A frame is the payload's length in a 4-byte header, followed by the payload.
  static std::string Framed(const std::string& payload) { return GenHeader(payload.size(), 4) + payload; }
  // A verify timeout of 0 skips the handshake, so a single update reports the connect.
  void OpenUnverified() {
    connection.SetVerifyTimeout(0);
    connection.Open();
    connection.Update(0);
    ASSERT_THAT(recorder.Take(), ElementsAre("connected"));
  }

  MemoryConnection connection;
  Recorder recorder{connection};
};

TEST_F(Pipeline, AnExceptionKeepsTheOrderOfArrival) {
  OpenUnverified();
  connection.Deliver(Framed("1") + Framed("bad") + Framed("2"));
  // The payload "bad" throws out of Update after "1" was handed on. "2" stays queued, and it and
  // "3" are still delivered ahead of the close.
  EXPECT_THROW(connection.Update(0), Error);
  connection.Deliver(Framed("3"));
  connection.Close();
  connection.Update(0);
  EXPECT_THAT(recorder.events, ElementsAre("1", "2", "3", "error 4 链接关闭"));
}

TEST_F(Pipeline, PayloadsWaitForACodecAndASendNeedsOne) {
  // Without a codec an incoming payload is kept for later, but a send has nothing to encode with
  // and throws at once.
  recorder.installsCodec = false;
  OpenUnverified();
  EXPECT_THAT([&] { connection.Send("x", false); }, ThrowsMessage<Error>("没有设置数据解码器！"));
  connection.Deliver(Framed("early"));
  connection.Update(0);
  connection.SetNetworkCodec(Make<TextCodec>());
  connection.Deliver(Framed("later"));
  connection.Update(0);
  EXPECT_THAT(recorder.events, ElementsAre("early", "later"));
}

TEST_F(Pipeline, CompressionIsTheOuterStageAndRawBytesSkipAll) {
  // Reversing is its own inverse and moves every byte, so the result shows whether the encryptor
  // ran before or after it.
  struct Reverser : NetworkCompressor {
    std::string Compression(std::string value) override { return {value.rbegin(), value.rend()}; }
    std::string Decompression(std::string value) override { return Compression(value); }
  };
  OpenUnverified();
  auto scrambler = Make<NetworkEncryptorForXor>();
  // The encryptor changes each fourth byte here, and a space flips the case of a letter: abcde
  // becomes abcDe, which reversed is eDcba. Were it compressed first, edcba would become edcBa.
  // SendRaw adds neither header nor stage.
  scrambler->SetKey(" ");
  connection.SetNetworkEncryptor(scrambler);
  connection.SetNetworkCompressor(Make<Reverser>());
  connection.Send("abcde", false);
  connection.SendRaw("raw", false);
  EXPECT_EQ(connection.written, Framed("eDcba") + "raw");
  connection.Deliver(Framed("eDcba"));
  connection.Update(0);
  EXPECT_THAT(recorder.events, ElementsAre("abcde"));
}

TEST_F(Pipeline, NoMessageGoesOutUnderTheFormerKey) {
  // The second round opens the same connection with the first round's encryptor still installed,
  // which is the key that must not be used.
  for (const char* serverTime : {"1111", "2222"}) {
    connection.Open();
    connection.Deliver(Framed(serverTime));
    connection.written.clear();
    // Zero bytes let the key show through: the fourth byte becomes the digit itself, 1 in the
    // first round and 2 in the second. The message has to wait for the update, where the connect
    // handler sets the new key.
    connection.Send(std::string(4, '\0'), false);  // verified, but nobody has been told yet
    connection.Update(0);
    EXPECT_EQ(connection.written, Framed(std::string(3, '\0') + serverTime[0]));
  }
}

TEST_F(Pipeline, AMessageWaitingForAConnectThatClosesIsRefusedAloud) {
  connection.Open();
  connection.Deliver(Framed("1111"));  // verified; the subscribers hear of it at the next update
  connection.Send("waiting", false);
  connection.Close();
  connection.Update(0);
  connection.Update(0);
  // The waiting message is not lost in silence: once the close has been told, it is refused with
  // the same error as a send without a connection.
  EXPECT_THAT(recorder.events,
              ElementsAre("connected", "error 4 链接关闭", "error 1 需要先链接上服务器才能发送数据包"));
}

TEST_F(Pipeline, APayloadIsUnscrambledByTheKeyOfItsConnect) {
  for (const char* serverTime : {"1111", "2222"}) {
    NetworkEncryptorForXor scrambler;
    scrambler.SetKey(serverTime);
    // Xor both scrambles and unscrambles, so the server's side can be played with the client's own
    // class.
    const std::string early = Framed(scrambler.Xor("sent before the key was in"));
    const std::string late = Framed(scrambler.Xor(std::string(10'000, 'L')));

    connection.Open();
    connection.Deliver(Framed(serverTime));
    // The header and five bytes of payload arrive before the update that installs the new key. The
    // bytes must be kept as they came and be unscrambled after it.
    connection.Deliver(early.substr(0, 9));  // the former connect's scrambler is still in
    connection.Update(0);
    connection.Deliver(early.substr(9));
    // Seven bytes at a time do not line up with the encryptor's step of four, so its position has
    // to carry over from one piece to the next.
    for (size_t at = 0; at < late.size(); at += 7) connection.Deliver(late.substr(at, 7));
    connection.Update(0);
    EXPECT_THAT(recorder.Take(), ElementsAre("connected", "sent before the key was in", std::string(10'000, 'L')));
  }
}

TEST_F(Pipeline, HeartbeatsCountUpUntilAPayloadArrives) {
  OpenUnverified();
  // Time that passes before the interval is set raises no beat and is not carried over.
  connection.Update(1000);
  connection.SetHeartBeatInterval(30);
  // With an interval of 30, the steps 29 and 1 give beat 0, and the next 30 beat 1. The 29 after
  // that would be one second short of beat 2.
  for (float seconds : {29, 1, 30, 29}) connection.Update(seconds);
  connection.Deliver(Framed("news"));
  // The payload resets both the time and the count. Without that, this 29 on top of the former one
  // would beat at once; instead it takes the full 30 and starts again from 0.
  for (float seconds : {29, 1}) connection.Update(seconds);
  EXPECT_THAT(recorder.events, ElementsAre("beat 0", "beat 1", "news", "beat 0"));

  recorder.Take();
  connection.Close();
  connection.Update(90);
  EXPECT_THAT(recorder.events, ElementsAre(testing::StartsWith("error "))) << "a closed connection beats no more";
}

TEST(Connection, WithoutAnErrorSubscriberFailuresAreThrown) {
  // Captures the log, as an unsupported header length is logged and not thrown; the length stays
  // at 4.
  LogCapture log;
  MemoryConnection connection;
  EXPECT_THAT([&] { connection.SendBinary("x", false); }, ThrowsMessage<Error>(HasSubstr("需要先链接上服务器")));
  connection.SetPacketHeaderLength(3);
  EXPECT_EQ(connection.PacketHeaderLength(), 4);
  EXPECT_THAT(log.Errors(), ElementsAre("不支持的包头长度: 3!"));
}

}  // namespace
}  // namespace orvanta

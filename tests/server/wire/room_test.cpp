// Who gets a role: a take-over from any holder, and the logged-in roles' places.
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "base/system/clock.h"
#include "rules/protobuf/net_social.pb.h"
#include "rules/table/structure.schema.h"
#include "server/wire/listener.h"
#include "server/wire/logged_in.h"
#include "server/wire/protocol_fixture.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;
using testing::HasSubstr;
using testing::ThrowsMessage;

constexpr std::string_view kFull = "1004005";

/// Many requests in one write, of which the client reads nothing. `data` gives each its message, by its number.
void Pipeline(WireClient& client, int64_t cmd, const std::function<std::string(int)>& data, int count) {
  std::string bytes;
  for (int seq = 1; seq <= count; ++seq) {
    pb::c2s envelope;
    envelope.set_cmd(cmd);
    envelope.set_seq(seq);
    envelope.set_data(data(seq));
    bytes += client.Framed(SerializeMessage(envelope));
  }
  client.SendBytes(bytes);
}

bool Renames(WireClient& client, const std::string& name) {
  pb::nick_name_change rename;
  rename.set_name(name);
  return client.Ask(Cmd::NickNameChange, rename).state();
}

TEST(TakeOver, GetsTheRoleFromAHolderThatReadsNothing) {
  // A commit each, with short replies: its process is busy with them.
  const auto rename = [](int seq) {
    pb::nick_name_change name;
    name.set_name(Format("n{0}", seq));
    return SerializeMessage(name);
  };
  // A login's reply is long: its process is soon stuck writing more than the sockets' buffers hold.
  const auto login = [](int) {
    pb::net_login again;
    again.set_channel_id("1");
    again.set_channel_uid("ann");
    again.set_reconnect(true);
    return SerializeMessage(again);
  };
  const std::pair<int64_t, std::function<std::string(int)>> holders[] = {{Cmd::NickNameChange.id, rename},
                                                                         {Cmd::Login.id, login}};
  for (const auto& [cmd, data] : holders) {
    LocalServer server;
    WireClient holder(server.Port());
    holder.LogIn("ann");
    // The send ends when the server has read it all, or closed the connection.
    std::jthread flood([&] { Guarded([&] { Pipeline(holder, cmd, data, 10'000); }); });
    usleep(300'000);

    // Within the server's time for a take-over, which is less than the client's for a reply.
    WireClient player(server.Port());
    EXPECT_NO_THROW(player.LogIn("ann")) << cmd;
    EXPECT_TRUE(Renames(player, "Ann")) << cmd;
  }
}

// A take-over that comes while the holder's process waits to write lets the write end, in its time, and then tells the
// holder who has taken its role: a client that reads slowly learns why it lost the role.
TEST(TakeOver, TellsAHolderThatReadsLateWhoHasTakenItsRole) {
  // The take-over waits for the holder's client to read all of the long reply: on a busy machine, and under the
  // sanitizers, that takes longer than a client would wait.
  LocalServer server(GameWithNotes(), {"--take-over", "60"});
  WireClient holder(server.Port());
  holder.LogIn("ann");
  ASSERT_TRUE(holder.Ask(Cmd::DataSync, BulkyNote(), 2).state());
  pb::net_login again;
  again.set_channel_id("1");
  again.set_channel_uid("ann");
  again.set_reconnect(true);
  holder.Send(Cmd::Login.id, again, 3);
  usleep(300'000);

  std::jthread takeOver([&] {
    WireClient player(server.Port());
    player.device = "tablet";
    EXPECT_NO_THROW(player.LogIn("ann"));
  });
  usleep(500'000);
  EXPECT_NO_THROW(holder.AwaitReply(Cmd::Login.id, 3)) << "the reply being written is given whole";
  holder.AwaitClose();
  EXPECT_THAT(holder.TakePushIds(), testing::Contains(Port::ReplaceAccount.id));
  EXPECT_EQ(holder.LastPush(Port::ReplaceAccount).label(), "tablet");
}

/// So many accounts logged in, each on a connection of its own.
std::deque<WireClient> Fill(const LocalServer& server, size_t count, std::string_view prefix = "player") {
  std::deque<WireClient> players;
  for (size_t i = 0; i < count; ++i) players.emplace_back(server.Port()).LogIn(Format("{0}{1}", prefix, i));
  return players;
}

TEST(LoggedInRoles, AtTheCapAPlayerStillGetsBackIntoItsOwnRole) {
  LocalServer server;
  std::deque<WireClient> players = Fill(server, Listener::kMaxRoles);
  EXPECT_THAT([&] { WireClient(server.Port()).LogIn("late"); }, ThrowsMessage<Error>(HasSubstr(kFull)));

  // Its old connection still holds the role, and yields it.
  std::optional<WireClient> back(server.Port());
  EXPECT_EQ(Held(back->LogIn("player0"), kSapling), 2);
  players.front().AwaitClose();
  EXPECT_THAT(players.front().TakePushIds(), testing::ElementsAre(2002));
  EXPECT_TRUE(Renames(*back, "Back"));
  // That took the place of the old connection, and no other.
  EXPECT_THAT([&] { WireClient(server.Port()).LogIn("late"); }, ThrowsMessage<Error>(HasSubstr(kFull)));

  // A connection that has ended gives its place back, also when all of them have.
  players.pop_back();
  EXPECT_EQ(Held(WireClient(server.Port()).LogIn("late"), kSapling), 2);
  players.clear();
  back.reset();
  const std::deque<WireClient> others = Fill(server, Listener::kMaxRoles, "other");
  EXPECT_THAT([&] { WireClient(server.Port()).LogIn("late"); }, ThrowsMessage<Error>(HasSubstr(kFull)));
}

/// What `Enter` gives in a process of its own, which then ends: its place stays taken until the listener forgets it.
LoggedIn::Entry EnterElsewhere(LoggedIn& places) {
  const pid_t child = fork();
  if (child == 0) _exit(static_cast<int>(places.Enter(0, /*quietSeconds=*/1e9, [] { return false; }, 0, 1)));
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return static_cast<LoggedIn::Entry>(WEXITSTATUS(status));
}

TEST(LoggedInRoles, ATakeOverIsLetInThoughNoPlaceIsLeft) {
  LoggedIn places;
  for (size_t i = 0; i < LoggedIn::kMaxRoles; ++i) ASSERT_EQ(EnterElsewhere(places), LoggedIn::Entry::In) << i;
  EXPECT_EQ(EnterElsewhere(places), LoggedIn::Entry::Full);

  // From a process that held the role beyond the others, or whose place went to another since.
  EXPECT_EQ(places.Enter(/*previous=*/1, 1e9, [] { return false; }, 0, 1), LoggedIn::Entry::In);
}

/// Connections that send a heartbeat every 200 ms, from a thread of their own, until it is destroyed. A send that
/// fails (the server closed one of them) is logged, and that connection beats no more.
class Beating {
 public:
  ~Beating() {
    m_Stop = true;
    m_Thread.join();
  }
  void Add(WireClient& client) {
    const std::lock_guard lock(m_Mutex);
    m_Clients.push_back(&client);
  }
  size_t Failed() const { return m_Failed; }

 private:
  std::mutex m_Mutex;
  std::vector<WireClient*> m_Clients;
  std::atomic<bool> m_Stop = false;
  std::atomic<size_t> m_Failed = 0;
  std::jthread m_Thread{[this] {
    while (!m_Stop) {
      {
        const std::lock_guard lock(m_Mutex);
        std::erase_if(m_Clients, [this](WireClient* client) {
          const bool failed = !Guarded([&] { client->SendPayload(""); });
          m_Failed += failed;
          return failed;
        });
      }
      usleep(200'000);
    }
  }};
};

TEST(LoggedInRoles, AtTheCapOneSilentPastItsHeartbeatMakesRoom) {
  // A heartbeat of 4 s.
  LocalServer server(SmallGame(), {"--silence", "12"});
  // The connections outlive the thread that beats for them.
  std::deque<WireClient> players;
  Beating beating;
  for (size_t i = 0; i < Listener::kMaxRoles; ++i) {
    players.emplace_back(server.Port()).LogIn(Format("player{0}", i));
    // All but the last.
    if (i + 1 < Listener::kMaxRoles) beating.Add(players.back());
  }
  EXPECT_THAT([&] { WireClient(server.Port()).LogIn("late"); }, ThrowsMessage<Error>(HasSubstr(kFull)));

  usleep(4'500'000);
  WireClient late(server.Port());
  EXPECT_EQ(Held(late.LogIn("late"), kSapling), 2);
  players.back().AwaitClose();
  server.Process().AwaitOutput("to make room for a login");
  // It was the only silent one.
  EXPECT_THAT([&] { WireClient(server.Port()).LogIn("later"); }, ThrowsMessage<Error>(HasSubstr(kFull)));
  EXPECT_EQ(beating.Failed(), 0);
}

// Each role below is expected to hold about 128 MiB at its login: 32 for a process, and twice its file of 48 MiB, the
// text and the sync that brought it, or a little more. So one fits in 200 MiB, and two do not.
// Only a role that would take the roles past the budget is refused: one that fills it to its last byte is let in.
TEST(LoggedInRoles, ARoleMayFillTheMemoryBudgetExactly) {
  const auto enter = [](int64_t bytes) { return LoggedIn().Enter(0, 60, [] { return false; }, bytes, 1000); };
  EXPECT_EQ(enter(1000), LoggedIn::Entry::In);
  EXPECT_EQ(enter(1001), LoggedIn::Entry::OutOfMemory);
}

TEST(LoggedInRoles, ALoginThatWouldTakeTheServerPastItsMemoryIsRefusedUntilThereIsRoom) {
  LocalServer server(GameWithNotes(), {"--memory", "200"});
  // A connection's place is free once its role is.
  const auto awaitLetGo = [&](Uid roleId) {
    for (const double end = Clock::Seconds() + 10; server.Holder(roleId) != 0; usleep(10'000))
      ASSERT_LT(Clock::Seconds(), end) << "role " << roleId << " is held on";
  };
  for (const char* account : {"ann", "bob"}) {
    Uid roleId = 0;
    {
      WireClient writer(server.Port());
      roleId = (writer.LogIn(account), writer.roleId);  // a new role, which has no files yet
      pb::data_sync sync;
      pb::any_value& note = (*sync.mutable_update_dynamic_properties())[kNote];
      note.set_id(DataStructureCode::STRING);
      note.set_string_value(std::string(size_t{24} << 20, 'x'));
      ASSERT_TRUE(writer.Ask(Cmd::DataSync, sync).state());
    }
    awaitLetGo(roleId);
  }
  std::optional<WireClient> ann(server.Port());
  const Uid annId = (ann->LogIn("ann"), ann->roleId);

  WireClient bob(server.Port());
  EXPECT_THAT([&] { bob.LogIn("bob"); }, ThrowsMessage<Error>(HasSubstr(kFull)));
  server.Process().AwaitOutput("of the 200 MiB that the server may use");

  ann.reset();
  awaitLetGo(annId);
  EXPECT_EQ(Held(bob.LogIn("bob"), kSapling), 2);  // on the same connection, which stays open
}

}  // namespace
}  // namespace server

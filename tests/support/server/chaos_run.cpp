/*
 * Plays scripts with the game and its server as processes, while a proxy between them cuts the
 * connection or a kill ends one side, then compares what the server saved with what its replies
 * confirmed. ConfirmedReplies watches the proxied bytes, pairs replies with requests and gathers
 * the confirmed changes in a Holdings. ChaosGroup owns the processes and the proxy, and reads the
 * saved state by a login of its own that goes past the proxy. The watching happens on the proxy's
 * thread and the reading on the test's, so ConfirmedReplies locks its state.
 */
#include "support/server/chaos_run.h"

#include <iostream>

#include "base/text/text.h"
#include "engine/play/play_script.h"
#include "project/logic/properties.schema.h"
#include "project/protobuf/collection.pb.h"
#include "project/protobuf/data_sync.pb.h"
#include "project/protobuf/net_logic.pb.h"
#include "project/protobuf/net_login.pb.h"
#include "project/protobuf/net_resource.pb.h"
#include "project/table/automation.schema.h"
#include "project/table/structure.schema.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

const Path kSource = ISLAND_SOURCE_DIR;

struct CommandShape {
  int64_t id;
  bool isAnswered;
};
// Both macros reduce an entry of the protocol's command list to its id and whether it has a reply,
// so a command added there is known here too.
#define ANSWERED(id, name, request, reply) CommandShape{id, true},
#define UNANSWERED(id, name, request) CommandShape{id, false},
constexpr std::array kCommandShapes{PROTOCOL_COMMANDS(ANSWERED, UNANSWERED)};
#undef ANSWERED
#undef UNANSWERED

bool IsAnswered(int64_t cmd) {
  const auto shape = std::ranges::find(kCommandShapes, cmd, &CommandShape::id);
  // An unknown command counts as unanswered, so nobody waits for its reply.
  return shape != kCommandShapes.end() && shape->isAnswered;
}

bool IsLogin(int64_t cmd) { return cmd == Cmd::Login.id || cmd == Cmd::LoginDev.id; }

void Say(std::string_view line) { std::cout << "chaos: " << line << std::endl; }

}  // namespace

// Holdings

Holdings Holdings::Of(const pb::resource_login& login) {
  // Stacks are keyed by container and uid: 3 berries of tid 2963 under uid 5 in container 9111
  // become stacks[{9111, 5}] = {2963, 3}.
  Holdings holdings;
  for (const auto& [containerTid, container] : login.resource_container_map()) {
    for (const pb::resource& stack : container.resources()) {
      holdings.stacks[{containerTid, stack.uid()}] = {stack.tid(), stack.count()};
    }
  }
  for (const auto& [tid, currency] : login.currency_container_map()) holdings.currencies[tid] = currency.value();
  holdings.unlocks.insert(login.unlocks().begin(), login.unlocks().end());
  return holdings;
}

void Holdings::Apply(const pb::data_sync& sync) {
  // Deletions go first, so a uid that the same sync both deletes and updates ends up present. The
  // updates carry totals, not differences.
  for (const auto& [containerTid, uids] : sync.delete_resources()) {
    for (const Uid uid : uids.value()) stacks.erase({containerTid, uid});
  }
  for (const auto& [containerTid, container] : sync.update_resources()) {
    for (const pb::resource& stack : container.resources()) {
      stacks[{containerTid, stack.uid()}] = {stack.tid(), stack.count()};
    }
  }
  for (const auto& [tid, currency] : sync.update_resource_currencies()) currencies[tid] = currency.value();
  // The list is the whole set and replaces the old one. An empty list means no change, not that
  // every unlock is lost.
  if (sync.update_unlock_resources_size() > 0) {
    unlocks = {sync.update_unlock_resources().begin(), sync.update_unlock_resources().end()};
  }
}

void Holdings::Apply(const pb::net_res_change& push) {
  for (const pb::net_res_change_resource& change : push.resources()) {
    const std::pair key{change.container(), change.value().uid()};
    // Changes are applied in the order of the push; any type but del writes the stack's new total.
    if (change.type() == pb::del) {
      stacks.erase(key);
    } else {
      stacks[key] = {change.value().tid(), change.value().count()};
    }
  }
  for (const pb::net_res_change_currency& currency : push.currency()) currencies[currency.tid()] = currency.value();
}

std::string Holdings::Difference(const Holdings& saved, const Holdings& confirmed) {
  std::string lines;
  const auto compare = [&](std::string_view kind, const auto& savedItems, const auto& confirmedItems,
                           const auto& show) {
    // The union of both key sets, so that an item on one side only is reported as well.
    std::set<typename std::decay_t<decltype(savedItems)>::key_type> keys;
    for (const auto& [key, _] : savedItems) keys.insert(key);
    for (const auto& [key, _] : confirmedItems) keys.insert(key);
    for (const auto& key : keys) {
      const auto inSaved = savedItems.find(key), inConfirmed = confirmedItems.find(key);
      // Absent and zero differ: a currency missing from the save but confirmed as 0 gives "saved
      // nothing, confirmed 0".
      const std::string savedText = inSaved == savedItems.end() ? "nothing" : show(inSaved->second);
      const std::string confirmedText = inConfirmed == confirmedItems.end() ? "nothing" : show(inConfirmed->second);
      if (savedText != confirmedText) {
        // One `show` serves key and value, because both are pairs for stacks and both are numbers
        // for the rest. A lost stack reads "stack 9111:5: saved nothing, confirmed 2963:3".
        lines += Format("{0} {1}: saved {2}, confirmed {3}\n", kind, show(key), savedText, confirmedText);
      }
    }
  };
  const auto showPair = [](const auto& pair) { return Format("{0}:{1}", pair.first, pair.second); };
  const auto showNumber = [](int64_t number) { return Format("{0}", number); };
  compare("stack", saved.stacks, confirmed.stacks, showPair);
  compare("currency", saved.currencies, confirmed.currencies, showNumber);
  // Sets become maps to 1, so that the same comparison serves them: a missing unlock shows as
  // "nothing" against 1.
  std::map<Tid, int64_t> savedUnlocks, confirmedUnlocks;
  for (const Tid tid : saved.unlocks) savedUnlocks[tid] = 1;
  for (const Tid tid : confirmed.unlocks) confirmedUnlocks[tid] = 1;
  compare("unlock", savedUnlocks, confirmedUnlocks, showNumber);
  return lines;
}

// ConfirmedReplies

void ConfirmedReplies::Follow(CuttingProxy& proxy) {
  // Set before the watch, which uses it from the proxy's thread as soon as bytes pass.
  m_Proxy = &proxy;
  proxy.SetWatch([this](CuttingProxy::Passed direction, std::string_view bytes) { Watch(direction, bytes); });
}

void ConfirmedReplies::CutAfterReply(int64_t cmd, int count, int64_t withinBytes, Tid flow) {
  const std::scoped_lock lock(m_Mutex);
  // One cut of this kind is held at a time: a later call replaces it.
  m_ReplyCut = {cmd, count, withinBytes, flow};
}

bool ConfirmedReplies::CountsFor(int64_t cmd, const std::string& request, int64_t cutCmd, Tid flow) {
  if (cmd != cutCmd) return false;
  if (flow == 0) return true;
  // With a flow given, the request is read as a net_tarnwick and only its first flow counts, so a
  // flow may be named only for a command that sends that message.
  const auto flows = ParseMessage<pb::net_tarnwick>(request);
  return flows.requests_size() > 0 && flows.requests(0).flow_id() == flow;
}

void ConfirmedReplies::CutAfterRequest(int64_t cmd, int count, Tid flow) {
  const std::scoped_lock lock(m_Mutex);
  m_RequestCut = {cmd, count, flow};
}

std::string ConfirmedReplies::Account() const {
  const std::scoped_lock lock(m_Mutex);
  return m_Account;
}

Holdings ConfirmedReplies::Confirmed() const {
  // Returned as a copy made under the lock, so the caller can compare it while the watch goes on.
  const std::scoped_lock lock(m_Mutex);
  return m_Confirmed;
}

int ConfirmedReplies::ConfirmedCount() const {
  const std::scoped_lock lock(m_Mutex);
  return m_ConfirmedCount;
}

int ConfirmedReplies::Logins() const {
  const std::scoped_lock lock(m_Mutex);
  return m_Logins;
}

int ConfirmedReplies::Waiting() const {
  const std::scoped_lock lock(m_Mutex);
  return static_cast<int>(m_Waiting.size());
}

std::string ConfirmedReplies::Summary() const {
  const std::scoped_lock lock(m_Mutex);
  std::string text;
  for (const auto& [cmd, count] : m_ConfirmedByCommand) text += Format(" {0}:{1}", cmd, count);
  if (!m_RefusedByCommand.empty()) text += "; refused";
  for (const auto& [cmd, count] : m_RefusedByCommand) text += Format(" {0}:{1}", cmd, count);
  return text;
}

void ConfirmedReplies::Watch(CuttingProxy::Passed direction, std::string_view bytes) {
  const std::scoped_lock lock(m_Mutex);
  if (direction == CuttingProxy::Passed::Connection) {
    // A new handshake: the proof and the client's time come unscrambled, and so does the server's time.
    m_ToServer = {.handshakeFrames = 2};
    // Assigning a whole Direction also renews its reader, so half a frame from the cut connection
    // is not joined to the first bytes of this one.
    m_ToClient = {.handshakeFrames = 1};
    // No reply to these can be matched any more. A request that the client sends again is entered
    // again by FromClient.
    m_Waiting.clear();
    return;
  }
  Direction& stream = direction == CuttingProxy::Passed::ToServer ? m_ToServer : m_ToClient;
  for (std::string& payload : stream.reader.ReadAll(bytes)) {
    if (stream.handshakeFrames > 0) {
      --stream.handshakeFrames;
      // The one handshake frame from the server, its time, becomes the key with which both
      // directions are read from here on.
      if (direction == CuttingProxy::Passed::ToClient) m_Scrambler.SetKey(payload);
      continue;
    }
    if (payload.empty()) continue;  // a heartbeat, or the server's close
    payload = m_Scrambler.Xor(std::move(payload));
    direction == CuttingProxy::Passed::ToServer ? FromClient(payload) : FromServer(payload);
  }
  // The wish is taken back only when nothing is waiting, because && stops before the exchange
  // otherwise. It thus stays set until a moment with no request open.
  if (m_Waiting.empty() && m_CutsBetweenRequests.exchange(false)) m_Proxy->CutNow();
  // Holding with no request open leaves no change whose outcome is unknown. If the limit is 25 and
  // a request is still open at the 25th confirmed reply, the hold comes once that is answered. The
  // limit then goes to the maximum, so that Release is not followed by another hold.
  if (m_ConfirmedCount >= m_HoldAfter && m_Waiting.empty() && !m_Proxy->IsHeld()) {
    m_HoldAfter = std::numeric_limits<int>::max();
    m_Proxy->Hold();
  }
}

void ConfirmedReplies::FromClient(const std::string& payload) {
  const auto request = ParseMessage<pb::c2s>(payload);
  // Remembering a command that gets no reply would keep m_Waiting from ever being empty, and so
  // prevent the hold and the cuts between requests.
  if (!IsAnswered(request.cmd())) return;
  if (IsLogin(request.cmd())) m_Account = ParseMessage<pb::net_login>(request.data()).channel_uid();
  // The request's data is kept because the reply to a data_sync carries only a verdict; the
  // changes themselves are in the request.
  m_Waiting[{request.cmd(), request.seq()}] = request.data();
  // The count is compared for equality, so the cut comes once: with `after` at 3, the third
  // matching request triggers it and the fourth does not.
  if (CountsFor(request.cmd(), request.data(), m_RequestCut.cmd, m_RequestCut.flow) &&
      ++m_RequestCut.seen == m_RequestCut.after) {
    m_Proxy->CutNow();
  }
}

void ConfirmedReplies::FromServer(const std::string& payload) {
  const auto message = ParseMessage<pb::s2c>(payload);
  // A push answers no request, so its changes count as confirmed as soon as it passes.
  if (message.cmd() == Port::ResChange.id) return m_Confirmed.Apply(ParseMessage<pb::net_res_change>(message.data()));
  if (message.cmd() == Port::UnlockResChange.id) {
    const auto push = ParseMessage<pb::net_unlock_res_change>(message.data());
    m_Confirmed.unlocks.insert(push.resources().begin(), push.resources().end());
    return;
  }
  // Integer division: this passes over every other command from 2000 to 2999 before a request is
  // looked up for it.
  if (message.cmd() / 1000 == 2) return;
  const auto request = m_Waiting.find({message.cmd(), message.seq()});
  if (request == m_Waiting.end()) return;  // a reply to a request sent on a connection before
  const int64_t cmd = message.cmd();
  // Moved out first, since the erase ends the life of the entry.
  const std::string data = std::move(request->second);
  m_Waiting.erase(request);
  // A refused request is no longer waited for, but changes nothing in what is confirmed and does
  // not count towards the hold.
  if (!message.status()) {
    ++m_RefusedByCommand[cmd];
    return;
  }
  ++m_ConfirmedByCommand[cmd];
  ++m_ConfirmedCount;
  if (CountsFor(cmd, data, m_ReplyCut.cmd, m_ReplyCut.flow) && ++m_ReplyCut.seen == m_ReplyCut.after) {
    m_Proxy->CutWithin(m_ReplyCut.within);
  }
  if (IsLogin(cmd)) {
    ++m_Logins;
    const auto login = ParseMessage<pb::net_login_back>(message.data());
    for (const auto& section : login.data()) {
      if (section.id() == DataStructureCode::RESOURCE_LOGIN) {
        // A login's resources replace all that was gathered before, so from here on the server's
        // own account is the base to which changes are added.
        m_Confirmed = Holdings::Of(ParseMessage<pb::resource_login>(section.data()));
      }
    }
  } else if (cmd == Cmd::DataSync.id && ParseMessage<pb::data_sync_back>(message.data()).state()) {
    // Applied only when the reply's state is true as well as its status. Changes made by other
    // commands come in through the pushes above.
    m_Confirmed.Apply(ParseMessage<pb::data_sync>(data));
  }
}

// The runs

std::vector<ScriptGroup> EveryScriptGroup() {
  // Order matters inside a group: each script plays on the server and device folder as the one
  // before left them. Each group gets new ones.
  return {{"farm", "farm_again"},
          {"island", "island_again"},
          {"world", "world_again"},
          {"dungeon", "dungeon_again"},
          {"build", "build_again"},
          {"talk", "story", "story_again"},
          {"shell", "shell_again"},
          {"ship"},
          {"growth"},
          {"red_dots"},
          {"screens"},
          {"agreement"},
          {"automation", "automation_again"}};
}

namespace {

/// The game after a kill: it logs in where it was left.
constexpr std::string_view kComeBack = "timeout 60\nwait Play\nclick Play\nwait gone Play\nwait seconds 2\n";

/// What a script declares: the milliseconds that the game's and its server's clocks must be ahead.
int64_t ClockOffsetOf(const Path& script) {
  return engine::PlayScript::Parse(script.string(), ReadFile(script)).clockOffset.value_or(0);
}
std::vector<std::string> ClockOffsetOptions(int64_t milliseconds) {
  // No offset gives no option at all. Otherwise 5000 becomes "--clock-offset" and "5000ms", for
  // the game and the server alike.
  if (milliseconds == 0) return {};
  return {"--clock-offset", Format("{0}ms", milliseconds)};
}

/// The sample's berry field: each harvest, live or replayed, puts one berry in the barn and counts one execution.
constexpr Tid kBerryField = 9100, kBarn = 9111, kBerry = 2963;

/// Whatever the cuts and kills did, the last login's replay of an absence has ended, and the field's harvests are in
/// the barn once or not at all. Empty when so.
std::string UnsettledReplay(const RoleState& saved) {
  std::string lines;
  const auto& globals = saved.logic.dynamic_property_map();
  const auto state = globals.find(logic::DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE);
  // A role without this property owes no replay.
  if (state != globals.end() && state->second.bool_value()) lines += "a replay of an absence is still owed\n";
  int64_t harvests = 0;
  for (const auto& [uid, entity] : saved.logic.entity_map()) {
    if (entity.tid() != kBerryField) continue;
    const auto counts = entity.dynamic_property().find(logic::DynamicPropertyCode::AUTOMATION_WORK_EXECUTE_COUNT_MAP);
    // A field without the map has counted no harvest and adds nothing.
    if (counts == entity.dynamic_property().end()) continue;
    pb::int_map map;
    // The id is checked before the bytes are parsed, because protobuf can often read another
    // message's bytes without an error.
    if (counts->second.id() != DataStructureCode::INT_MAP || !map.ParseFromString(counts->second.value())) {
      lines += Format("the field {0} keeps its executions as something other than a map of counts\n", uid);
      continue;
    }
    const auto count = map.value().find(AutomationTaskTypeCode::ENTITY_FIELD_HARVEST);
    if (count != map.value().end()) harvests += count->second;
  }
  int64_t berries = 0;
  const auto& containers = saved.resources.resource_container_map();
  if (const auto barn = containers.find(kBarn); barn != containers.end()) {
    for (const pb::resource& stack : barn->second.resources()) berries += stack.tid() == kBerry ? stack.count() : 0;
  }
  // Stacks of 2 and 1 berries match 3 harvests. Two stacks of 2 would mean that one harvest was
  // stored twice, and a single stack of 2 that one was lost.
  if (berries != harvests) lines += Format("the barn holds {0} berries after {1} harvests\n", berries, harvests);
  return lines;
}

// One group's run, with a server, a device folder and a proxy of its own. It kills at most once,
// and a kill ends the group.
class ChaosGroup {
 public:
  ChaosGroup(uint64_t seed, const ScriptGroup& scripts, Cuts cuts) : m_Random(seed), m_Scripts(scripts), m_Cuts(cuts) {
    m_Replies.Follow(m_Proxy);
    // The kill is planned as a hold: PlayScript kills when it finds the proxy held. If the scripts
    // confirm fewer replies than drawn here, no kill happens and Play compares at the end instead.
    m_Replies.HoldAfter(m_Random.Int32(10, 80));
    m_KillsServer = m_Random.Int32(0, 2) == 0;
  }
  /// Only those cuts, and no kill.
  ChaosGroup(uint64_t seed, const ScriptGroup& scripts, const std::vector<FatalCut>& cuts)
      : m_Random(seed), m_Scripts(scripts) {
    m_Replies.Follow(m_Proxy);
    for (const FatalCut& cut : cuts) {
      cut.afterRequest ? m_Replies.CutAfterRequest(cut.cmd, cut.after, cut.flow)
                       : m_Replies.CutAfterReply(cut.cmd, cut.after, cut.withinBytes, cut.flow);
    }
    m_CutsAtRandom = false;
  }

  void Play() {
    for (const std::string& script : m_Scripts) {
      // Stops at the first failure, since the following scripts build on the state that this one
      // should have left.
      if (!PlayScript(kSource / "tests/play" / (script + ".play"), script) || testing::Test::HasFailure()) break;
    }
    if (!m_HasKilled && !testing::Test::HasFailure()) {
      // An unanswered request may or may not have been saved, so a difference would prove nothing.
      if (m_Replies.Waiting() == 0) {
        // First: the comparison's own login is not a reconnect, and owes a replay.
        ExpectReplaySettled("after the last script");
        ExpectSavedAsConfirmed("after the last script");
      } else {
        Say("the game quit with a request unanswered: its last state is not compared");
      }
    }
    Say(Format("{0}: {1} cuts; confirmed{2}", Join(m_Scripts, ", "), m_Proxy.Cuts(), m_Replies.Summary()));
  }

 private:
  // The game connects to the proxy, not to the server, which is what exposes it to cuts; gift
  // codes go to the server's own port and are not cut. The device folder stays the same from one
  // start to the next.
  ChildProcess StartGame(const Path& script) {
    std::vector<std::string> arguments{"--headless",
                                       "--content",
                                       m_Server.Package(),
                                       "--data",
                                       m_Folder / "device",
                                       "--server",
                                       Format("127.0.0.1:{0}", m_Proxy.Port()),
                                       "--gift-codes",
                                       Format("127.0.0.1:{0}", m_Server.RedemptionPort()),
                                       "--script",
                                       script};
    for (std::string& option : ClockOffsetOptions(m_ClockOffset)) arguments.push_back(std::move(option));
    return {"island", arguments};
  }

  /// The server goes on with the script's clock, from where it stopped.
  void SetClockOffset(int64_t milliseconds) {
    // The server is restarted only when the offset changes, and before the next game starts, so
    // both run on the same clock.
    if (milliseconds == m_ClockOffset) return;
    Say(Format("the clocks go {0} ms ahead", milliseconds));
    EXPECT_EQ(m_Server.Process().Stop(), 0) << "the server did not stop cleanly";
    m_ClockOffset = milliseconds;
    m_Server.Start(ClockOffsetOptions(m_ClockOffset));
  }

  /// Read by a reconnect, which owes no replay and so changes nothing of it.
  void ExpectReplaySettled(std::string_view when) {
    const std::string account = m_Replies.Account();
    ASSERT_FALSE(account.empty()) << "no login was seen " << when;
    // Goes straight to the server, so the watch does not see this login and neither Logins nor
    // Confirmed changes.
    const RoleState saved = WireClient(m_Server.Port()).LogIn(account, /*reconnect=*/true);
    EXPECT_EQ(UnsettledReplay(saved), "") << when;
  }

  /// False when a kill has ended the group.
  bool PlayScript(const Path& script, std::string_view name) {
    SetClockOffset(ClockOffsetOf(script));
    ChildProcess game = StartGame(script);
    using Clock = std::chrono::steady_clock;
    auto nextCut = Clock::now() + std::chrono::milliseconds(m_Random.Int32(3'000, 12'000));
    while (!game.HasEnded()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (m_Proxy.IsHeld()) {
        Kill(game, name);
        return false;
      }
      // Only while logged in: a cut in the login leaves the player at the login screen, which a script cannot know.
      if (m_CutsAtRandom && Clock::now() > nextCut && m_Replies.Logins() > m_LoginsBefore) {
        // A cut within 1 to 2000 bytes can fall inside a frame or between a request and its reply;
        // the other kind waits until every request has its answer.
        m_Cuts == Cuts::Anywhere ? m_Proxy.CutWithin(m_Random.Int32(1, 2'000)) : m_Replies.CutBetweenRequests();
        nextCut = Clock::now() + std::chrono::milliseconds(m_Random.Int32(3'000, 12'000));
      }
    }
    m_Proxy.StopCutting();
    // The next game must log in itself before cuts begin: if three logins have passed by now, they
    // wait for the fourth.
    m_LoginsBefore = m_Replies.Logins();
    EXPECT_EQ(game.Wait(), 0) << name << " failed through " << m_Proxy.Cuts() << " cuts:\n" << game.Output();
    return true;
  }

  void Kill(ChildProcess& game, std::string_view name) {
    m_HasKilled = true;
    // The proxy holds both ends, so the game has nothing on its way when it goes.
    const int count = m_Replies.ConfirmedCount();
    if (m_KillsServer) {
      Say(Format("{0}: killed the server after {1} confirmed replies", name, count));
      m_Server.Process().Kill();
      // The game is gone before the proxy is released in both branches, so it can send nothing
      // more between the kill and the comparison.
      game.Kill();
      m_Proxy.Release();
      m_Server.Start(ClockOffsetOptions(m_ClockOffset));
    } else {
      Say(Format("{0}: killed the game after {1} confirmed replies", name, count));
      game.Kill();
      m_Proxy.Release();
    }
    // Must come before the game returns: its login would replace the confirmed holdings with the
    // saved ones, and the comparison would then always agree.
    ExpectSavedAsConfirmed(Format("after the {0} was killed in {1}", m_KillsServer ? "server" : "game", name));
    // Started again, the game logs in where it was left, on the same clock.
    m_Folder.Write("come_back.play", Format("clock-offset {0}ms\n{1}", m_ClockOffset, kComeBack));
    // Taken before the restart, so that only a login by the returning game can raise it. An exit
    // code of 0 alone would not show that it got in.
    const int logins = m_Replies.Logins();
    ChildProcess again = StartGame(m_Folder / "come_back.play");
    EXPECT_EQ(again.Wait(), 0) << "the game did not come back:\n" << again.Output();
    EXPECT_GT(m_Replies.Logins(), logins) << "the game came back without logging in";
    ExpectReplaySettled(Format("after the game came back in {0}", name));
  }

  void ExpectSavedAsConfirmed(std::string_view when) {
    const std::string account = m_Replies.Account();
    ASSERT_FALSE(account.empty()) << "no login was seen " << when;
    const RoleState saved = WireClient(m_Server.Port()).LogIn(account);
    // Covers stacks, currencies and unlocks only; other sections of the save are not compared.
    const std::string difference = Holdings::Difference(Holdings::Of(saved.resources), m_Replies.Confirmed());
    EXPECT_EQ(difference, "") << "the saved state is not what the replies confirmed " << when;
  }

  // The order of the members matters: the proxy, built after these, draws its seed from m_Random
  // and takes its port from m_Server.
  Random m_Random;
  ScriptGroup m_Scripts;
  Cuts m_Cuts = Cuts::Anywhere;
  bool m_CutsAtRandom = true;
  TempFolder m_Folder;
  LocalServer m_Server{LocalServer::SampleGame{.options = {"--redemption-port", "0"}}};
  ConfirmedReplies m_Replies;
  // Gone first, with its thread, which calls the one above.
  CuttingProxy m_Proxy{m_Server.Port(), m_Random.Bits()};
  bool m_KillsServer = false;
  bool m_HasKilled = false;
  /// Of the server and the game, in milliseconds.
  int64_t m_ClockOffset = 0;
  int m_LoginsBefore = 0;
};

// The scripts keep their screenshots below the build folder, and read numbers in English.
void PrepareToPlay() {
  std::filesystem::current_path(ISLAND_BINARY_DIR);
  // The child processes inherit this, so it must be set before the first of them starts.
  setenv("LC_ALL", "en_US.UTF-8", /*overwrite=*/1);
}

}  // namespace

void PlayInChaos(uint64_t seed, const std::vector<ScriptGroup>& groups, Cuts cuts) {
  PrepareToPlay();
  Random random(seed);
  for (const ScriptGroup& scripts : groups) {
    Say(Format("seed {0}: {1}", seed, Join(scripts, ", ")));
    // Each group's seed is the next draw, so it depends on the group's place in the list: the
    // third group repeats its draws only when two others go before it.
    ChaosGroup(random.Bits(), scripts, cuts).Play();
    if (testing::Test::HasFatalFailure()) return;
  }
}

void PlayThroughCuts(uint64_t seed, const ScriptGroup& scripts, const std::vector<FatalCut>& cuts) {
  PrepareToPlay();
  Say(Format("seed {0}: {1}, {2} chosen cuts", seed, Join(scripts, ", "), cuts.size()));
  // Here the seed goes to the group as it is, without a draw in between.
  ChaosGroup(seed, scripts, cuts).Play();
}

}  // namespace server

#include "support/whole/chaos_run.h"

#include <iostream>

#include "base/text/text.h"
#include "display/play/play_script.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/collection.pb.h"
#include "rules/table/automation.schema.h"
#include "rules/table/structure.schema.h"
#include "support/server/local_server.h"
#include "support/whole/script_chains.h"

namespace server {
namespace {

const Path kSource = ISLAND_SOURCE_DIR;

void Say(std::string_view line) { std::cout << "chaos: " << line << std::endl; }

}  // namespace

std::vector<ScriptGroup> EveryScriptGroup() {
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
  return display::PlayScript::Parse(script.string(), ReadFile(script)).clockOffset.value_or(0);
}
std::vector<std::string> ClockOffsetOptions(int64_t milliseconds) {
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
  if (state != globals.end() && state->second.bool_value()) lines += "a replay of an absence is still owed\n";
  int64_t harvests = 0;
  for (const auto& [uid, entity] : saved.logic.entity_map()) {
    if (entity.tid() != kBerryField) continue;
    const auto counts = entity.dynamic_property().find(logic::DynamicPropertyCode::AUTOMATION_WORK_EXECUTE_COUNT_MAP);
    if (counts == entity.dynamic_property().end()) continue;
    pb::int_map map;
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
  if (berries != harvests) lines += Format("the barn holds {0} berries after {1} harvests\n", berries, harvests);
  return lines;
}

class ChaosGroup {
 public:
  ChaosGroup(uint64_t seed, const ScriptGroup& scripts, Cuts cuts) : m_Random(seed), m_Scripts(scripts), m_Cuts(cuts) {
    m_Replies.Follow(m_Proxy);
    m_Replies.HoldAfter(m_Random.Int32(10, 80));
    m_KillsServer = m_Random.Int32(0, 2) == 0;
  }
  /// Only those cuts, and no kill.
  ChaosGroup(uint64_t seed, const ScriptGroup& scripts, const std::vector<FatalCut>& cuts)
      : m_Random(seed), m_Scripts(scripts) {
    m_Replies.Follow(m_Proxy);
    for (const FatalCut& cut : cuts) {
      if (cut.insideRequest) {
        m_Replies.CutInsideRequest(cut.cmd, cut.after, cut.flow);
      } else if (cut.afterRequest) {
        m_Replies.CutAfterRequest(cut.cmd, cut.after, cut.flow);
      } else {
        m_Replies.CutAfterReply(cut.cmd, cut.after, cut.withinBytes, cut.flow);
      }
    }
    m_CutsAtRandom = false;
  }

  void Play() {
    for (const std::string& script : m_Scripts) {
      if (!PlayScript(ScriptBelow(kSource / "tests/play", script), script) || testing::Test::HasFailure()) break;
    }
    if (!m_HasKilled && !testing::Test::HasFailure()) {
      if (m_Replies.Waiting() == 0) {
        ExpectReplaySettled("after the last script");
        ExpectSavedAsConfirmed("after the last script");
      } else {
        Say("the game quit with a request unanswered: its last state is not compared");
      }
    }
    Say(Format("{0}: {1} cuts; confirmed{2}", Join(m_Scripts, ", "), m_Proxy.Cuts(), m_Replies.Summary()));
  }

 private:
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
    if (milliseconds == m_ClockOffset) return;
    Say(Format("the clocks go {0} ms ahead", milliseconds));
    EXPECT_EQ(m_Server.Process().Stop(), 0) << "the server did not stop cleanly";
    m_ClockOffset = milliseconds;
    m_Server.Start(ClockOffsetOptions(m_ClockOffset));
  }

  /// Read from the rows, as the comparison is: a login to read them could owe a replay of its own.
  void ExpectReplaySettled(std::string_view when) {
    const Uid roleId = m_Replies.RoleId();
    ASSERT_NE(roleId, 0) << "no login was seen " << when;
    const std::optional<RoleState> saved = RoleStore::PeekState(m_Server.Data() / "server", roleId);
    ASSERT_TRUE(saved) << "role " << roleId << " has no file " << when;
    EXPECT_EQ(UnsettledReplay(*saved), "") << when;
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
        m_Cuts == Cuts::Anywhere ? m_Proxy.CutWithin(m_Random.Int32(1, 2'000)) : m_Replies.CutBetweenRequests();
        nextCut = Clock::now() + std::chrono::milliseconds(m_Random.Int32(3'000, 12'000));
      }
    }
    m_Proxy.StopCutting();
    m_LoginsBefore = m_Replies.Logins();
    EXPECT_EQ(game.Wait(), 0) << name << " failed through " << m_Proxy.Cuts() << " cuts:\n" << game.Output();
    return true;
  }

  void Kill(ChildProcess& game, std::string_view name) {
    m_HasKilled = true;
    // A cut chosen before the hold would else fall on the game that comes back, in its login, which leaves it at the
    // login screen.
    m_Proxy.StopCutting();
    // The proxy holds both ends, so the game has nothing on its way when it goes.
    const int count = m_Replies.ConfirmedCount();
    if (m_KillsServer) {
      Say(Format("{0}: killed the server after {1} confirmed replies", name, count));
      m_Server.Process().Kill();
      game.Kill();
      m_Proxy.Release();
      m_Server.Start(ClockOffsetOptions(m_ClockOffset));
    } else {
      Say(Format("{0}: killed the game after {1} confirmed replies", name, count));
      game.Kill();
      m_Proxy.Release();
    }
    ExpectSavedAsConfirmed(Format("after the {0} was killed in {1}", m_KillsServer ? "server" : "game", name));
    // Started again, the game logs in where it was left, on the same clock.
    m_Folder.Write("come_back.play", Format("clock-offset {0}ms\n{1}", m_ClockOffset, kComeBack));
    const int logins = m_Replies.Logins();
    ChildProcess again = StartGame(m_Folder / "come_back.play");
    EXPECT_EQ(again.Wait(), 0) << "the game did not come back:\n" << again.Output();
    EXPECT_GT(m_Replies.Logins(), logins) << "the game came back without logging in";
    ExpectReplaySettled(Format("after the game came back in {0}", name));
  }

  void ExpectSavedAsConfirmed(std::string_view when) {
    EXPECT_EQ(SavedAgainstConfirmed(m_Server.Data(), m_Replies), "")
        << "the saved state is not what the replies confirmed " << when;
  }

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

}  // namespace

void PrepareToPlay() {
  std::filesystem::current_path(ISLAND_BINARY_DIR);
  setenv("LC_ALL", "en_US.UTF-8", /*overwrite=*/1);
}

void PlayInChaos(uint64_t seed, const std::vector<ScriptGroup>& groups, Cuts cuts) {
  PrepareToPlay();
  Random random(seed);
  for (const ScriptGroup& scripts : groups) {
    Say(Format("seed {0}: {1}", seed, Join(scripts, ", ")));
    ChaosGroup(random.Bits(), scripts, cuts).Play();
    if (testing::Test::HasFatalFailure()) return;
  }
}

void PlayThroughCuts(uint64_t seed, const ScriptGroup& scripts, const std::vector<FatalCut>& cuts) {
  PrepareToPlay();
  Say(Format("seed {0}: {1}, {2} chosen cuts", seed, Join(scripts, ", "), cuts.size()));
  ChaosGroup(seed, scripts, cuts).Play();
}

}  // namespace server

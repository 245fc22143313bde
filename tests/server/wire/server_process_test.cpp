// The server as a process: what it keeps through kills and restarts, what it stores, and why it cannot start.
#include <unistd.h>

#include <csignal>
#include <map>
#include <thread>

#include "base/text/text.h"
#include "rules/logic/properties.schema.h"
#include "server/store/database.h"
#include "server/wire/protocol_fixture.h"

namespace server {
namespace {

using namespace small_game;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(ServerProcess, RolesWriteAtOnceAndKeepEveryConfirmedWriteThroughAKill) {
  constexpr int kRoles = 16;
  LocalServer server;
  struct Writer {
    std::string account;
    std::optional<WireClient> client;
    int64_t confirmed = 0, sent = 0;
  };
  std::vector<Writer> writers(kRoles);
  for (int i = 0; i < kRoles; ++i) {
    writers[i].account = Format("writer{0}", i);
    writers[i].client.emplace(server.Port()).LogIn(writers[i].account);
  }
  const auto name = [](int64_t write) { return Format("n{0}", write); };
  {
    std::vector<std::jthread> threads;
    for (Writer& writer : writers) {
      // Each write says its number twice: in the coins, then in the name.
      threads.emplace_back([&writer, &name] {
        try {
          for (int64_t write = 1; write <= 2000; ++write) {
            writer.sent = write;
            if (!writer.client->Ask(Cmd::DataSync, CoinsBecome(write), write * 2).state()) break;
            pb::nick_name_change rename;
            rename.set_name(name(write));
            if (!writer.client->Ask(Cmd::NickNameChange, rename, write * 2 + 1).state()) break;
            writer.confirmed = write;
          }
        } catch (const Error&) {
          // the server has gone
        }
      });
    }
    usleep(1'500'000);
    server.Process().Kill();
  }
  server.Start();
  for (const Writer& writer : writers) {
    ASSERT_GT(writer.confirmed, 5) << writer.account;
    WireClient later(server.Port());
    const int64_t coins = CoinsOf(later.LogIn(writer.account));
    EXPECT_GE(coins, writer.confirmed) << writer.account;
    EXPECT_LE(coins, writer.sent) << writer.account;
    EXPECT_THAT(later.summary.name(), testing::AnyOf(name(writer.confirmed), name(writer.confirmed + 1)));
  }
}

// The role files hold no account to make the accounts again from, so a start that finds saves that no account owns
// stops rather than give those players new roles: the saves stay, and the message says how to go on.
TEST(ServerProcess, AStartThatFindsSavesWithoutAccountsRefusesAndSaysWhatToDo) {
  LocalServer server;
  const Path folder = server.Data() / "server";
  const Path accounts = folder / "roles.sqlite";
  std::map<std::string, Uid> roles;
  for (const char* account : {"ann", "bob", "cid"}) {
    WireClient client(server.Port());
    client.LogIn(account);
    pb::nick_name_change rename;
    rename.set_name(std::string("Old ") + account);
    ASSERT_TRUE(client.Ask(Cmd::NickNameChange, rename, 2).state());
    roles[account] = client.roleId;
  }
  server.Process().Stop();
  // Stopped, the server leaves the accounts whole in their file alone.
  const Path copy = server.Data() / "roles.sqlite.copy";
  std::filesystem::copy_file(accounts, copy);

  struct Case {
    std::string_view what;
    std::function<void()> lose;
  };
  const Case cases[] = {
      {"emptied", [&] { std::filesystem::resize_file(accounts, 0); }},
      {"deleted",
       [&] {
         for (const char* part : {"", "-wal", "-shm"}) std::filesystem::remove(accounts.string() + part);
       }},
  };
  for (const Case& each : cases) {
    each.lose();
    ChildProcess refused("island-server", {"--content", server.Package(), "--port", "0", "--data", server.Data()});
    EXPECT_EQ(refused.Wait(), 1) << each.what;
    const std::string said = refused.Output();
    EXPECT_THAT(said, HasSubstr(accounts.string() + " lists no account for 3 of the roles' files")) << each.what;
    EXPECT_THAT(said, HasSubstr(Database::RoleFileIn(folder, roles["ann"]).string())) << each.what;
    EXPECT_THAT(said, HasSubstr("put back the " + accounts.string())) << each.what;
    EXPECT_THAT(said, testing::Not(HasSubstr("Listening on"))) << each.what;
    for (const auto& [account, roleId] : roles)
      EXPECT_TRUE(std::filesystem::exists(Database::RoleFileIn(folder, roleId)));
  }

  // Put back, the accounts find their roles again.
  std::filesystem::copy_file(copy, accounts, std::filesystem::copy_options::overwrite_existing);
  server.Start();
  WireClient ann(server.Port());
  ann.LogIn("ann");
  EXPECT_EQ(ann.roleId, roles["ann"]);
  EXPECT_EQ(ann.summary.name(), "Old ann");
  server.Process().Stop();

  // Without them, and with the files moved out as it says, each begins anew, and none in another's file.
  for (const char* part : {"", "-wal", "-shm"}) std::filesystem::remove(accounts.string() + part);
  const Path aside = server.Data() / "aside";
  std::filesystem::rename(Database::RoleFolderIn(folder), aside);
  server.Start();
  WireClient bob(server.Port());
  const RoleState state = bob.LogIn("bob");
  EXPECT_EQ(bob.summary.name(), "");
  EXPECT_EQ(CoinsOf(state), 10);
}

TEST(ServerProcess, TakesOverTheRolesSavedBeforeEachHadAFileOfItsOwn) {
  LocalServer server;
  server.Process().Stop();
  const Path folder = server.Data() / "server";
  std::filesystem::remove_all(folder);
  {
    pb::role_login summary;
    summary.set_name("old");
    pb::entity farm;
    farm.set_uid(kFarm);
    farm.set_tid(100);
    farm.set_index(1);
    const pb::data_sync coins = CoinsBecome(77);
    Database old(folder);
    old.Query(
        "CREATE TABLE state (role INTEGER, kind INTEGER, key INTEGER, subkey INTEGER, value BLOB NOT NULL, "
        "PRIMARY KEY (role, kind, key, subkey)) WITHOUT ROWID");
    old.Query("INSERT INTO roles VALUES (5, '1', 'ann', NULL, CAST(? AS BLOB), 9, NULL)", SerializeMessage(summary));
    old.Query("INSERT INTO state VALUES (5, 3, ?, 0, CAST(? AS BLOB))", kPurse,
              SerializeMessage(coins.update_resource_currencies().at(kPurse)));
    old.Query("INSERT INTO state VALUES (5, 9, ?, 0, CAST(? AS BLOB))", kFarm, SerializeMessage(farm));
  }
  server.Start();
  for (int login = 0; login < 2; ++login) {
    WireClient client(server.Port());
    const RoleState state = client.LogIn("ann");
    EXPECT_EQ(client.roleId, 5);
    EXPECT_EQ(client.summary.name(), "old");
    EXPECT_EQ(CoinsOf(state), 77);
    EXPECT_EQ(state.logic.entity_map().at(kFarm).tid(), 100);
  }
  EXPECT_THAT(Database(folder).Query("SELECT role FROM state"), IsEmpty());
}

TEST(ServerProcess, MovesTheRoleFilesThatAnOlderServerKeptInOneFolderIntoTheirOwn) {
  LocalServer server;
  const Path folder = server.Data() / "server";
  WireClient ann(server.Port());
  ann.LogIn("ann");
  pb::nick_name_change rename;
  rename.set_name("Moved");
  ASSERT_TRUE(ann.Ask(Cmd::NickNameChange, rename, 2).state());
  server.Process().Stop();
  const Path own = Database::RoleFileIn(folder, ann.roleId);
  const Path roles = Database::RoleFolderIn(folder);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(own.parent_path())) {
    names.push_back(entry.path().filename().string());
    std::filesystem::rename(entry.path(), roles / entry.path().filename());
  }
  // A copy set aside of another role's file, which goes with that role.
  const std::string aside = "123.sqlite.unreadable-5";
  WriteFile(roles / aside, "old");
  server.Start();

  WireClient again(server.Port());
  again.LogIn("ann");
  EXPECT_EQ(again.roleId, ann.roleId);
  EXPECT_EQ(again.summary.name(), "Moved");
  for (const std::string& name : names) {
    EXPECT_FALSE(std::filesystem::exists(roles / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(own.parent_path() / name)) << name;
  }
  EXPECT_EQ(ReadFile(Database::RoleFileIn(folder, 123).parent_path() / aside), "old");

  // One whose name is taken in its folder is left where it is, and the server says so rather than start.
  server.Process().Stop();
  std::filesystem::copy_file(own, roles / own.filename());
  ChildProcess second("island-server", {"--content", server.Package(), "--port", "0", "--data", server.Data()});
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_THAT(second.Output(), HasSubstr((roles / own.filename()).string() + " cannot be moved"));
  EXPECT_TRUE(std::filesystem::exists(roles / own.filename()));
  EXPECT_TRUE(std::filesystem::exists(own));
}

TEST(ServerProcess, StoresTheHarvestThatTheClientOnlyChecks) {
  const LocalServer server(SmallGame() + R"(
table SeedInfoTable
  Sapling  plant_sprite=61
table FightSpriteTable
  61  package=[ThreeStacks]
table ResourcePackageTable
  ThreeStacks = 3060  resource=[Wood] count=[30]
properties Planted = 2
  PLANTING_SEED_TID
  PLANTING_GIGANTISM
extend Farm
  flow Harvest = 106
    HANDLE_VALUE_INT64_SETTING  VALUE=Sapling on=PLANTING_SEED_TID
    bag = CLIENT_PARAM_INT64
    F_PLANTING_RESOURCE_DROP  RES_CONTAINER_TID=bag
)");
  WireClient client(server.Port());
  client.LogIn("ann");
  EXPECT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({106})).status());
  EXPECT_EQ(client.Ask(Cmd::TarnwickDo, Flows({106})).error(),
            tarnwick::table::ComputeUnitCode::ErrorCode::RESOURCE_HANDLE_OUTPUT_RESOURCE_FULL);
  EXPECT_EQ(Held(client.LogIn("ann"), kWood), 30);
}

TEST(ServerProcess, AFreshLoginOwesAReplayUntilItsEndIsTakenOnce) {
  using logic::DynamicPropertyCode;
  const LocalServer server(SmallGameWithAutomation());
  const auto global = [](const RoleState& state, Tid property) {
    const auto& properties = state.logic.dynamic_property_map();
    const auto found = properties.find(property);
    return found == properties.end() ? std::optional<pb::any_value>() : found->second;
  };
  const auto replaying = [&](const RoleState& state) {
    return global(state, DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE).value_or(pb::any_value()).bool_value();
  };
  const auto start = [&](const RoleState& state) {
    return global(state, DynamicPropertyCode::G_AUTOMATION_CALCULATION_START_TIME)
        .value_or(pb::any_value())
        .int64_value();
  };

  WireClient client(server.Port());
  // A role made at this login has nothing to replay.
  const RoleState made = client.LogIn("ann");
  EXPECT_FALSE(replaying(made));
  Uid automation = 0;
  for (const auto& [uid, entity] : made.logic.entity_map())
    if (entity.tid() == 12161) automation = uid;
  ASSERT_NE(automation, 0);

  const RoleState again = WireClient(server.Port()).LogIn("ann");
  EXPECT_TRUE(replaying(again));
  // From when the first session last saved.
  EXPECT_GE(start(again), client.summary.login_time());
  // Neither a reconnect nor another fresh login moves the window of a replay that has not ended.
  usleep(5'000);
  WireClient later(server.Port());
  EXPECT_EQ(start(later.LogIn("ann", /*reconnect=*/true)), start(again));
  EXPECT_EQ(start(later.LogIn("ann")), start(again));

  pb::net_tarnwick end;
  pb::net_tarnwick_single& flow = *end.add_requests();
  flow.set_entity_uid(automation);
  flow.set_flow_id(143233);
  const pb::net_tarnwick_back ended = later.Ask(Cmd::TarnwickDo, end);
  ASSERT_TRUE(ended.status());
  EXPECT_FALSE(ended.dynamic_attribute().at(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE).bool_value());
  EXPECT_EQ(
      ended.dynamic_attribute().at(DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME).int64_value(),
      0);
  // The same end again finds nothing to change.
  const pb::net_tarnwick_back repeated = later.Ask(Cmd::TarnwickDo, end);
  EXPECT_TRUE(repeated.status());
  EXPECT_EQ(repeated.dynamic_attribute_size(), 0);
  EXPECT_FALSE(replaying(later.LogIn("ann", /*reconnect=*/true)));
  EXPECT_TRUE(replaying(later.LogIn("ann")));
}

TEST(ServerProcess, ClosesOnASilentPeer) {
  LocalServer server(SmallGame(), {"--silence", "0.5"});
  WireClient beforeTheHandshake(server.Port(), std::nullopt);
  beforeTheHandshake.AwaitClose();
  server.Process().AwaitOutput("has not logged in in time");
}

// A crash names the kind of process that crashed, and the server still stops, its gift-code service with it.
TEST(ServerProcess, NamesTheKindOfProcessThatHasCrashedAndStopsAllTheSame) {
  for (const bool service : {false, true}) {
    LocalServer server(SmallGame(), {"--redemption-port", "0"});
    WireClient client(server.Port());
    client.LogIn("ann");
    const pid_t connection = server.Holder(client.roleId);
    std::vector<pid_t> started = server.Process().Children();
    std::erase(started, connection);
    ASSERT_EQ(started.size(), 1);  // the gift-code service's
    kill(service ? started[0] : connection, SIGKILL);
    server.Process().AwaitOutput("has ended with signal");
    EXPECT_THAT(server.Process().Output(),
                HasSubstr(Format("{0} has ended with signal 9",
                                 service ? "the gift-code service's process" : "a connection's process")));
    EXPECT_EQ(server.Process().Stop(), 1);
    EXPECT_NE(kill(started[0], 0), 0) << "the gift-code service outlives the server";
  }
}

// Started from a script, the server shares the script's process group: stopping it signals its own processes only.
TEST(ServerProcess, AStopSignalsNoneButItsOwnProcesses) {
  LocalServer running;
  const TempFolder data;
  ChildProcess script(
      "/bin/sh", {"-c", "\"$0\" \"$@\"; echo the script goes on", Format("{0}/bin/island-server", ISLAND_BINARY_DIR),
                  "--content", running.Package(), "--port", "0", "--data", data.Root(), "--redemption-port", "-1"});
  script.AwaitOutput("Listening on");
  const std::vector<pid_t> started = script.Children();
  ASSERT_EQ(started.size(), 1u);
  kill(started[0], SIGTERM);
  EXPECT_EQ(script.Wait(), 0);
  EXPECT_THAT(script.Output(), HasSubstr("the script goes on"));
}

// A second server on the folder would remove the first one's spare files and take its roles from under it.
TEST(ServerProcess, ASecondServerOnAFolderInUseIsRefusedAndTheFirstPlaysOn) {
  LocalServer server;
  WireClient(server.Port()).LogIn("ann");
  // Its process makes the next new role's file ahead as it waits for the next connection, in a folder of its own: the
  // file, its log and the log's index, the last.
  const Path spares = Database::SpareFolderIn(server.Data() / "server");
  const auto spareFiles = [&] {
    std::vector<Path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(spares))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
  };
  for (int wait = 0; wait < 30'000 && spareFiles().size() < 3; ++wait) usleep(1000);
  const std::vector<Path> spare = spareFiles();
  ASSERT_EQ(spare.size(), 3u);

  ChildProcess second("island-server", {"--content", server.Package(), "--port", "0", "--data", server.Data()});
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_THAT(second.Output(), HasSubstr(Format("{0} is used by another island-server, process {1},",
                                                (server.Data() / "server").string(), server.Process().Id())));
  EXPECT_THAT(second.Output(), testing::Not(HasSubstr("Listening on")));
  EXPECT_EQ(spareFiles(), spare);
  EXPECT_EQ(CoinsOf(WireClient(server.Port()).LogIn("bob")), 10);
}

TEST(ServerProcess, SaysWhyItCannotStart) {
  LocalServer running;
  const TempFolder broken;
  broken.Write("Table.bytes", "no archive");
  broken.Write("server/roles.sqlite", std::string(4096, 'x'));
  const std::string port = ToText(running.Port());
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--content", running.Package(), "--port", port}, "Cannot listen on 127.0.0.1:" + port},
      {{"--content", broken.Root(), "--port", "0"}, "Table.bytes cannot be read"},
      {{"--content", running.Package(), "--port", "0", "--data", broken.Root()}, "roles.sqlite cannot be used"},
  };
  for (const auto& [arguments, complaint] : cases) {
    ChildProcess second("island-server", arguments);
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_THAT(second.Output(), HasSubstr(complaint));
  }
}

}  // namespace
}  // namespace server

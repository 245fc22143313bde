// The real server, from the far end of its socket.
#include "base/text/text.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/structure/value_kinds.h"
#include "rules/table/structure.schema.h"
#include "server/store/database.h"
#include "support/rules/game_tasks.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {
namespace {

using namespace small_game;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

pb::net_tarnwick Flows(std::initializer_list<Tid> flowTids, bool partial = false) {
  pb::net_tarnwick request;
  request.set_allow_partial_failure(partial);
  for (const Tid flowTid : flowTids) {
    pb::net_tarnwick_single& flow = *request.add_requests();
    flow.set_entity_uid(kFarm);
    flow.set_flow_id(flowTid);
    pb::any_value& amount =
        *(*flow.mutable_parameter())[tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64].add_value();
    amount.set_id(DataStructureCode::INT64);
    amount.set_int64_value(1);
  }
  return request;
}

pb::data_sync CoinsBecome(int64_t coins) {
  pb::data_sync sync;
  pb::resource_currency_container& purse = (*sync.mutable_update_resource_currencies())[kPurse];
  purse.set_capacity(1'000'000);
  purse.set_value(coins);
  return sync;
}

int64_t CoinsOf(const RoleState& state) { return state.resources.currency_container_map().at(kPurse).value(); }

pb::net_counter_change CounterRequest(Tid tid, int64_t dynamicId, int64_t value) {
  pb::net_counter_change request;
  request.set_counter_id(tid);
  request.set_dynamic_id(dynamicId);
  request.set_value(value);
  return request;
}

pb::net_task_request TaskRequest(std::initializer_list<Tid> tids) {
  pb::net_task_request request;
  for (const Tid tid : tids) request.add_tid(tid), request.add_uid(0);
  return request;
}

class Protocol : public testing::Test {
 protected:
  RoleState Saved(const std::string& account = "ann") { return WireClient(server.Port()).LogIn(account); }

  LocalServer server;
  WireClient client{server.Port()};
};

TEST_F(Protocol, ANewRoleStartsFromTheContentOnceAndAnyTextIsAnAccount) {
  const std::string account("../x'); DROP TABLE roles; --\0 `小明`", 37);
  pb::net_login login;
  login.set_channel_id("1");
  login.set_channel_uid(account);
  EXPECT_THAT(client.Ask(Cmd::LookupRoles, login).roles(), IsEmpty());

  const RoleState first = client.LogIn(account);
  EXPECT_EQ(first.logic.entity_map_size(), 1);
  EXPECT_EQ(first.resources.resource_container_map().at(kBag).capacity(), 6);
  EXPECT_THAT(first.resources.unlocks(), ElementsAre(kSapling));
  EXPECT_EQ(client.summary.active_days(), 1);

  const pb::net_lookup_roles_back found = client.Ask(Cmd::LookupRoles, login);
  EXPECT_EQ(found.channel_uid(), account);
  ASSERT_EQ(found.roles_size(), 1);
  EXPECT_EQ(found.roles(0).role_id(), client.roleId);
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  // Another role on the same connection has nothing of the first.
  client.Ask(Cmd::TarnwickDo, Flows({kFell, kReap}));
  const RoleState other = client.LogIn(account.substr(0, account.find('\0')));
  EXPECT_TRUE(MessagesEqual(other.resources, first.resources));
  EXPECT_EQ(PropertyOf(other, kFarm, kReaped), 0);
  EXPECT_EQ(Held(client.LogIn(account), kSapling), 1);

  EXPECT_THAT([&] { client.LogIn(""); }, ThrowsMessage<Error>(HasSubstr("1004012")));
}

// The limit is of the channel and the account together; one at the limit is an account like any other.
TEST_F(Protocol, AnAccountTakesUpTo256BytesWithItsChannel) {
  const std::string longest(255, 'a');  // after the channel's "1"
  EXPECT_EQ(Held(client.LogIn(longest), kSapling), 2);
  EXPECT_NE(client.roleId, 0);
  EXPECT_THAT([&] { client.LogIn(longest + "a"); }, ThrowsMessage<Error>(HasSubstr("1004013")));
}

TEST_F(Protocol, AFlowsChangesComeAsPushesAndItsReply) {
  client.LogIn("ann");
  const auto stacksPushed = [&] {
    std::vector<std::string> entries;
    const pb::net_res_change push = client.LastPush(Port::ResChange);
    for (const auto& entry : push.resources()) {
      entries.push_back(Format("{0} {1}x{2}", pb::net_res_change_type_Name(entry.type()), entry.value().tid(),
                               entry.value().count()));
      EXPECT_LT(entry.value().uid(), 100);
    }
    return entries;
  };

  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({kFell})).status());
  EXPECT_THAT(client.TakePushIds(), ElementsAre(2001, 2010));
  EXPECT_THAT(stacksPushed(), testing::UnorderedElementsAre("mod 2003x1", "add 2001x2"));
  EXPECT_THAT(client.LastPush(Port::UnlockResChange).resources(), ElementsAre(kWood));

  const pb::net_tarnwick_back reply = client.Ask(Cmd::TarnwickDo, Flows({kFell, kReap}));
  EXPECT_THAT(reply.entity_uid(), ElementsAre(kFarm, kFarm));
  EXPECT_EQ(reply.entity_map().at(kFarm).dynamic_property().at(kReaped).int64_value(), 1);
  EXPECT_THAT(client.TakePushIds(), ElementsAre(2001));
  EXPECT_THAT(stacksPushed(), ElementsAre("del 2003x1", "mod 2001x4"));
  EXPECT_EQ(client.LastPush(Port::ResChange).currency(0).value(), 11);
}

TEST_F(Protocol, StacksGetNewUidsAfterARestart) {
  const Uid saplings = client.LogIn("ann").resources.resource_container_map().at(kBag).resources(0).uid();
  WireClient later(server.Port());
  later.LogIn("ann");
  later.Ask(Cmd::TarnwickDo, Flows({kFell}));
  const RoleState state = Saved();
  const auto& stacks = state.resources.resource_container_map().at(kBag).resources();
  ASSERT_EQ(stacks.size(), 2);
  EXPECT_GT(stacks[1].uid(), saplings);
}

TEST_F(Protocol, ABatchIsAllOrNothingUnlessItAllowsLess) {
  client.LogIn("ann");
  const pb::net_tarnwick_back refused = client.Ask(Cmd::TarnwickDo, Flows({kReap, kFell, kFell, kFell}));
  EXPECT_FALSE(refused.status());
  EXPECT_EQ(refused.error_flow(), kFell);
  EXPECT_NE(refused.error(), 0);
  EXPECT_EQ(refused.entity_uid_size(), 4);
  for (const Tid flow : {kForbidden, Tid{77}}) EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, Flows({flow}, true)).status());
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  EXPECT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({kFell, kFell, kFell, kReap}, true)).status());
  const RoleState state = Saved();
  EXPECT_EQ(Held(state, kWood), 4);
  EXPECT_EQ(PropertyOf(state, kFarm, kReaped), 1);
}

TEST_F(Protocol, ARepeatedSyncDoesNotUndoWhatCameAfterIt) {
  client.LogIn("ann");
  EXPECT_TRUE(client.Ask(Cmd::DataSync, CoinsBecome(5), 1).state());
  client.Ask(Cmd::TarnwickDo, Flows({kReap}), 2);  // its number says that the sync is still pending
  server.Process().Kill();
  server.Start();

  WireClient again(server.Port());
  again.LogIn("ann", /*reconnect=*/true);
  EXPECT_TRUE(again.Ask(Cmd::DataSync, CoinsBecome(5)).state());
  EXPECT_EQ(CoinsOf(again.LogIn("ann", /*reconnect=*/true)), 6);

  // Once the client is known to have had the answer, the same values are a new change.
  again.Ask(Cmd::DataSync, CoinsBecome(3), 1);
  again.Ask(Cmd::TarnwickDo, Flows({kReap}), 1);
  again.Ask(Cmd::DataSync, CoinsBecome(3), 2);
  EXPECT_EQ(CoinsOf(Saved()), 3);
}

// What a client sent before it logged in afresh is behind it: its next sync is new, whatever it holds.
TEST_F(Protocol, AFreshLoginTakesTheSameSyncAgain) {
  client.LogIn("ann");
  EXPECT_TRUE(client.Ask(Cmd::DataSync, CoinsBecome(5), 1).state());
  client.Ask(Cmd::TarnwickDo, Flows({kReap}), 2);  // the sync still pending, by its number
  WireClient again(server.Port());
  again.LogIn("ann");
  EXPECT_TRUE(again.Ask(Cmd::DataSync, CoinsBecome(5), 1).state());
  EXPECT_EQ(CoinsOf(Saved()), 5);
}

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

TEST(ServerProcess, ANewAccountNeverGetsTheFileOfARoleWhoseAccountIsLost) {
  LocalServer server;
  WireClient ann(server.Port());
  ann.LogIn("ann");
  ASSERT_TRUE(ann.Ask(Cmd::TarnwickDo, Flows({kReap})).status());
  const Uid annId = ann.roleId;
  server.Process().Stop();
  for (const char* file : {"roles.sqlite", "roles.sqlite-wal", "roles.sqlite-shm"}) {
    std::filesystem::remove(server.Data() / "server" / file);
  }
  server.Start();

  WireClient bob(server.Port());
  const RoleState state = bob.LogIn("bob");
  EXPECT_NE(bob.roleId, annId);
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

TEST_F(Protocol, EveryPartOfASyncIsKept) {
  const RoleState start = client.LogIn("ann");
  pb::data_sync sync = CoinsBecome(4);
  const pb::resource saplings = start.resources.resource_container_map().at(kBag).resources(0);
  (*sync.mutable_delete_resources())[kBag].add_value(saplings.uid());
  (*sync.mutable_update_resources())[2].set_capacity(9);
  *(*sync.mutable_update_resources())[2].add_resources() = saplings;
  sync.add_update_unlock_resources(kCoin);
  pb::task& task = *(*sync.mutable_update_tasks())[kAngler].add_value();
  task.set_tid(kAngler);
  task.set_state(1);
  (*sync.mutable_update_task_counters())[kCatches] = 2;
  (*(*sync.mutable_update_task_dynamic_counters())[kPets].mutable_value())[8] = 3;
  pb::entity& second = (*sync.mutable_update_entities())[2] = start.logic.entity_map().at(kFarm);
  second.set_uid(2);
  sync.add_delete_entities(kFarm);
  (*sync.mutable_update_dynamic_properties())[kSown] = second.dynamic_property().at(kSown);
  (*sync.mutable_update_talks())[51].add_value(51);
  ASSERT_TRUE(client.Ask(Cmd::DataSync, sync).state());
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  // The running logic has it too.
  EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, Flows({kReap})).status());
  EXPECT_TRUE(client.Ask(Cmd::TaskComplete, TaskRequest({kAngler})).state());

  const RoleState state = Saved();
  EXPECT_THAT(state.resources.resource_container_map().at(kBag).resources(), IsEmpty());
  EXPECT_TRUE(MessagesEqual(state.resources.resource_container_map().at(2), sync.update_resources().at(2)));
  EXPECT_THAT(state.resources.unlocks(), ElementsAre(kCoin, kSapling));
  EXPECT_EQ(state.tasks.tasks_map().at(kAngler).value(0).state(), 2);
  EXPECT_EQ(state.tasks.dynamic_counter_map().at(kPets).value().at(8), 3);
  EXPECT_EQ(state.logic.entity_map_size(), 1);
  EXPECT_TRUE(MessagesEqual(state.logic.entity_map().at(2), second));
  EXPECT_TRUE(state.logic.dynamic_property_map().contains(kSown));
  EXPECT_THAT(state.talks.talks_map().at(51).value(), ElementsAre(51));
}

TEST_F(Protocol, ASyncThatCannotBeReadIsRefusedWhole) {
  client.LogIn("ann");
  pb::data_sync sync = CoinsBecome(4);
  (*sync.mutable_update_entities())[kFarm].set_uid(9);
  EXPECT_THAT([&] { client.Ask(Cmd::DataSync, sync); }, ThrowsMessage<Error>(HasSubstr("1003001")));
  client.AwaitClose();
  EXPECT_EQ(CoinsOf(Saved()), 10);
}

TEST_F(Protocol, CountersAndTasks) {
  client.LogIn("ann");
  EXPECT_FALSE(client.Ask(Cmd::TaskStart, TaskRequest({kAngler, 5})).state());
  for (const auto& wrong : {CounterRequest(5, 0, 1), CounterRequest(kPets, 0, 1), CounterRequest(kCatches, 8, 1)}) {
    EXPECT_FALSE(client.Ask(Cmd::CounterAdd, wrong).state());
  }
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  EXPECT_TRUE(client.Ask(Cmd::TaskStart, TaskRequest({kAngler})).state());
  EXPECT_FALSE(client.Ask(Cmd::TaskOver, TaskRequest({kAngler})).state());
  client.Ask(Cmd::CounterAdd, CounterRequest(kPets, 8, 4));
  client.Ask(Cmd::CounterAdd, CounterRequest(kPets, 8, 3));
  EXPECT_TRUE(MessagesEqual(client.LastPush(Port::CounterChangeAdd), CounterRequest(kPets, 8, 3)));
  client.Ask(Cmd::CounterReset, CounterRequest(kPets, 8, 2));
  EXPECT_TRUE(MessagesEqual(client.LastPush(Port::CounterChangeReset), CounterRequest(kPets, 8, 2)));
  EXPECT_THAT(client.TakePushIds(), ElementsAre(2007, 2004, 2004, 2005));

  EXPECT_TRUE(client.Ask(Cmd::TaskGiveUp, TaskRequest({kAngler})).state());
  EXPECT_EQ(client.LastPush(Port::TaskChange).tasks(0).state(), 5);
  EXPECT_TRUE(client.Ask(Cmd::TaskDelete, TaskRequest({kAngler})).state());
  EXPECT_TRUE(client.LastPush(Port::TaskChange).deletes().contains(kAngler));

  // A counter stays at its largest rather than wrapping round.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(client.Ask(Cmd::CounterAdd, CounterRequest(kCatches, 0, INT64_MAX)).state());

  const RoleState state = Saved();
  EXPECT_EQ(state.tasks.dynamic_counter_map().at(kPets).value().at(8), 2);
  EXPECT_EQ(state.tasks.counter_map().at(kCatches), INT64_MAX);
  for (const auto& [tid, instances] : state.tasks.tasks_map()) EXPECT_THAT(instances.value(), IsEmpty());
}

TEST_F(Protocol, TalksAndNames) {
  client.LogIn("ann");
  const auto finish = [&](Tid talk) {
    pb::net_talk_over request;
    request.set_talk_id(talk);
    return client.Ask(Cmd::TalkOver, request);
  };
  const auto rename = [&](const std::string& name) {
    pb::nick_name_change request;
    request.set_name(name);
    return client.Ask(Cmd::NickNameChange, request).state();
  };
  EXPECT_FALSE(finish(99).state());
  for (const Tid talk : {51, 52}) EXPECT_TRUE(finish(talk).state());
  EXPECT_THAT(finish(52).talks(), ElementsAre(51, 52));
  EXPECT_TRUE(rename("小明"));
  EXPECT_FALSE(rename(" "));
  EXPECT_FALSE(rename(std::string(33, 'x')));

  WireClient later(server.Port());
  EXPECT_THAT(later.LogIn("ann").talks.talks_map().at(51).value(), ElementsAre(51, 52));
  EXPECT_EQ(later.summary.name(), "小明");
}

TEST_F(Protocol, EveryRequestIsAnsweredInOrderAndBeforeALoginWithNo) {
  std::vector<int64_t> asked;
#define ASK(cmd, name, request, reply)                    \
  if (cmd != Cmd::Login.id && cmd != Cmd::LoginDev.id) {  \
    asked.push_back(cmd);                                 \
    client.Send(cmd, pb::net_empty(), std::ssize(asked)); \
    client.SendPayload("");                               \
  }
#define TELL(id, name, request) client.Send(id, pb::net_empty(), std::ssize(asked) + 1);
  PROTOCOL_COMMANDS(ASK, TELL)
  for (int64_t seq = 0; const int64_t cmd : asked) EXPECT_EQ(client.AwaitReply(cmd, ++seq), "") << cmd;

  client.Send(1014, pb::net_empty());
  EXPECT_THAT([&] { client.AwaitReply(1014, 1); }, ThrowsMessage<Error>(HasSubstr("1001001")));
}

TEST_F(Protocol, ASecondLoginTakesTheRoleOver) {
  client.LogIn("ann");
  WireClient neighbour(server.Port());
  neighbour.LogIn("bob");
  client.Ask(Cmd::TarnwickDo, Flows({kReap}));
  client.TakePushIds();

  EXPECT_EQ(CoinsOf(Saved("ann")), 11);
  client.AwaitClose();
  EXPECT_THAT(client.TakePushIds(), ElementsAre(2002));
  EXPECT_EQ(client.LastPush(Port::ReplaceAccount).label(), "wire");
  EXPECT_TRUE(neighbour.Ask(Cmd::TarnwickDo, Flows({kReap})).status());
}

// Each connection that gives the role up is told of the device that takes it, not of the one that made it.
TEST_F(Protocol, TheConnectionThatGivesWayIsToldTheDeviceThatTakesTheRole) {
  client.device = "phone";
  client.LogIn("ann");
  WireClient tablet(server.Port());
  tablet.device = "tablet";
  tablet.LogIn("ann");
  client.AwaitClose();
  EXPECT_EQ(client.LastPush(Port::ReplaceAccount).label(), "tablet");

  WireClient phone(server.Port());
  phone.device = "phone";
  phone.LogIn("ann");
  tablet.AwaitClose();
  EXPECT_EQ(tablet.LastPush(Port::ReplaceAccount).label(), "phone");
}

// One that turns to another role lets the first go and holds the second, as a connection of its own would.
TEST_F(Protocol, AConnectionThatTurnsToAnotherRoleHoldsThatOneOnly) {
  client.LogIn("ann");
  client.LogIn("bob");
  WireClient neighbour(server.Port());
  neighbour.LogIn("ann");
  EXPECT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({kReap})).status()) << "bob is still played";
  EXPECT_THAT(client.TakePushIds(), testing::Not(testing::Contains(Port::ReplaceAccount.id)));

  neighbour.LogIn("bob");
  client.AwaitClose();
  EXPECT_THAT(client.TakePushIds(), ElementsAre(Port::ReplaceAccount.id));
}

TEST_F(Protocol, BadInputClosesThatConnectionOnly) {
  client.LogIn("ann");
  EXPECT_THAT([&] { WireClient(server.Port(), "mainland"); }, ThrowsMessage<Error>(HasSubstr("closed")));

  const std::function<void(WireClient&)> offences[] = {
      [](WireClient& rogue) { rogue.SendBytes("\x04\x01\x01\x01"); },
      [](WireClient& rogue) { rogue.SendPayload("\xFF\xFF\xFF"); },
  };
  for (const auto& offend : offences) {
    WireClient rogue(server.Port());
    rogue.LogIn("bob");
    offend(rogue);
    rogue.AwaitClose();
  }

  // A whole envelope whose message is cut short is refused before the connection is closed.
  for (const int64_t cmd : {Cmd::TarnwickDo.id, Cmd::DataSync.id}) {
    WireClient rogue(server.Port());
    rogue.LogIn("bob");
    pb::c2s envelope;
    envelope.set_cmd(cmd);
    envelope.set_seq(5);
    envelope.set_data("\x0A\x09");  // a field of nine bytes, and none of them
    rogue.SendPayload(SerializeMessage(envelope));
    EXPECT_THAT([&] { rogue.AwaitReply(cmd, 5); }, ThrowsMessage<Error>(HasSubstr("1003001"))) << cmd;
    rogue.AwaitClose();
  }
  EXPECT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({kReap})).status());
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

// An outside client learns the codes from this table alone.
TEST(ProtocolDocument, ListsEveryTypeCodeOfAnAnyValue) {
  const std::map<int64_t, std::string_view> scalarFields{{DataStructureCode::INT64, "int64_value"},
                                                         {DataStructureCode::DOUBLE, "double_value"},
                                                         {DataStructureCode::BOOL, "bool_value"},
                                                         {DataStructureCode::STRING, "string_value"}};
  std::string table = "| `id` | the value |\n|---|---|\n";
  for (const ValueKind& kind : ValueKind::All()) {
    table += Format("| {0} | {1} |\n", Join(kind.codes, ", "),
                    kind.messageName.empty() ? Format("`{0}`", scalarFields.at(kind.codes.front()))
                                             : Format("`{0}` in `value`", kind.messageName));
  }
  EXPECT_THAT(ReadFile(Path(ISLAND_SOURCE_DIR) / "docs/server/protocol.md"), HasSubstr(table)) << table;
}

// The example of the sowing is what the sample's server answers a new role.
TEST(ProtocolDocument, ShowsTheSowingOfTheSamplesFarm) {
  constexpr Tid kFarmEntity = 100, kPlotEntity = 200, kSow = 203, kCarrotSeeds = 2101;
  LocalServer server(LocalServer::SampleGame{});
  WireClient client(server.Port());
  const RoleState state = client.LogIn("ann");
  Uid farm = 0;
  std::vector<Uid> plots;
  for (const auto& [uid, entity] : SortedByKey(state.logic.entity_map())) {
    if (entity.tid() == kFarmEntity) farm = uid;
    if (entity.tid() == kPlotEntity) plots.push_back(uid);
  }
  ASSERT_NE(farm, 0);
  ASSERT_EQ(plots.size(), 6u);

  pb::net_tarnwick request;
  pb::net_tarnwick_single& flow = *request.add_requests();
  flow.set_entity_uid(plots.front());
  flow.set_flow_id(kSow);
  pb::any_value& seed = *(*flow.mutable_parameter())[tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64].add_value();
  seed.set_id(DataStructureCode::INT64);
  seed.set_int64_value(kCarrotSeeds);
  const pb::net_tarnwick_back reply = client.Ask(Cmd::TarnwickDo, request, 7);
  ASSERT_TRUE(reply.status());
  const pb::net_res_change push = client.LastPush(Port::ResChange);
  ASSERT_EQ(push.resources_size(), 1);
  const pb::resource& seeds = push.resources(0).value();
  const pb::entity& plot = reply.entity_map().at(plots.front());

  const std::string document = ReadFile(Path(ISLAND_SOURCE_DIR) / "docs/server/protocol.md");
  for (const std::string& line : {
           Format(
               "The sample farm (entity `Farm` = {0}, uid {1}) has six plots (entity `Plot` = {2}, uids {3} to {4}).",
               kFarmEntity, farm, kPlotEntity, plots.front(), plots.back()),
           Format("  requests {{ entity_uid: {0}  flow_id: {1}", plots.front(), kSow),
           Format("net_res_change {{ resources {{ type: mod  container: {0}  value {{ tid: {1}  uid: {2}  count: {3} "
                  "}} }} }}",
                  push.resources(0).container(), seeds.tid(), seeds.uid(), seeds.count()),
           Format("  status: true  entity_uid: {0}\n", plots.front()),
           Format("  entity_map {{ key: {0}  value {{ uid: {0}  tid: {1}  index: {2}  parent: {3}\n", plot.uid(),
                  plot.tid(), plot.index(), plot.parent()),
       }) {
    EXPECT_NE(document.find(line), std::string::npos) << "docs/server/protocol.md lacks: " << line;
  }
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

// What the real server does with the requests of a logged-in client: flows, syncs, counters, tasks, talks and names.
#include "base/system/clock.h"
#include "base/text/text.h"
#include "rules/base/data_sync_manager.h"
#include "rules/protobuf/net_task.pb.h"
#include "server/wire/protocol_fixture.h"
#include "support/rules/game_tasks.h"

namespace server {
namespace {

using namespace small_game;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

// A dynamicId of 0 stands for none: CountersAndTasks has a plain counter such as kCatches refused
// with 8, and a dynamic one such as kPets refused with 0.
pb::net_counter_change CounterRequest(Tid tid, int64_t dynamicId, int64_t value) {
  pb::net_counter_change request;
  request.set_counter_id(tid);
  request.set_dynamic_id(dynamicId);
  request.set_value(value);
  return request;
}

pb::net_task_request TaskRequest(std::initializer_list<Tid> tids) {
  pb::net_task_request request;
  // The two lists are matched by position, so each tid gets its own uid, 0 here. A request whose
  // lists differ in length is refused, which CountersAndTasks tries by adding one uid too many.
  for (const Tid tid : tids) request.add_tid(tid), request.add_uid(0);
  return request;
}

TEST_F(Protocol, AFlowsChangesComeAsPushesAndItsReply) {
  client.LogIn("ann");
  // Turns the latest resource push into short texts, so that one matcher checks kind, tid and
  // count together. For "mod" the count is what the stack now holds, not the difference: felling
  // once takes the two saplings to "mod 2003x1".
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
  // Taking the ids empties the list, so a later check sees just the pushes made since. The pushes
  // themselves stay readable through LastPush.
  EXPECT_THAT(client.TakePushIds(), ElementsAre(2001, 2010));
  EXPECT_THAT(stacksPushed(), testing::UnorderedElementsAre("mod 2003x1", "add 2001x2"));
  EXPECT_THAT(client.LastPush(Port::UnlockResChange).resources(), ElementsAre(kWood));

  const pb::net_tarnwick_back reply = client.Ask(Cmd::TarnwickDo, Flows({kFell, kReap}));
  EXPECT_THAT(reply.entity_uid(), ElementsAre(kFarm, kFarm));
  EXPECT_EQ(reply.entity_map().at(kFarm).dynamic_property().at(kReaped).int64_value(), 1);
  // No 2010 this time: wood was unlocked by the first felling, and a resource that is unlocked
  // already is not announced again.
  EXPECT_THAT(client.TakePushIds(), ElementsAre(2001));
  // The second felling uses up the last sapling, so its stack is deleted rather than changed to 0,
  // and the wood goes from 2 to 4 in the stack it has.
  EXPECT_THAT(stacksPushed(), ElementsAre("del 2003x1", "mod 2001x4"));
  EXPECT_EQ(client.LastPush(Port::ResChange).currency(0).value(), 11);
}

// A container without a base capacity is locked at every login until a flow unlocks it: till then a flow that sets
// its room fails.
TEST(LockedContainers, AContainerWithoutABaseCapacityWaitsForAFlowToUnlockIt) {
  // These numbers are written out again in the game's text below, so both places must change
  // together.
  constexpr Tid kShed = 41, kWidenShed = 106, kUnlockShed = 107;
  const LocalServer server(SmallGame() + R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  Shed = 41  base_capacity=0
extend Farm
  flow WidenShed = 106
    RESOURCE_HANDLE_RESOURCE_CONTAINER_CAPACITY_SETTING  CONTAINER=41 CAPACITY=5
  flow UnlockShed = 107
    RESOURCE_HANDLE_RESOURCE_CONTAINER_UNLOCK  CONTAINER=41
)");
  WireClient client(server.Port());
  EXPECT_FALSE(client.LogIn("ann").resources.resource_container_map().contains(kShed));
  EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, Flows({kWidenShed})).status());
  // Logs in again to see that the refused flow did not leave the container behind, open or half
  // made.
  EXPECT_FALSE(client.LogIn("ann").resources.resource_container_map().contains(kShed));
  // The order counts: the flows of a batch run one after another on the same state, so the second
  // finds the container that the first has just unlocked.
  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({kUnlockShed, kWidenShed})).status());
  EXPECT_EQ(client.LogIn("ann").resources.resource_container_map().at(kShed).capacity(), 5);
}

TEST_F(Protocol, StacksGetNewUidsAfterARestart) {
  const Uid saplings = client.LogIn("ann").resources.resource_container_map().at(kBag).resources(0).uid();
  WireClient later(server.Port());
  later.LogIn("ann");
  later.Ask(Cmd::TarnwickDo, Flows({kFell}));
  const RoleState state = Saved();
  const auto& stacks = state.resources.resource_container_map().at(kBag).resources();
  // One sapling is left after the felling and the wood is new, hence two stacks. It must hold
  // before stacks[1] is read.
  ASSERT_EQ(stacks.size(), 2);
  // Uids go on from those in the saved role: a new process that began counting afresh could give
  // the wood the uid that the saplings have.
  EXPECT_GT(stacks[1].uid(), saplings);
}

TEST_F(Protocol, ABatchIsAllOrNothingUnlessItAllowsLess) {
  client.LogIn("ann");
  // Two saplings allow two fellings, so the third fails and takes the reaping and both good
  // fellings back with it. The reply still names the entity of each of the four requests.
  const pb::net_tarnwick_back refused = client.Ask(Cmd::TarnwickDo, Flows({kReap, kFell, kFell, kFell}));
  EXPECT_FALSE(refused.status());
  EXPECT_EQ(refused.error_flow(), kFell);
  EXPECT_NE(refused.error(), 0);
  EXPECT_EQ(refused.entity_uid_size(), 4);
  // Allowing less does not turn a batch of which nothing can be done into a success.
  for (const Tid flow : {kForbidden, Tid{77}}) EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, Flows({flow}, true)).status());
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  // The same shortage, now allowed: two fellings give 2 x 2 = 4 wood, the third is passed over,
  // and the reaping after it still takes place.
  EXPECT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({kFell, kFell, kFell, kReap}, true)).status());
  const RoleState state = Saved();
  EXPECT_EQ(Held(state, kWood), 4);
  EXPECT_EQ(PropertyOf(state, kFarm, kReaped), 1);
}

TEST_F(Protocol, ARepeatedSyncDoesNotUndoWhatCameAfterIt) {
  client.LogIn("ann");
  EXPECT_TRUE(client.Ask(Cmd::DataSync, CoinsBecome(5), 1).state());
  client.Ask(Cmd::TarnwickDo, Flows({kReap}), 2);  // its number says that the sync is still pending
  // The next process has none of this one's memory, so it can tell the repeat only by what was
  // stored with the role.
  server.Process().Kill();
  server.Start();

  WireClient again(server.Port());
  again.LogIn("ann", /*reconnect=*/true);
  EXPECT_TRUE(again.Ask(Cmd::DataSync, CoinsBecome(5)).state());
  // The sync made the coins 5 and the reaping 6. The repeat is answered as done but not applied,
  // or it would set them back to 5 and lose the reaping.
  EXPECT_EQ(CoinsOf(again.LogIn("ann", /*reconnect=*/true)), 6);

  // Once the client is known to have had the answer, the same values are a new change.
  again.Ask(Cmd::DataSync, CoinsBecome(3), 1);
  // This carries the sync's own number instead of a higher one, which shows that its answer has
  // arrived. The coins go 3, 4 and then 3 again; were the last sync taken for a repeat, they would
  // stay at 4.
  again.Ask(Cmd::TarnwickDo, Flows({kReap}), 1);
  again.Ask(Cmd::DataSync, CoinsBecome(3), 2);
  EXPECT_EQ(CoinsOf(Saved()), 3);
}

// Only a later request shows that the client has had the answer, never the time since the login: a repeat held up on
// a slow line is still a repeat.
TEST_F(Protocol, ARepeatedSyncThatComesLongAfterTheLoginIsStillARepeat) {
  client.LogIn("ann");
  EXPECT_TRUE(client.Ask(Cmd::DataSync, CoinsBecome(5), 1).state());
  client.Ask(Cmd::TarnwickDo, Flows({kReap}), 2);  // the sync still pending, by its number
  server.Process().Kill();
  server.Start();

  WireClient again(server.Port());
  again.LogIn("ann", /*reconnect=*/true);
  // Counted from after the login, so the loop ends only once the whole deadline has passed. A
  // server that went by time would then take the repeat as new and leave 5 coins, not 6.
  const int64_t late = Clock::WallMilliseconds() + DataSyncManager::kDeadlineMilliseconds;
  while (Clock::WallMilliseconds() <= late) usleep(100'000);
  EXPECT_TRUE(again.Ask(Cmd::DataSync, CoinsBecome(5)).state());
  EXPECT_EQ(CoinsOf(Saved()), 6);
}

// What a client sent before it logged in afresh is behind it: its next sync is new, whatever it holds.
TEST_F(Protocol, AFreshLoginTakesTheSameSyncAgain) {
  client.LogIn("ann");
  EXPECT_TRUE(client.Ask(Cmd::DataSync, CoinsBecome(5), 1).state());
  client.Ask(Cmd::TarnwickDo, Flows({kReap}), 2);  // the sync still pending, by its number
  WireClient again(server.Port());
  again.LogIn("ann");
  EXPECT_TRUE(again.Ask(Cmd::DataSync, CoinsBecome(5), 1).state());
  // The coins go 5, 6 and 5 again. With a reconnecting login the same sync would count as a repeat
  // and leave 6.
  EXPECT_EQ(CoinsOf(Saved()), 5);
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
  // A copy of the farm under another key. Its uid has to be changed to match, as a sync whose
  // entity is filed under a uid other than its own is refused.
  pb::entity& second = (*sync.mutable_update_entities())[2] = start.logic.entity_map().at(kFarm);
  second.set_uid(2);
  sync.add_delete_entities(kFarm);
  (*sync.mutable_update_dynamic_properties())[kSown] = second.dynamic_property().at(kSown);
  (*sync.mutable_update_talks())[51].add_value(51);
  ASSERT_TRUE(client.Ask(Cmd::DataSync, sync).state());
  // The client made these changes itself, so they are not sent back to it.
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  // The running logic has it too.
  EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, Flows({kReap})).status());
  // This succeeds only if the logic in memory has the task that the sync brought; the saved state
  // is then 2, though the sync said 1.
  EXPECT_TRUE(client.Ask(Cmd::TaskComplete, TaskRequest({kAngler})).state());

  const RoleState state = Saved();
  EXPECT_THAT(state.resources.resource_container_map().at(kBag).resources(), IsEmpty());
  EXPECT_TRUE(MessagesEqual(state.resources.resource_container_map().at(2), sync.update_resources().at(2)));
  EXPECT_THAT(state.resources.unlocks(), ElementsAre(kCoin, kSapling));
  EXPECT_EQ(state.tasks.tasks_map().at(kAngler).value(0).state(), 2);
  EXPECT_EQ(state.tasks.dynamic_counter_map().at(kPets).value().at(8), 3);
  // The farm is deleted and its copy added, so just entity 2 is left.
  EXPECT_EQ(state.logic.entity_map_size(), 1);
  EXPECT_TRUE(MessagesEqual(state.logic.entity_map().at(2), second));
  EXPECT_TRUE(state.logic.dynamic_property_map().contains(kSown));
  EXPECT_THAT(state.talks.talks_map().at(51).value(), ElementsAre(51));
}

TEST_F(Protocol, ASyncThatCannotBeReadIsRefusedWhole) {
  client.LogIn("ann");
  // The coins in this sync are valid by themselves. That they are still 10 at the end shows that
  // nothing was applied before the bad entity was found.
  pb::data_sync sync = CoinsBecome(4);
  (*sync.mutable_update_entities())[kFarm].set_uid(9);
  EXPECT_THAT([&] { client.Ask(Cmd::DataSync, sync); }, ThrowsMessage<Error>(HasSubstr("1003001")));
  client.AwaitClose();
  EXPECT_EQ(CoinsOf(Saved()), 10);
}

TEST_F(Protocol, CountersAndTasks) {
  client.LogIn("ann");
  // One bad tid refuses the whole request: no push follows, and kAngler can still be started
  // below.
  EXPECT_FALSE(client.Ask(Cmd::TaskStart, TaskRequest({kAngler, 5})).state());
  pb::net_task_request unpaired = TaskRequest({kAngler});
  unpaired.add_uid(0);  // a uid without its tid
  EXPECT_FALSE(client.Ask(Cmd::TaskStart, unpaired).state());
  for (const auto& wrong : {CounterRequest(5, 0, 1), CounterRequest(kPets, 0, 1), CounterRequest(kCatches, 8, 1)}) {
    EXPECT_FALSE(client.Ask(Cmd::CounterAdd, wrong).state());
  }
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  EXPECT_TRUE(client.Ask(Cmd::TaskStart, TaskRequest({kAngler})).state());
  EXPECT_FALSE(client.Ask(Cmd::TaskOver, TaskRequest({kAngler})).state());
  client.Ask(Cmd::CounterAdd, CounterRequest(kPets, 8, 4));
  client.Ask(Cmd::CounterAdd, CounterRequest(kPets, 8, 3));
  // The push repeats the amount added, 3, and not the new total of 7.
  EXPECT_TRUE(MessagesEqual(client.LastPush(Port::CounterChangeAdd), CounterRequest(kPets, 8, 3)));
  // A reset sets the counter to the value given, so 2 is saved rather than 0.
  client.Ask(Cmd::CounterReset, CounterRequest(kPets, 8, 2));
  EXPECT_TRUE(MessagesEqual(client.LastPush(Port::CounterChangeReset), CounterRequest(kPets, 8, 2)));
  // The refused TaskOver has pushed nothing: there is one push for the start, two for the
  // additions and one for the reset.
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
  // A task's entry may stay in the map after its deletion, so the test looks for empty lists and
  // not for an empty map.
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
  // Finishing a talk again is accepted but does not list it twice. Both talks are kept under 51,
  // which is why the later login looks there alone.
  EXPECT_THAT(finish(52).talks(), ElementsAre(51, 52));
  EXPECT_TRUE(rename("小明"));
  // Refused with an error, which the player is shown: a reply would say only that nothing changed.
  for (const std::string& name : {std::string(" "), std::string(33, 'x')}) {
    EXPECT_THAT([&] { rename(name); }, ThrowsMessage<Error>(HasSubstr("1001001"))) << name;
  }

  WireClient later(server.Port());
  EXPECT_THAT(later.LogIn("ann").talks.talks_map().at(51).value(), ElementsAre(51, 52));
  // The name is the one accepted before the two refusals, so those changed nothing.
  EXPECT_EQ(later.summary.name(), "小明");
}

}  // namespace
}  // namespace server

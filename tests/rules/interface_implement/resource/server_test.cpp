/*
 * Plays a server against the client's inventory and checks what each side learns of the other's
 * resource changes. The fixture logs in with a fixed inventory, and the tests then take one of two
 * paths. Client changes run in a transaction on the worker, and the data sync that the commit
 * sends, if it sends one, is confirmed and turned into a line of text. Server changes are gathered
 * in one shared push message, sent, and judged by the stacks, the summary, the analytics events
 * and the logged errors that follow.
 */
#include "rules/base/data_sync_manager.h"
#include "rules/common.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/resource/dropped_resources.h"
#include "rules/structure/resource_utility.h"
#include "rules/table/structure.schema.h"
#include "support/base/heard_events.h"
#include "support/rules/game_resources.h"
#include "support/rules/scripted_server.h"

namespace rules {
namespace {

using testing::ElementsAre;
using Change = BatchResourceChangeInfo::ResourceChangeInfo;
using Transfer = BatchResourceChangeInfo::ResourceTransferInfo;
using CurrencyChange = BatchResourceChangeInfo::CurrencyChangeInfo;

constexpr Tid kBackpack = 1, kWarehouse = 2, kPurse = 3, kCabin = 10, kCrate = 11;
// Coins are kept in the purse as a single amount, so they have no stack and no uid; the other
// three are held as stacks.
constexpr Tid kStone = 4, kWood = 5, kBeetle = 6, kCoin = 7;

/// Logged in with wood in the backpack (uid 7 has 3, uid 8 has 10), 50 coins, and wood unlocked; a cabin and a crate,
/// a container of no type, are full with two stacks of stone each.
class ResourceServer : public GameClientTest {
 protected:
  // The tables go in before the client starts, and the listeners are in place before the login.
  // The summary keeps just the latest push, while events pile up over the whole test.
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2 type=[]
  4
  5
  6  type=[ResourceTypeCode.INSECT]
  7  db_type=1
table ResourceContainerTable
  10  base_capacity=2 type=ResourceContainerTypeCode.CABIN
  11  base_capacity=2
)");
    StartClient({&TypeOf<TransactionManager>(), &TypeOf<ResourceManager>(), &TypeOf<DataSyncManager>()});
    inventory = ResourceManager::Instance();
    Hear(BatchResourceChangeInfo::Pushed, [this](const BatchResourceChangeInfo& info) { summary = info; });
    Hear(ResourceImplement::OnResourceEvent, [this](const ResourceEventInfo& event) { events.push_back(event); });

    // The reply is heard outside the worker, so the login itself is handed over to it; that is why
    // SetUp has to wait for LoginSuccess after the server has answered.
    Cmd::Login(
        {}, [this](const pb::net_login_back& reply) { OnWorker([&] { DataSyncManager::Instance()->Login(reply); }); });
    server.Reply(NextRequest(), InventoryLogin());
    Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
  }

  static void Fill(pb::resource& stack, Uid uid, Tid tid, int64_t count) {
    stack.set_uid(uid);
    stack.set_tid(tid);
    stack.set_count(count);
  }

  static pb::net_login_back InventoryLogin() {
    pb::resource_login section;
    auto& containers = *section.mutable_resource_container_map();
    containers[kBackpack].set_capacity(6);
    containers[kWarehouse].set_capacity(20);
    Fill(*containers[kBackpack].add_resources(), 7, kWood, 3);
    Fill(*containers[kBackpack].add_resources(), 8, kWood, 10);
    for (const Tid hold : {kCabin, kCrate}) {
      containers[hold].set_capacity(2);
      // The cabin's stacks get uids 100 and 101 and the crate's 110 and 111, so no uid occurs
      // twice. The smaller stack is put first, which lets a test see that the client sorts them.
      Fill(*containers[hold].add_resources(), 10 * hold, kStone, 1);
      Fill(*containers[hold].add_resources(), 10 * hold + 1, kStone, 2);
    }
    (*section.mutable_currency_container_map())[kPurse].set_capacity(900);
    (*section.mutable_currency_container_map())[kPurse].set_value(50);
    section.add_unlocks(kWood);

    pb::net_login_back reply;
    // The reply lists all six ids from 100401 to 100406, but only the resource section has
    // content; the others go out with an id and no data.
    for (int64_t id = 100401; id <= 100406; ++id) {
      reply.add_data()->set_id(id);
      if (id == DataStructureCode::RESOURCE_LOGIN) reply.mutable_data()->rbegin()->set_data(SerializeMessage(section));
    }
    return reply;
  }

  void Entry(pb::net_res_change_type type, Tid container, Uid uid, Tid tid, int64_t count) {
    pb::net_res_change_resource& entry = *push.add_resources();
    entry.set_type(type);
    entry.set_container(container);
    Fill(*entry.mutable_value(), uid, tid, count);
  }
  static void SetEntry(auto* entry, Tid tid, int64_t value) {
    entry->set_tid(tid);
    entry->set_value(value);
  }
  void SendPush() {
    // The exchange empties the shared message, so the next push of the same test starts without
    // the entries of this one.
    server.Push(Port::ResChange.id, std::exchange(push, {}));
    Drain();
    Settle();
  }

  /// What the server hears of a transaction of `work`, in a line.
  std::string Synced(const std::function<void()>& work, bool requireSync = true) {
    OnWorker([&] {
      TransactionScope transaction;
      work();
      transaction.Commit(requireSync);
    });
    Drain();
    // A commit that sends nothing gives an empty text, which lets the tests compare silence like
    // any other outcome.
    if (server.received.empty()) return "";
    const pb::c2s request = NextRequest();
    EXPECT_EQ(request.cmd(), Cmd::DataSync.id);
    pb::data_sync_back confirmation;
    // Each sync is confirmed at once, so none is left unanswered when the next transaction of the
    // test begins.
    confirmation.set_state(true);
    server.Reply(request, confirmation);
    Drain();
    return SyncText(ParseMessage<pb::data_sync>(request.data()));
  }
  static std::string SyncText(const pb::data_sync& sync) {
    std::string text;
    // Protobuf maps have no fixed order, so every map is sorted by key to make the text
    // comparable. The backpack of capacity 6 holding 2 of uid 7 reads "update 1/6: 7x2; ".
    for (const auto& [tid, container] : SortedByKey(sync.update_resources())) {
      text += Format("update {0}/{1}:", tid, container.capacity());
      for (const pb::resource& stack : container.resources()) text += Format(" {0}x{1}", stack.uid(), stack.count());
      text += "; ";
    }
    for (const auto& [tid, uids] : SortedByKey(sync.delete_resources())) {
      for (const Uid uid : uids.value()) text += Format("delete {0}: {1}; ", tid, uid);
    }
    for (const auto& [tid, purse] : SortedByKey(sync.update_resource_currencies())) {
      text += Format("currency {0}/{1}: {2}; ", tid, purse.capacity(), purse.value());
    }
    for (const Tid tid : sync.update_unlock_resources()) text += Format("unlock {0}; ", tid);
    return text;
  }

  // Being a member with an initializer, this is installed while the fixture is constructed, before
  // SetUp puts in the tables and starts the client.
  const std::shared_ptr<ResourceImplement> rules = InstallGameResources();
  Ptr<ResourceManager> inventory;
  pb::net_res_change push;
  BatchResourceChangeInfo summary;
  std::vector<ResourceEventInfo> events;
};

TEST_F(ResourceServer, TheLoginIsSortedAndAChangeGoesBackToTheServer) {
  // The login listed 3 before 10; the larger stack comes first once the client has sorted them.
  EXPECT_EQ(StacksText(kBackpack), "5x10 5x3");
  // The wood is taken from the smaller stack, uid 7, which goes from 3 to 2, and the coins from 50
  // to 30. The untouched uid 8 is not written, though it lies in the same container.
  EXPECT_EQ(Synced([&] { inventory->Change(0, {.subTidMap = {{kWood, 1}, {kCoin, 20}}}); }),
            "update 1/6: 7x2; currency 3/900: 30; ");
}

TEST_F(ResourceServer, OnlyWhatASynchronisedCommitChangedIsWritten) {
  const auto change = [&](Tid container, ResourceChangeSet set) {
    return [=, this] { EXPECT_TRUE(inventory->Change(container, set)); };
  };
  // Nothing is sent, but the change holds on the client: uid 7 now has 2 and the purse 49, and the
  // expectations below count from there.
  EXPECT_EQ(Synced(change(0, {.subTidMap = {{kWood, 1}, {kCoin, 1}}}), /*requireSync=*/false), "");
  EXPECT_EQ(Synced([&] { inventory->CheckChange(0, {.delUidList = {7}}); }), "");
  // A move under the same uid is written three times: the backpack with no changed stacks, the
  // warehouse with the stack, and the deletion from the backpack.
  EXPECT_EQ(Synced(change(kWarehouse, {.addList = {inventory->GetResource(7)}, .delUidList = {7}})),
            "update 1/6:; update 2/20: 7x2; delete 1: 7; ");
  // Deleting and adding one uid in the same container comes down to a new count, so no deletion is
  // written.
  EXPECT_EQ(Synced(change(0, {.addList = {Resource::New(8, kWood, 4)}, .delUidList = {8}})), "update 1/6: 8x4; ");
  EXPECT_EQ(Synced([&] { inventory->GetResource(8)->SetCount(5); }), "update 1/6: 8x5; ");
  EXPECT_EQ(Synced([&] {
              inventory->UnlockContainer(9, 4, false);
              // The beetle is added and removed within one transaction, so it shows up neither as
              // an update nor as a deletion.
              inventory->Change(9, {.addList = {Resource::New(20, kWood, 1), Resource::New(21, kBeetle, 1)}});
              inventory->Change(0, {.delUidList = {21}});
            }),
            "update 9/4: 20x1; ");
  // The unlocks are written as a whole list: wood, known since the login, goes along with the new
  // beetle.
  EXPECT_EQ(Synced([&] { inventory->GetUnlockResourceList()->AddItem(Int64::New(kBeetle)); }), "unlock 5; unlock 6; ");

  // With no server said to exist, even a commit that asks for no sync is written. The 40 is 50
  // less the unsent 1 and the 9 taken here.
  rules->SetExistServer(false);
  EXPECT_EQ(Synced(change(0, {.subTidMap = {{kCoin, 9}}}), /*requireSync=*/false), "currency 3/900: 40; ");
}

TEST_F(ResourceServer, APushIsAppliedAndSummarised) {
  std::vector<Tid> insects;
  Hear(ResourceImplement::OnInsectGained, [&](Tid tid) { insects.push_back(tid); });
  // A deletion and an addition of uid 7 in different containers make one transfer of 3 and appear
  // in neither the gains nor the losses.
  Entry(pb::del, kBackpack, 7, kWood, 3);
  Entry(pb::add, kWarehouse, 7, kWood, 3);
  Entry(pb::mod, kBackpack, 8, kWood, 4);
  Entry(pb::add, 9, 30, kBeetle, 1);
  // The client holds no uid 31, so the loss is told from the pushed count, as 2 to 0.
  Entry(pb::del, kBackpack, 31, kWood, 2);
  SetEntry(push.add_capacity(), 9, 2);
  SendPush();

  EXPECT_EQ(StacksText(kBackpack) + "|" + StacksText(kWarehouse) + "|" + StacksText(9), "5x4|5x3|6x1");
  EXPECT_THAT(summary.TransferList(), ElementsAre(Transfer{kBackpack, kWarehouse, kWood, 7, 3}));
  EXPECT_THAT(summary.AddList(), ElementsAre(Change{9, kBeetle, 30, 0, 1}));
  // Plain deletions are listed before stacks that shrank, although the push named uid 8 first.
  EXPECT_THAT(summary.DelList(), ElementsAre(Change{kBackpack, kWood, 31, 2, 0}, Change{kBackpack, kWood, 8, 10, 4}));
  EXPECT_THAT(insects, ElementsAre(kBeetle));
}

TEST_F(ResourceServer, AnInsectThatThePlayerDroppedIsNoCatchWhenItComesBack) {
  std::vector<Tid> caught;
  Hear(ResourceImplement::OnInsectGained, [&](Tid tid) { caught.push_back(tid); });
  DroppedResources::SetCheck([](Uid uid) { return uid == 31; });
  // The check is set through a static call and would outlast this test, so it is taken away
  // however the test ends.
  const ScopeExit forget([] { DroppedResources::SetCheck(nullptr); });
  for (const Uid uid : {30, 31, 32}) Entry(pb::add, 9, uid, kBeetle, 1);
  SendPush();
  EXPECT_EQ(summary.AddList().size(), 3);
  EXPECT_THAT(caught, ElementsAre(kBeetle, kBeetle));
}

// Against the count before the push: a stack that kept its count is no gain, and one the client lacks came from 0.
TEST_F(ResourceServer, AModifiedStackIsAGainOnlyIfItGrew) {
  // Uid 7 already has 3, so this entry is listed among the losses as 3 to 3.
  Entry(pb::mod, kBackpack, 7, kWood, 3);
  Entry(pb::mod, kBackpack, 40, kWood, 2);
  Entry(pb::mod, kBackpack, 8, kWood, 11);
  SendPush();
  EXPECT_THAT(summary.DelList(), ElementsAre(Change{kBackpack, kWood, 7, 3, 3}));
  EXPECT_THAT(summary.AddList(), ElementsAre(Change{kBackpack, kWood, 40, 0, 2}, Change{kBackpack, kWood, 8, 10, 11}));
}

TEST_F(ResourceServer, APushWithAnEntryLackingItsStackIsDroppedWhole) {
  bool summarised = false;
  Hear(BatchResourceChangeInfo::Pushed, [&] { summarised = true; });
  Entry(pb::add, kWarehouse, 20, kWood, 2);
  // This entry has a type but no value. The valid addition before it and the capacity and currency
  // changes beside it must then have no effect either.
  push.add_resources()->set_type(pb::del);
  SetEntry(push.add_capacity(), kBackpack, 40);
  SetEntry(push.add_currency(), kPurse, 60);
  SendPush();

  EXPECT_EQ(StacksText(kBackpack) + "|" + StacksText(kWarehouse), "5x10 5x3|");
  EXPECT_EQ(inventory->GetCapacity(kBackpack)->Value(), 6);
  EXPECT_EQ(inventory->GetResourceCountByTid(kCoin), 50);
  EXPECT_FALSE(summarised);
  EXPECT_THAT(events, testing::IsEmpty());
  // The message counts entries from 0, so its 1 means the second entry.
  EXPECT_THAT(TakeErrors(), ElementsAre("资源变更推送的第1条缺少value，整批丢弃！"));
}

TEST_F(ResourceServer, AnalyticsGetRunningBalances) {
  push.set_from(77);
  Entry(pb::add, kWarehouse, 20, kWood, 2);
  Entry(pb::del, kBackpack, 99, kWood, 5);
  Entry(pb::del, kBackpack, 7, kWood, 1);
  Entry(pb::mod, kBackpack, 8, kWood, 6);
  Entry(pb::add, kBackpack, 21, kWood, 1);
  SendPush();
  // Each event gives the change, the total of that resource and the count in that container. Wood
  // starts at 13, and the warehouse's 2 make 15. The unknown uid 99 is shown as 15 - 5 = 10, but
  // that loss is not carried on: deleting uid 7 takes its held 3 from 15 and leaves 12, though the
  // change reads -1 as pushed. Then come 12 - 4 = 8 and 8 + 1 = 9.
  EXPECT_THAT(events, ElementsAre(ResourceEventInfo{kWood, 20, 2, 15, kWarehouse, 2, 77},
                                  ResourceEventInfo{kWood, 99, -5, 10, kBackpack, 8, 77},
                                  ResourceEventInfo{kWood, 7, -1, 12, kBackpack, 10, 77},
                                  ResourceEventInfo{kWood, 8, -4, 8, kBackpack, 6, 77},
                                  ResourceEventInfo{kWood, 21, 1, 9, kBackpack, 7, 77}));
}

TEST_F(ResourceServer, OfRepeatsTheLastCapacityAndTheFirstAmountHold) {
  // A listener that throws has its error logged and keeps neither the changes nor the events from
  // going through.
  Hear(BatchResourceChangeInfo::Pushed, [] { throw Error("a broken screen"); });
  SetEntry(push.add_capacity(), kBackpack, 40);
  SetEntry(push.add_capacity(), kBackpack, 50);
  SetEntry(push.add_currency(), kPurse, 60);
  SetEntry(push.add_currency(), kPurse, 70);
  SendPush();

  EXPECT_EQ(inventory->GetCapacity(kBackpack)->Value(), 50);
  EXPECT_EQ(inventory->GetResourceCountByTid(kCoin), 60);
  // Both amounts are summarised, each against the 50 held before the push, but only the first is
  // applied and reaches analytics.
  EXPECT_THAT(summary.CurrencyInfoList(), ElementsAre(CurrencyChange{kPurse, 50, 60}, CurrencyChange{kPurse, 50, 70}));
  EXPECT_THAT(events, ElementsAre(ResourceEventInfo{0, 0, 10, 60, kPurse, 60, 0}));
  EXPECT_THAT(TakeErrors(), ElementsAre("资源容器[1]的容量变更重复推送！[50], [40]",
                                        "货币容器[3]的变更重复推送！丢弃本次数据[70], [60]", "a broken screen"));
}

// Local uids count downwards. Reading a stack that has one moves the counter below it, so the next
// stack created here gets the uid just under it and not the same one again.
TEST_F(ResourceServer, AStackReadFromAnyMessageKeepsItsLocalUid) {
  pb::resource inAMachine;
  Fill(inAMachine, ResourceManager::kLocalUidCeiling - 9, kWood, 1);
  ResourceUtility::NewResource(inAMachine);
  EXPECT_EQ(inventory->Create(kWood, 1)[0]->Uid(), inAMachine.uid() - 1);
}

TEST_F(ResourceServer, UnlocksArePushedOnce) {
  pb::net_unlock_res_change unlock;
  // Wood is unlocked since the login and the beetle is named twice, so the list grows by one entry
  // only, at index 1.
  for (const Tid tid : {kBeetle, kWood, kBeetle}) unlock.add_resources(tid);
  server.Push(Port::UnlockResChange.id, unlock);
  Drain();
  Settle();
  EXPECT_EQ(inventory->GetUnlockResourceList()->Count(), 2);
  EXPECT_EQ(inventory->GetUnlockResourceList()->GetItem(1)->Value(), kBeetle);
}

// Only the container whose capacity shrank gives up stacks, even beside one that the server has filled beyond its own;
// of the other kinds only a cabin does.
TEST_F(ResourceServer, AContainerThatShrinksLosesItsLastStacks) {
  SetEntry(push.add_capacity(), kWarehouse, 1);
  SendPush();
  // These come after the capacity has dropped to 1, so the warehouse holds two stacks where one
  // fits.
  Entry(pb::add, kWarehouse, 20, kWood, 2);
  Entry(pb::add, kWarehouse, 21, kWood, 1);
  SendPush();
  ASSERT_EQ(StacksText(kWarehouse), "5x2 5x1");
  SetEntry(push.add_capacity(), kBackpack, 1);
  SendPush();
  EXPECT_EQ(StacksText(kBackpack) + "|" + StacksText(kWarehouse), "5x10|5x2 5x1");
  for (const Tid hold : {kCabin, kCrate}) SetEntry(push.add_capacity(), hold, 1);
  SendPush();
  // Stacks are dropped from the end of the sorted order, so the cabin keeps its 2 and loses its 1,
  // while the crate keeps both.
  EXPECT_EQ(StacksText(kCabin) + "|" + StacksText(kCrate), "4x2|4x2 4x1");
}

}  // namespace
}  // namespace rules

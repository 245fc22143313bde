/*
 * Checks the values shown by providers that are bound to resource containers: entries in use,
 * whether stacks can merge, the list of storages, their names, and resource counts. Most providers
 * are made with AddBound on an input from Given, which a test may change in place or replace
 * through Give; both must reach the provider. Containers are altered by committed changes or by
 * raised events, followed by Step before a value is read. The storage tests set up tables, tasks
 * and saved data ahead of LogIn, which works from them. Several checks compare object identity,
 * because updates are expected to reuse value objects and list elements.
 */
#include "orvanta/localization/localization_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/resource/resource_count_for_player.h"
#include "project/common.h"
#include "project/singletons/storage.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/tasks.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// Wood and Stone are kept in the backpack (container 1), in stacks of 10.
class ContainerProviders : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table ResourceTable  db_type=2
        Wood = 11
        Stone = 12
    )");
    Step(3);
  }
  // Commits the change, settles it and steps, so that the providers have caught up when the caller
  // reads them.
  void Change(const std::function<void()>& change) {
    CommitOnWorker(change);
    Settle();
    Step(2);
  }
};

TEST_F(ContainerProviders, TheUsageCountsEntriesAndMergingNeedsTwoShortStacksOfOneKind) {
  // 15 wood in stacks of 10 makes entries of 10 and 5: two in use, just one of them short.
  LogIn({{"Wood", 15}});
  const auto usageTid = Given(Int64::New(1));
  const auto usage = AddBound("DPResContainerCapacityUsage", {{"dpResContainerTid", usageTid}});
  const auto merge = AddBound("DRResourceContainerCanMerge", {{"dataProvider", Given(Int64::New(1))}});
  EXPECT_EQ(Shown<Int64>(usage), 2);
  EXPECT_FALSE(Shown<Boolean>(merge)) << "one stack is full";

  const Ref<ResourceContainer> backpack = Inventory().GetResourceContainer(1);
  // 7 and 5 are both below 10. Together they make 12 and would not fit one stack, yet they count
  // as mergeable: two short stacks of one kind are enough.
  Change([&] { backpack->Resources()->GetItem(0)->SetCount(7); });
  EXPECT_TRUE(Shown<Boolean>(merge));
  Change([&] { backpack->Resources()->GetItem(0)->SetCount(10); });
  EXPECT_FALSE(Shown<Boolean>(merge));
  // The entries become 5 and 10, so the full stack is now the later one; where the single short
  // stack stands makes no difference.
  Change([&] {
    backpack->Resources()->GetItem(0)->SetCount(5);
    backpack->Resources()->GetItem(1)->SetCount(10);
  });
  EXPECT_FALSE(Shown<Boolean>(merge)) << "a short stack before a full one";
  // The third entry gives wood 5, wood 10 and stone 1. Two are short, but a pair has to share its
  // kind.
  Change([&] { backpack->Resources()->AddItem(Resource::New(50, Id("Stone"), 1)); });
  EXPECT_EQ(Shown<Int64>(usage), 3);
  EXPECT_FALSE(Shown<Boolean>(merge)) << "two short stacks of different kinds";

  int usages = 0, merges = 0;
  // OnSetEvent is raised for Int64 objects in general, so the handler counts only writes to this
  // provider's own value. The Boolean handler below does the same for the merge result.
  const Subscription counts = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { usages += Same(target, usage->Value()); });
  const Subscription tests = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { merges += Same(target, merge->Value()); });
  // The stone lands at index 3 and is deleted from there, so the entries go 3, 4, 3 within one
  // commit. The number ends where it began, and still two writes are expected.
  Change([&] {
    backpack->Resources()->AddItem(Resource::New(51, Id("Stone"), 1));
    backpack->Resources()->DelItem(3);
  });
  EXPECT_EQ(Shown<Int64>(usage), 3);
  EXPECT_EQ(usages, 2) << "each entry added or taken away writes the count, also of the same number";
  EXPECT_EQ(merges, 2) << "and tests again";
  // Wood at 5 and 6 forms a pair at indexes 0 and 1. The stone at index 2 lies behind that pair,
  // and its change must still cause a test: 2 + 1 + 1 = 4.
  Change([&] { backpack->Resources()->GetItem(1)->SetCount(6); });
  EXPECT_TRUE(Shown<Boolean>(merge));
  Change([&] { backpack->Resources()->GetItem(2)->SetCount(2); });
  EXPECT_EQ(merges, 4) << "every count is watched, also those after the pair found";
  Change([&] { backpack->Resources()->GetItem(1)->SetCount(10); });

  // The tid's provider starts afresh: the count follows, in the same value, and a container found before that is gone
  // now shows as gone.
  const Ptr<Object> counted = usage->Value();
  // There is no container 77, so the usage falls from 3 to -1, not to 0. The Int64 object itself
  // must remain, so that whoever holds it sees the new number.
  usageTid->Give(Int64::New(77));
  Step();
  EXPECT_EQ(Shown<Int64>(usage), -1);
  EXPECT_EQ(usage->Value().Get(), counted.Get());
  // Another tid without a container leads to no entries either, and leaves the value as it is, unassigned.
  int assigned = 0;
  // Going from one missing container to another must not write at all: the -1 stays, and no set
  // event is raised for the value object kept in counted.
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, counted); });
  usageTid->Give(Int64::New(78));
  Step();
  EXPECT_EQ(Shown<Int64>(usage), -1);
  EXPECT_EQ(assigned, 0);

  // A provider that begins with a missing container shows 0, as it has no earlier one to lose; -1
  // is for a container that was found before. The merge test has no value at all in this case.
  EXPECT_EQ(Shown<Int64>(AddBound("DPResContainerCapacityUsage", {{"dpResContainerTid", Given(Int64::New(77))}})), 0);
  EXPECT_FALSE(AddBound("DRResourceContainerCanMerge", {{"dataProvider", Given(Int64::New(77))}})->Value());
}

TEST_F(SingletonTest, StoragesAreListedAndNamedByTheirAliases) {
  StartSingletons(std::string(kInventoryContent) + R"(
table PlayerCustomContentStringListConfigTable
  100001001  string_list=["🐟", "🌽"]
table PlayerCustomContentInt64ConfigTable
  100001001  int_value=2
table TaskTable
  1500000003
)");
  // The task held as over is what unlocks the warehouse, tid 2, and it has to be in place before
  // LogIn. The next test holds the same task at kStart and finds the warehouse missing from the
  // list.
  Held(TaskCode::FACILITY_UNLOCK_TASK_FOR_WAREHOUSE, kOver);
  LogIn();
  Step();
  // 0 matches no storage, so nothing is left out until the value is set to 2.
  const Ref<Int64> excluded = Int64::New(0);
  const auto list = AddBound("DPDisplayResContainerList");
  const auto given = Given(excluded);
  const auto others = AddBound("DPDisplayResContainerList", {{"dpExcludedContainerTid", given}});
  auto numbers = [](Ptr<DataProvider> provider) {
    std::vector<int64_t> tids;
    for (const Ref<Object>& each : *Cast<ICollectionList>(provider->Value()))
      tids.push_back(Cast<Int64>(each)->Value());
    return tids;
  };
  EXPECT_EQ(numbers(list), std::vector<int64_t>{2});
  excluded->SetValue(2);
  Step();
  EXPECT_TRUE(numbers(others).empty());
  const Ptr<Object> shown = others->Value();
  const Ref<Int64> none = Int64::New(0);
  // Give replaces the input object, whereas SetValue changes the number inside it. The later write
  // to none reaches the list only if the provider has moved on to the new object.
  given->Give(none);
  Step();
  EXPECT_EQ(numbers(others), std::vector<int64_t>{2}) << "the excluded provider started afresh";
  EXPECT_EQ(others->Value().Get(), shown.Get()) << "and the list is brought up to date, not rebuilt";
  none->SetValue(2);
  Step();
  EXPECT_TRUE(numbers(others).empty()) << "its new value is followed";

  LocalizationManager::Instance()->AddRawString(0, "a room");
  // The alias provider shows what SetAlias stored, while the name prefers the alias and falls back
  // on the table: "a room", then "🐟", then "a room" again after the second SetAlias.
  const auto alias = AddBound("DPResContainerAlias", {{"dpResContainerTid", Given(Int64::New(2))}});
  const auto name = AddBound("DPResContainerName", {{"dpResContainerTid", Given(Int64::New(2))}});
  EXPECT_EQ(Shown<String>(alias), "");
  EXPECT_EQ(Shown<String>(name), "a room") << "the table's name";
  ASSERT_TRUE(Storage::SetAlias(2, "🐟"));
  Step();
  EXPECT_EQ(Shown<String>(alias), "🐟");
  EXPECT_EQ(Shown<String>(name), "🐟");
  ASSERT_TRUE(Storage::SetAlias(2, ""));
  Step();
  EXPECT_EQ(Shown<String>(name), "a room");
}

// Two repaired ship holds are unlocked; the warehouse is not.
TEST_F(SingletonTest, TheExcludedStorageLeavesTheListAsTheElementThatHeldIt) {
  StartSingletons(R"(
entity Ship = 7809
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  2
  20
  30
table ShipModuleStorageTable
  801
table TaskTable
  1500000003
)");
  using Prop = logic::DynamicPropertyCode;
  // Both ships are saved with tid 801, the row of ShipModuleStorageTable, and a damage state of
  // false. Uid 3 brings container 20 and uid 4 container 30, which makes both available after
  // login.
  for (const auto& [uid, container] : {std::pair<Uid, Tid>{3, 20}, std::pair<Uid, Tid>{4, 30}}) {
    (*saved.logic.mutable_entity_map())[uid] = EntityMessage(uid, EntityCodeCode::SHIP,
                                                             {{Prop::F_SHIP_TID, Int64::New(801)},
                                                              {Prop::F_SHIP_RESOURCE_CONTAINER, Int64::New(container)},
                                                              {Prop::SHIP_DAMAGE_STATE, Boolean::New(false)}});
  }
  Held(TaskCode::FACILITY_UNLOCK_TASK_FOR_WAREHOUSE, kStart);
  LogIn();
  Step();
  ASSERT_EQ(Storage::UnlockedStorageList(), (std::vector<Tid>{20, 30}));
  const Ref<Int64> excluded = Int64::New(99);
  const auto list = AddBound("DPDisplayResContainerList", {{"dpExcludedContainerTid", Given(excluded)}});
  const Ref<List<Int64>> tids = Cast<List<Int64>>(list->Value());
  ASSERT_EQ(tids->Count(), 2) << "a tid that is not unlocked leaves nothing out";
  // The element showing 30 is kept for identity checks: its number may be rewritten later, but the
  // object must stay the same.
  const Ref<Int64> kept = tids->GetItem(1);
  std::vector<int> deleted;
  tids->OnGenericItemDeletedRealTime.Add([&](Ptr<Object>, const int& index, const auto&) { deleted.push_back(index); });

  // The tid excluded before was never listed, so nothing takes its place.
  excluded->SetValue(20);
  Step();
  ASSERT_EQ(tids->Count(), 1);
  EXPECT_EQ(tids->GetItem(0)->Value(), 30);
  EXPECT_EQ(tids->GetItem(0).Get(), kept.Get()) << "the element of 30 stays";
  EXPECT_EQ(deleted, std::vector<int>{0}) << "the element of 20 goes";

  // A storage excluded before comes back, and the list stays ascending.
  excluded->SetValue(30);
  Step();
  ASSERT_EQ(tids->Count(), 1);
  EXPECT_EQ(tids->GetItem(0)->Value(), 20);
  EXPECT_EQ(tids->GetItem(0).Get(), kept.Get()) << "it takes over the element of the tid now excluded";

  // A storage unlocked since joins in its place; the excluded one does not.
  Storage::OnStorageUnlocked.Raise(15);
  Storage::OnStorageUnlocked.Raise(30);
  Step();
  EXPECT_EQ(NumbersOf(list), (std::vector<int64_t>{15, 20}));
}

// The warehouse is below the backpack: a count without the storages leaves it, and what it holds, out.
TEST_F(SingletonTest, ThePlayersCountWithoutTheStoragesLeavesTheWarehouseOut) {
  StartSingletons(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  Wood = 10
)");
  for (const auto& [container, count] : {std::pair<Tid, int64_t>{ResourceContainerCode::BACKPACK, 4},
                                         std::pair<Tid, int64_t>{ResourceContainerCode::WAREHOUSE, 6}}) {
    pb::resource_container& held = (*saved.resources.mutable_resource_container_map())[container];
    held.set_capacity(20);
    pb::resource& stack = *held.add_resources();
    // The container's tid doubles as the stack's uid, which gives the two stacks different uids.
    stack.set_uid(container), stack.set_tid(10), stack.set_count(count);
  }
  LogIn();
  Step();
  ASSERT_TRUE(Storage::IsStorage(ResourceContainerCode::WAREHOUSE));
  // Both calls ask for the backpack. With false the warehouse below it is included, 4 + 6 = 10;
  // with true only the backpack's own 4 remain.
  EXPECT_EQ(DPResourceCountForPlayer::GetResCount(ResourceContainerCode::BACKPACK, 10, false), 10);
  EXPECT_EQ(DPResourceCountForPlayer::GetResCount(ResourceContainerCode::BACKPACK, 10, true), 4);
}

// A storage count takes the changes of its own tid in a storage, also one not yet unlocked, and no other change.
TEST_F(SingletonTest, AStorageCountTakesOnlyItsTidsChangesInAStorage) {
  StartSingletons(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  Wood = 10
  Stone = 11
)");
  LogIn();
  Step();
  // No task is held in this test, so the warehouse is a storage by kind without having been
  // unlocked, which is the case the count has to cover.
  ASSERT_TRUE(Storage::IsStorage(ResourceContainerCode::WAREHOUSE));
  const auto count = AddBound("DPResourceCountForStorage", {{"dpResTid", Given(Int64::New(10))}});
  ASSERT_EQ(Shown<Int64>(count), 0);
  using Events = TaskHandleAutoComplete;
  // Nothing is put into a container: the events alone move the count. Only the first has both tid
  // 10 and a storage, so 0 becomes 6; letting in the backpack's wood would give 10, the
  // warehouse's stone 11.
  Events::ResourceCountChangedEvent.Raise(ResourceContainerCode::WAREHOUSE, Resource::New(70, 10, 6), 0, 6);
  Events::ResourceCountChangedEvent.Raise(ResourceContainerCode::BACKPACK, Resource::New(71, 10, 4), 0, 4);
  Events::ResourceCountChangedEvent.Raise(ResourceContainerCode::WAREHOUSE, Resource::New(72, 11, 5), 0, 5);
  Step();
  EXPECT_EQ(Shown<Int64>(count), 6) << "neither the backpack's wood nor the warehouse's stone";
}

}  // namespace
}  // namespace project

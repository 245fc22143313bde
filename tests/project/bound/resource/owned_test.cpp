/*
 * Checks the sorted list of resource tids a player owns, as the provider builds it from held
 * stacks, type and level filters and an extra list. The fixture logs an inventory in, and the
 * tests then alter stacks on the worker, raise the count or unlock event by hand and call Step
 * before reading the list again. The storage tests depend on container 2 starting out locked, so
 * that what it holds stays out of the list until the unlock event is raised.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/singletons/storage.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;

class OwnedTids : public BindingTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  20  type=[901] level=1
  30  type=[902] level=5
  40  type=[901] level=2
  50
  15  type=[901] level=1
)");
    m_Rules = InstallGameResources();
    Start<TransactionManager, ResourceManager, BindingDriver>();
    // Tid 15 has a table row but is not held at login, so it can show up later only through a
    // storage or an extra list.
    OnWorker([&] { LogInInventory({{40, 12}, {20, 4}, {30, 1}, {50, 2}}); });
    Step();
  }
  /// As a pushed change of the stack's count announces it.
  void Change(Tid tid, int64_t by) {
    // The search stops at the first stack of the tid. A stack brought down to 0 stays in its
    // container, which is why a later call can find tid 20 again and raise it from 0 to 2.
    const Ref<Resource> stack = ResourceManager::Instance()->GetResourceContainer(1)->Resources()->GetItem(
        ResourceManager::Instance()->GetResourceContainer(1)->Resources()->GetItemIndexWhere(
            [&](const Ref<Resource>& each) { return each->Tid() == tid; }));
    int64_t old = 0;
    OnWorker([&] {
      old = stack->Count();
      stack->SetCount(old + by);
    });
    // The event carries both counts, so the new one is written to the stack first; a listener that
    // reads the stack then agrees with the event.
    TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(1, stack, old, old + by);
    Step();
  }

  std::shared_ptr<ResourceImplement> m_Rules;
};

TEST_F(OwnedTids, HeldTidsInOrderFollowTheirCountsAndTheExtraList) {
  const auto all = AddBound("Project.Tarnwick.DataProvider.DPResourceTidListForPlayerOwning");
  EXPECT_THAT(NumbersOf(all), ElementsAre(20, 30, 40, 50));
  const auto typed =
      AddBound("Project.Tarnwick.DataProvider.DPResourceTidListForPlayerOwning",
               {{"resourceTypes", std::vector<Any>{int64_t{901}}}, {"dpMaxLevel", Given(Int64::New(1))}});
  EXPECT_THAT(NumbersOf(typed), ElementsAre(20)) << "40 is above the level; 50 has no type";

  // 30 is both held and listed and must appear once; 70 is only listed and takes its place in the
  // sorted order.
  const auto extra = List<Int64>::New(std::vector<int64_t>{70, 30});
  const auto withExtra =
      AddBound("Project.Tarnwick.DataProvider.DPResourceTidListForPlayerOwning", {{"dpAdditionalList", Given(extra)}});
  EXPECT_THAT(NumbersOf(withExtra), ElementsAre(20, 30, 40, 50, 70));

  // 40 is held in two stacks: it leaves only with both.
  Change(40, -10);
  EXPECT_THAT(NumbersOf(all), ElementsAre(20, 30, 40, 50));
  Change(20, -4);
  EXPECT_THAT(NumbersOf(all), ElementsAre(30, 40, 50));
  EXPECT_THAT(NumbersOf(typed), testing::IsEmpty());
  Change(20, 2);
  EXPECT_THAT(NumbersOf(all), ElementsAre(20, 30, 40, 50));

  extra->AddItem(Int64::New(60));
  // Index 0 is 70, so the extra list is now 30 and 60.
  extra->DelItem(0);
  Step();
  EXPECT_THAT(NumbersOf(withExtra), ElementsAre(20, 30, 40, 50, 60));
  // This was the only 30 held; the extra list alone keeps it shown.
  Change(30, -1);
  EXPECT_THAT(NumbersOf(withExtra), ElementsAre(20, 30, 40, 50, 60)) << "still listed";
}

// What a storage holds counts once it is unlocked, and only what the filters admit.
TEST_F(OwnedTids, AStorageUnlockedAddsWhatItHolds) {
  const auto all = AddBound("Project.Tarnwick.DataProvider.DPResourceTidListForPlayerOwning");
  const auto typed = AddBound("Project.Tarnwick.DataProvider.DPResourceTidListForPlayerOwning",
                              {{"resourceTypes", std::vector<Any>{int64_t{902}}}});
  // Uid 90, tid 15, count 3, placed in container 2.
  OnWorker(
      [&] { ResourceManager::Instance()->GetResourceContainer(2)->Resources()->AddItem(Resource::New(90, 15, 3)); });
  Step();
  ASSERT_THAT(NumbersOf(all), ElementsAre(20, 30, 40, 50)) << "a storage not yet unlocked";
  Storage::OnStorageUnlocked.Raise(2);
  Step();
  EXPECT_THAT(NumbersOf(all), ElementsAre(15, 20, 30, 40, 50));
  EXPECT_THAT(NumbersOf(typed), ElementsAre(30)) << "not of its type";
}

// The extra list swapped for another, or taken away, re-lists from what is held; a count change in a storage not yet
// unlocked lists nothing.
TEST_F(OwnedTids, AnExtraListReplacedOrGoneAndALockedStorageChange) {
  const auto extra = Given(List<Int64>::New(std::vector<int64_t>{70}));
  const auto listed =
      AddBound("Project.Tarnwick.DataProvider.DPResourceTidListForPlayerOwning", {{"dpAdditionalList", extra}});
  ASSERT_THAT(NumbersOf(listed), ElementsAre(20, 30, 40, 50, 70));
  // 15 is listed here although none is held, so it must go again once the list is taken away.
  extra->Give(List<Int64>::New(std::vector<int64_t>{80, 15}));
  Step();
  EXPECT_THAT(NumbersOf(listed), ElementsAre(15, 20, 30, 40, 50, 80));
  extra->Give(nullptr);
  Step();
  EXPECT_THAT(NumbersOf(listed), ElementsAre(20, 30, 40, 50));

  const Ref<Resource> stored = Resource::New(91, 15, 3);
  OnWorker([&] { ResourceManager::Instance()->GetResourceContainer(2)->Resources()->AddItem(stored); });
  // The event reports a rise from 0 to 3, which would add 15 if it came from a container that
  // counts.
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(2, stored, 0, 3);
  Step();
  EXPECT_THAT(NumbersOf(listed), ElementsAre(20, 30, 40, 50)) << "storage 2 is still locked";
}

}  // namespace
}  // namespace project

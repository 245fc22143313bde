/*
 * Checks the decorators that tell whether the player holds enough of what is wanted, as a yes or
 * no or as a list of the tids that fall short. Requirements come as one resource or as a list, and
 * are measured against the player's containers or against a chosen set. The fixture logs in 5
 * wood; Gain adds a stack on the worker and then raises the add event, after which the answers are
 * read again.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/bound/resource/resource_count_for_player.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

constexpr Tid kWoodTid = 10, kStone = 20;

class ResourceEnough : public BindingTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  10
  20)");
    m_Rules = InstallGameResources();
    Start<TransactionManager, ResourceManager, BindingDriver>();
    OnWorker([&] { LogInInventory({{kWoodTid, 5}}); });
  }

  /// A new stack in a container, as the inventory announces it.
  void Gain(Tid containerTid, Tid tid, int64_t count) {
    Ref<Resource> stack;
    OnWorker([&] {
      // Uids start at 101, which keeps them apart from those given at login.
      stack = Resource::New(++m_Uid, tid, count);
      ResourceManager::Instance()->GetResourceContainer(containerTid)->Resources()->AddItem(stack);
    });
    // The stack has to be in its container before the event is raised, because listeners count
    // what is held when they hear it.
    Step();
    TaskHandleAutoComplete::ResourceAddEvent.Raise(containerTid, stack);
    Step();
  }

  static Ptr<DataProvider> Node(std::string_view type, Any requirement, bool onlyMain = false) {
    // Single resources and lists go into the same dataProvider field; the decorator tells them
    // apart by the value's kind.
    return AddBound("Tarnwick.DataDecorator." + std::string(type),
                    {{"dataProvider", requirement}, {"onlyMainContainer", onlyMain}});
  }
  static Ref<List<Resource>> Wanted(std::initializer_list<std::pair<Tid, int64_t>> counts) {
    Ref<List<Resource>> list = List<Resource>::New();
    for (const auto& [tid, count] : counts) list->AddItem(Resource::New(0, tid, count));
    return list;
  }

  std::shared_ptr<ResourceImplement> m_Rules;
  int64_t m_Uid = 100;
};

TEST_F(ResourceEnough, ANewStackInAChildContainerCounts) {
  Ptr<DataProvider> enough = Node("DDAssertResourceEnoughForPlayer", Given(Resource::New(0, kWoodTid, 8)));
  Ptr<DataProvider> mainOnly = Node("DDAssertResourceEnoughForPlayer", Given(Resource::New(0, kWoodTid, 8)), true);
  // With 5 wood held, the entry for 5 is met, while stone and the entry for 9 wood are missing,
  // hence 2.
  Ptr<DataProvider> missing =
      Node("DDAssertResourceEnoughTidList", Given(Wanted({{kWoodTid, 5}, {kStone, 1}, {kWoodTid, 9}})));
  EXPECT_FALSE(Shown<Boolean>(enough));
  EXPECT_EQ(Cast<List<Int64>>(missing->Value())->Count(), 2);
  EXPECT_EQ(DPResourceCountForPlayer::GetBackpackResourceCount(false, kWoodTid), 5);

  // 5 + 4 = 9 wood. That meets the entry for 9 even though the two wood entries together ask for
  // 14, because each entry is measured alone against the full count.
  Gain(2, kWoodTid, 4);
  EXPECT_EQ(DPResourceCountForPlayer::GetBackpackResourceCount(false, kWoodTid), 9);
  EXPECT_TRUE(Shown<Boolean>(enough));
  EXPECT_EQ(Cast<List<Int64>>(missing->Value())->Count(), 1);
  EXPECT_EQ(Cast<Int64>(Cast<List<Int64>>(missing->Value())->GetItem(0))->Value(), kStone);
  EXPECT_TRUE(Shown<Boolean>(mainOnly));  // no storage is unlocked, so the warehouse counts
}

TEST_F(ResourceEnough, AListFollowsTheTidsItGainsAndChangesHeardOnTheWorker) {
  const Ref<List<Resource>> wanted = Wanted({{kStone, 1}});
  Ptr<DataProvider> enough = Node("DDAssertResourceEnoughForPlayer", Given(wanted));
  Ptr<DataProvider> other = Node("DDAssertResourceEnoughForPlayer", Given(Resource::New(0, kStone, 2)));
  EXPECT_FALSE(Shown<Boolean>(enough));
  // One stone meets the list but not the other decorator, which wants 2.
  Gain(2, kStone, 1);
  EXPECT_TRUE(Shown<Boolean>(enough));
  EXPECT_FALSE(Shown<Boolean>(other));

  // The list now also needs 9 wood against 5 held. The decorator has to begin following wood as
  // well, or the later gain of 4 would go unheard.
  wanted->AddItem(Resource::New(0, kWoodTid, 9));
  Step();
  EXPECT_FALSE(Shown<Boolean>(enough));
  // The inventory announces it on its own thread; the decorators hear it on the main thread.
  OnWorker([&] {
    const Ref<Resource> stack = Resource::New(++m_Uid, kWoodTid, 4);
    ResourceManager::Instance()->GetResourceContainer(2)->Resources()->AddItem(stack);
    TaskHandleAutoComplete::ResourceAddEvent.Raise(2, stack);
  });
  Step();
  EXPECT_TRUE(Shown<Boolean>(enough));

  // The destroyed decorator was following stone, and the next gain raises an event for stone; the
  // one that remains must still answer correctly.
  DestroyNow(other->Owner());
  Gain(2, kStone, 1);
  EXPECT_TRUE(Shown<Boolean>(enough));
}

TEST_F(ResourceEnough, CustomContainersCountEachRequirementAlone) {
  Gain(2, kWoodTid, 3);
  const auto custom = [&](std::vector<int64_t> containers, Any requirement) {
    return Shown<Boolean>(AddBound("Tarnwick.DataDecorator.DDAssertResourceEnoughForCustomContainer",
                                   {{"dataProvider", requirement}, {"resourceContainers", containers}}));
  };
  // Container 1 holds 5 and container 2 holds 3, which is exactly the 8 wanted. Container 2 alone
  // falls short of 4.
  EXPECT_TRUE(custom({1, 2}, Given(Resource::New(0, kWoodTid, 8))));
  EXPECT_FALSE(custom({2}, Given(Resource::New(0, kWoodTid, 4))));
  // With no containers a requirement is not met, even when it wants 0, yet an empty list of
  // requirements is met because nothing in it can fail.
  EXPECT_FALSE(custom({}, Given(Resource::New(0, kWoodTid, 0))));
  EXPECT_TRUE(custom({}, Given(Wanted({}))));
  // Each 6 is compared with the full 8, so the pair passes although it adds up to 12.
  EXPECT_TRUE(custom({1, 2}, Given(Wanted({{kWoodTid, 6}, {kWoodTid, 6}}))));
}

// A custom count is told again when a stack of one of its containers changes, when a wanted count changes, and when
// a requirement leaves its list.
TEST_F(ResourceEnough, CustomContainersHearTheirStacksTheWantedCountsAndTheListsChanges) {
  Gain(2, kWoodTid, 3);
  const auto custom = [&](Any requirement) {
    return AddBound("Tarnwick.DataDecorator.DDAssertResourceEnoughForCustomContainer",
                    {{"dataProvider", requirement}, {"resourceContainers", std::vector<int64_t>{2}}});
  };
  // Container 2 holds 3 wood: one short of the 4 wanted here, and enough for the list's 1 wood but
  // not its stone.
  const Ref<Resource> wanted = Resource::New(0, kWoodTid, 4);
  const Ptr<DataProvider> single = custom(Given(wanted));
  const Ref<List<Resource>> list = Wanted({{kWoodTid, 1}, {kStone, 1}});
  const Ptr<DataProvider> several = custom(Given(list));
  ASSERT_FALSE(Shown<Boolean>(single));
  ASSERT_FALSE(Shown<Boolean>(several));

  Ref<Resource> stack;
  OnWorker([&] {
    // Index 0 is the stack that Gain added above.
    stack = Cast<Resource>(ResourceManager::Instance()->GetResourceContainer(2)->Resources()->GetItem(0));
    stack->SetCount(4);
  });
  Step();
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(2, stack, 3, 4);
  Step();
  EXPECT_TRUE(Shown<Boolean>(single)) << "its container's stack grew";

  // Only the requirement changes and no inventory event is raised, so the decorator must listen to
  // the wanted resource itself. 4 held against 5 wanted is no longer enough.
  OnWorker([&] { wanted->SetCount(5); });
  Step();
  EXPECT_FALSE(Shown<Boolean>(single)) << "it wants more";

  // Index 1 is the stone. What remains is 1 wood, met by the 4 held.
  OnWorker([&] { list->DelItem(1); });
  Step();
  EXPECT_TRUE(Shown<Boolean>(several)) << "the stone is no longer wanted";
}

// A plain number is neither a resource nor a list of them. The yes-or-no decorator gives false and
// the tid list is empty but present, so an empty list alone does not mean that a requirement was
// met.
TEST_F(ResourceEnough, RequirementsOfNeitherKindAreNeverMet) {
  Ptr<DataProvider> enough = Node("DDAssertResourceEnoughForPlayer", Given(Int64::New(3)));
  Ptr<DataProvider> count = Node("DDAssertResourceEnoughTidList", Given(Int64::New(3)));
  EXPECT_FALSE(Shown<Boolean>(enough));
  EXPECT_EQ(Cast<List<Int64>>(count->Value())->Count(), 0);
  Gain(2, kWoodTid, 4);
  EXPECT_FALSE(Shown<Boolean>(enough)) << "heard, and still not met";
  EXPECT_EQ(Cast<List<Int64>>(count->Value())->Count(), 0);
}

TEST_F(ResourceEnough, HoldingExactlyWhatIsWantedIsEnough) {
  // The player holds 5 wood.
  const struct {
    int64_t wanted;
    bool enough;
  } cases[] = {{4, true}, {5, true}, {6, false}};
  // Wanting 5 is the boundary: held must be at least wanted, not more. The single form, the list
  // form and the missing-tid list have to agree on each row.
  for (const auto& [wanted, enough] : cases) {
    SCOPED_TRACE(Format("wanting {0}", wanted));
    EXPECT_EQ(Shown<Boolean>(Node("DDAssertResourceEnoughForPlayer", Given(Resource::New(0, kWoodTid, wanted)))),
              enough);
    EXPECT_EQ(Shown<Boolean>(Node("DDAssertResourceEnoughForPlayer", Given(Wanted({{kWoodTid, wanted}})))), enough);
    EXPECT_EQ(
        Cast<List<Int64>>(Node("DDAssertResourceEnoughTidList", Given(Wanted({{kWoodTid, wanted}})))->Value())->Count(),
        enough ? 0 : 1);
  }
}

}  // namespace
}  // namespace project

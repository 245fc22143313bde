/*
 * Checks the red dots of the bag and of the capsule and decoration packs against a real inventory.
 * Holdings are logged in or changed on the worker and then settled, after which the nodes are
 * looked up and their state and children read. A dot's state rises from slot to container to main
 * entry, unless a table row stops it on the way. Bag kinds are marked as seen by tid and
 * remembered in Preferences, while capsules and decorations are marked by uid.
 */
#include "project/bound/red_dot/bag.h"
#include "engine/device/preferences.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/table/container.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

using State = IRedDot::State;

constexpr Tid kCarrot = 10, kCompass = 11, kPlan = 12, kPumpkin = 13;

// The compass counts on its slot only: its layer stops at the tab.
const std::string kBagContent = std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  10  type=[4]
  11  type=[ResourceTypeCode.COMPASS]
  12  type=[ResourceTypeCode.BUILDING_FORMULA]
  13  type=[4]
table RedDotTable
  RedDotCode.BAG_RES_COMPASS  stop_penetrate_layer=RedDotCode.BAG_TAB
)";

class BagDots : public RuntimeTest {
 protected:
  // The content must be installed before the managers start, since they work from its tables.
  BagDots() {
    InstallGameContent(kBagContent);
    Start<TransactionManager, ResourceManager, RedDotDataManager>();
  }

  void LogIn(const CountMap& holdings) {
    OnWorker([&] { LogInInventory(holdings); });
    Settle();
  }
  void Gain(Tid tid, int64_t count) {
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(OnWorker([&] { return Inventory().Change(0, {.addList = Inventory().Create(tid, count)}); }));
    Settle();
  }
  static ResourceManager& Inventory() { return *ResourceManager::Instance(); }
  static Ptr<RedDotResContainerInBag> Backpack() {
    return RedDotResContainerInBag::Get(ResourceContainerCode::BACKPACK);
  }

  // As a member initialiser this runs before the constructor's body, so the resource rules are in
  // place when the managers start. The pointer keeps them for the life of the fixture.
  const std::shared_ptr<ResourceImplement> rules = InstallGameResources();
};

TEST_F(BagDots, TheBagShowsKindsNeverSeenAndClearsThemByKind) {
  // 25 carrots fill stacks of 10, 10 and 5, so the backpack has 3 + 1 = 4 nodes.
  LogIn({{kCarrot, 25}, {kCompass, 1}});  // three stacks of carrots (10 to a stack), uids 1 to 3, and the compass, 4
  const Ptr<RedDotMainEntryForBag> entry = RedDotMainEntryForBag::Get();
  EXPECT_EQ(Backpack()->ChdNodes().size(), 4u);
  EXPECT_EQ(entry->RedDotState(), State::Weak);
  EXPECT_EQ(RedDotResInBag::Get(4)->RedDotState(), State::Strong);

  RedDotBagResIsNew::MarkResourceAcquired(kCarrot);
  EXPECT_EQ(RedDotResInBag::Get(1)->RedDotState(), State::None);
  EXPECT_EQ(RedDotResInBag::Get(3)->RedDotState(), State::None) << "one mark clears every stack of the kind";
  // The compass kind is still unseen, which keeps the entry Weak although its Strong slot dot is
  // stopped at the tab.
  EXPECT_EQ(entry->RedDotState(), State::Weak);

  // The compass slot stays Strong, and the stop keeps it out of the tab and the entry.
  RedDotBagResIsNew::MarkResourceAcquired(std::vector<int64_t>{kCompass});
  EXPECT_EQ(RedDotResInBag::Get(4)->RedDotState(), State::Strong);
  EXPECT_EQ(Backpack()->RedDotState(), State::None);
  EXPECT_EQ(entry->RedDotState(), State::None);
  // The marks are kept by kind, in the order in which they were made.
  EXPECT_EQ(Preferences::GetString("RedDotBagResIsNew"), "[10,11]");

  // A kind that arrives later joins at once; one already seen does not bring the dot back.
  Gain(kCarrot, 10);
  // 35 carrots need four stacks of 10, which with the compass makes five nodes. The added stack
  // shows no dot, because its kind is already recorded.
  EXPECT_EQ(Backpack()->ChdNodes().size(), 5u);
  EXPECT_EQ(entry->RedDotState(), State::None);
  Gain(kPumpkin, 1);
  EXPECT_EQ(entry->RedDotState(), State::Weak);
}

// A stack used up leaves the tab, and its dot with it.
TEST_F(BagDots, AStackUsedUpTakesItsDotOutOfTheTab) {
  LogIn({{kCarrot, 5}, {kPumpkin, 1}});
  RedDotBagResIsNew::MarkResourceAcquired(kCarrot);
  ASSERT_EQ(Backpack()->ChdNodes().size(), 2u);
  ASSERT_EQ(Backpack()->RedDotState(), State::Weak) << "the pumpkin is new";
  // Removal is by kind here, and the node must leave the tab too: a dead child that still counted
  // would hold the tab at Weak.
  ASSERT_TRUE(OnWorker([&] { return Inventory().Change(0, {.delTidList = {kPumpkin}}); }));
  Settle();
  EXPECT_EQ(Backpack()->ChdNodes().size(), 1u);
  EXPECT_EQ(Backpack()->RedDotState(), State::None);
}

TEST_F(BagDots, FormulaSlotsAreStrongAndNodesOfNothingDoNotExist) {
  LogIn({{kPlan, 1}});
  EXPECT_EQ(RedDotResInBag::Get(1)->RedDotState(), State::Strong);
  EXPECT_EQ(Backpack()->RedDotState(), State::Strong);
  // Asking for a node with no stack, no resource row or no container behind it gives null, so a
  // caller has to check the result.
  EXPECT_FALSE(RedDotResInBag::Get(99));
  EXPECT_FALSE(RedDotBagResIsNew::Get(999));
  EXPECT_FALSE(RedDotResContainerInBag::Get(ResourceContainerCode::IMPORTANT_PACK));
  EXPECT_EQ(RedDotBuildingResource::Get(1)->ChdNodes().size(), 0u) << "no capsule or decoration pack holds it";
  EXPECT_EQ(RedDotMainEntryForBag::Get()->ChdNodes().size(), 2u) << "the backpack and the capsule-or-decoration tab";
}

TEST_F(BagDots, TheContainerMarkRendererRecordsEveryKindOfItsContainer) {
  LogIn({{kCarrot, 1}, {kPumpkin, 1}});
  const auto mark = AddBound<DataRenderer>("DRMarkResourcesInContainerAcquired",
                                           {{"containerTid", int64_t{ResourceContainerCode::BACKPACK}}});
  const auto missing = AddBound<DataRenderer>("DRMarkResourcesInContainerAcquired", {{"containerTid", int64_t{77}}});
  const auto withoutValue = AddBound<DataRenderer>("DRMarkResourceAcquired");
  Step();
  // A container that does not exist and a renderer without a value must do nothing, not even
  // create the preference key.
  missing->Do();
  withoutValue->Do();
  EXPECT_FALSE(Preferences::Has("RedDotBagResIsNew"));
  EXPECT_EQ(RedDotMainEntryForBag::Get()->RedDotState(), State::Weak);
  mark->Do();
  // The expected text is built from the container's own order, so the test does not assume one.
  // Each kind fills a single stack here, so listing a tid for each stack repeats none.
  std::string inOrder;  // of the container
  for (const Ref<Resource>& stack : Inventory().GetResourceContainer(ResourceContainerCode::BACKPACK)->Resources()) {
    inOrder += (inOrder.empty() ? "[" : ",") + std::to_string(stack->Tid());
  }
  EXPECT_EQ(Preferences::GetString("RedDotBagResIsNew"), inOrder + "]");
  EXPECT_EQ(RedDotMainEntryForBag::Get()->RedDotState(), State::None);
}

constexpr Tid kPackCapsule = 20, kPackRug = 21, kPackShell = 22;

/// A capsule pack and a decoration pack beside the bag; the shell lies in the capsule pack but is no capsule.
class PackDots : public RuntimeTest {
 protected:
  // Rows of db_type 13 go to container 6 and those of db_type 7 to container 7. Row 22 takes the
  // default 13, which puts the shell among the capsules without the capsule type.
  PackDots() {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  6  base_capacity=5
  7  base_capacity=5
table ResourceDBTypeTable
  13  container=6 repeat_num=1
  7  container=7 repeat_num=1
table ResourceTable  db_type=13
  20  type=[ResourceTypeCode.CAPSULE]
  21  db_type=7 type=[ResourceTypeCode.DECORATION]
  22  type=[4]
)");
    Start<TransactionManager, ResourceManager, RedDotDataManager>();
  }
  void Change(ResourceChangeSet change) {
    ASSERT_TRUE(OnWorker([&] { return ResourceManager::Instance()->Change(0, change); }));
    Settle();
  }

  const std::shared_ptr<ResourceImplement> rules = InstallGameResources();
};

// Each pack's dot follows its capsules or decorations as they come and go, and goes once each is seen; a stack of
// another type in the pack has none.
TEST_F(PackDots, APacksDotFollowsItsNewCapsulesOrDecorations) {
  OnWorker([&] { LogInInventory({{kPackCapsule, 1}, {kPackRug, 1}, {kPackShell, 1}}); });  // uids 1, 2, 3
  Settle();
  const Ptr<RedDotAnyCapsuleNew> capsules = RedDotAnyCapsuleNew::Get();
  const Ptr<RedDotAnyDecorationNew> decorations = RedDotAnyDecorationNew::Get();
  const Ptr<RedDotAnyCapsuleOrDecorationNew> tab = RedDotAnyCapsuleOrDecorationNew::Get();
  EXPECT_EQ(capsules->ChdNodes().size(), 1u);
  EXPECT_EQ(decorations->ChdNodes().size(), 1u);
  EXPECT_EQ(capsules->RedDotState(), State::Weak);

  ResourceManager& inventory = *ResourceManager::Instance();
  Change({.addList = inventory.Create(kPackShell, 1)});
  EXPECT_EQ(capsules->ChdNodes().size(), 1u) << "no capsule";
  Change({.addList = inventory.Create(kPackCapsule, 1)});
  ASSERT_EQ(capsules->ChdNodes().size(), 2u);
  // The mark is for uid 1 alone. The other capsule has the same tid but stays new, unlike in the
  // bag, where a mark covers the whole kind.
  RedDotCapsuleIsNew::MarkCapsuleUidOld(1);
  EXPECT_EQ(capsules->RedDotState(), State::Weak) << "the new one";
  // The uid of the added capsule is looked up and not assumed, since the shell added before it
  // also took a place in the pack.
  Uid second = 0;
  for (const Ref<Resource>& stack : inventory.GetResourceContainer(6)->Resources()) {
    if (stack->Tid() == kPackCapsule && stack->Uid() != 1) second = stack->Uid();
  }
  Change({.delUidList = {second}});
  EXPECT_EQ(capsules->ChdNodes().size(), 1u);
  EXPECT_EQ(capsules->RedDotState(), State::None) << "the one left is seen";
  // The shared tab joins both packs, so the rug of uid 2 still lights it after the capsules are
  // quiet.
  EXPECT_EQ(tab->RedDotState(), State::Weak) << "the rug";
  RedDotDecorationIsNew::MarkDecorationUidOld(2);
  EXPECT_EQ(tab->RedDotState(), State::None);
}

}  // namespace
}  // namespace project

/*
 * Checks how an inventory applies a set of additions, subtractions and deletions as one step: it
 * goes through whole or leaves the stacks as they were, unless partial adding is allowed. Fixed
 * cases pin down which stack is filled or drained first, how liquids and currencies differ from
 * stacks, and how packages turn into changes. What left and what found no room is read afterwards
 * from DeleteResources and RemainResourceList. A randomised test then keeps its own totals per Tid
 * and compares them with the inventory after each step.
 */
#include <random>

#include "inventory_fixture.h"
#include "orvanta/resource/resource_utility.h"
#include "support/base/clean_slate.h"

namespace orvanta {
namespace {

using testing::ElementsAre;
using Handle = ResourceManager::PackageHandleType;

/// A test may make a container refuse what is added to it.
ON_EACH_TEST(ContainersTakeAll) { ResourceContainer::AddResourceHandleCallbackMap.Clear(); }

TEST_F(InventoryTest, AddingTopsUpTheLeastFilledStacksFirst) {
  Stock(M::kBag, M::kWood, {9, 4});
  ASSERT_TRUE(Give(M::kWood, 6));
  EXPECT_EQ(StacksText(M::kBag), "101x9 101x10");
  // Of the 14, one fills the stack of 9, ten make a full stack and three start another.
  ASSERT_TRUE(Give(M::kWood, 14));
  EXPECT_EQ(StacksText(M::kBag), "101x10 101x10 101x10 101x3");
}

TEST_F(InventoryTest, WhatFindsNoRoomFailsTheChangeOrRemains) {
  Stock(M::kPouch, M::kWood, {10, 7});
  const ResourceChangeSet change{.addList = inventory->Create(M::kWood, 8)};
  EXPECT_FALSE(inventory->Change(M::kPouch, change));
  EXPECT_EQ(StacksText(M::kPouch), "101x10 101x7");
  // The pouch has room for 3 of the 8. The 5 left over are reported even though the change itself
  // was undone.
  EXPECT_EQ(StacksText(inventory->RemainResourceList()), "101x5");

  EXPECT_TRUE(inventory->Change(M::kPouch, change, /*allowPartialAdd=*/true));
  EXPECT_EQ(StacksText(M::kPouch), "101x10 101x10");
  EXPECT_EQ(StacksText(inventory->RemainResourceList()), "101x5");
}

TEST_F(InventoryTest, ACheckLeavesTheOfferedStacksWhole) {
  Stock(M::kBag, M::kWood, {7});
  const ResourceChangeSet change{.addList = {Resource::New(50, M::kWood, 5), Resource::New(51, M::kWood, 6)}};
  EXPECT_TRUE(inventory->CheckChange(0, change));
  EXPECT_EQ(StacksText(M::kBag), "101x7");
  EXPECT_TRUE(inventory->Change(0, change));
  // 7 + 5 + 6 = 18 proves that the check took nothing from the offered stacks, which the change
  // reuses.
  EXPECT_EQ(StacksText(M::kBag), "101x10 101x8");
}

TEST_F(InventoryTest, BadAdditionsAreLogged) {
  // A stack with Uid 0 is logged and left out, but does not fail the change; an unknown container
  // does.
  EXPECT_TRUE(inventory->Change(0, {.addList = {Resource::New(0, M::kWood, 1)}}));
  EXPECT_FALSE(Give(M::kWood, 1, 77));
  EXPECT_THAT(log.Errors(), ElementsAre("需要增加的资源Uid[0]或者Tid[101]为0！", "添加资源时资源容器77不存在！"));

  ResourceContainer::AddResourceHandleCallbackMap[M::kBag] = [] { return false; };
  EXPECT_FALSE(Give(M::kWood, 1));
  EXPECT_EQ(StacksText(M::kBag), "");
}

TEST_F(InventoryTest, SubtractingTakesTheLeastFilledStackThenTheChildren) {
  Stock(M::kBag, M::kWood, {7, 3});
  Stock(M::kPouch, M::kWood, {2});
  ASSERT_TRUE(Take(M::kWood, 5));
  const ResourceArray taken = inventory->DeleteResources();
  EXPECT_EQ(StacksText(taken), "101x3 101x2");
  // Stack 2 went whole and keeps its Uid. The other 2 were split off the stack of 7, and their Uid
  // is not found in the inventory.
  EXPECT_EQ(taken[0]->Uid(), 2);
  EXPECT_FALSE(inventory->GetResource(taken[1]->Uid()));

  EXPECT_FALSE(Take(M::kWood, 8));
  EXPECT_EQ(StacksText(M::kBag), "101x5");
  EXPECT_TRUE(Take(M::kWood, 6));
  EXPECT_EQ(StacksText(M::kBag) + "|" + StacksText(M::kPouch), "|101x1");
}

TEST_F(InventoryTest, StacksAreSubtractedDeletedAndModifiedByName) {
  Stock(M::kBag, M::kWood, {5, 6});
  Stock(M::kPouch, M::kStone, {2, 3});
  Stock(M::kChest, M::kStone, {4});
  EXPECT_FALSE(inventory->Change(0, {.subUidMap = {{1, 6}}}));
  // An unknown Uid as the sole deletion fails the change, so stack 1 keeps its 5. Further down, 99
  // next to the existing 5 passes.
  EXPECT_FALSE(inventory->Change(0, {.subUidMap = {{1, 5}}, .delUidList = {99}}));
  EXPECT_FALSE(inventory->Change(0, {.delTidList = {M::kAxe}}));
  // Returns false, yet stack 3 is set to 1 while stack 5 keeps its 4, as the deleted list below
  // shows with 102x1 and 102x4.
  EXPECT_FALSE(ResourceUtility::ModifyResource(inventory->GetAllResourceContainers(), 0,
                                               {Resource::New(5, M::kStone, 1), Resource::New(3, M::kStone, 1)}));

  EXPECT_TRUE(inventory->Change(0, {.subUidMap = {{1, 5}, {2, 2}}, .delTidList = {M::kStone}, .delUidList = {99, 5}}));
  EXPECT_EQ(StacksText(inventory->DeleteResources()), "101x5 101x2 102x3 102x1 102x4");
  EXPECT_EQ(StacksText(M::kBag) + StacksText(M::kPouch) + StacksText(M::kChest), "101x4");
  // A negative amount raises the count, and never past the largest one.
  EXPECT_TRUE(inventory->Change(0, {.subUidMap = {{2, std::numeric_limits<int64_t>::min()}}}));
  EXPECT_EQ(StacksText(M::kBag), Format("101x{0}", std::numeric_limits<int64_t>::max()));
}

TEST_F(InventoryTest, LiquidsLiveInContainerResources) {
  Give(M::kBucket, 3);
  const auto buckets = [&] {
    std::string text;
    for (const Ref<Resource>& bucket : inventory->GetResourcesByTid(M::kBucket, M::kBag)) {
      text += Format("[{0} {1}]", bucket->GetExtra(M::kHeldTid), bucket->GetExtra(M::kHeldCount));
    }
    return text;
  };
  Give(M::kWater, 3);
  Give(M::kMilk, 1);
  Give(M::kWater, 6);
  EXPECT_EQ(buckets(), "[105 5][106 1][105 4]");

  EXPECT_FALSE(Take(M::kWater, 10));
  EXPECT_TRUE(Take(M::kWater, 6));
  // The first bucket gives its 5 and the third 1. The emptied one keeps its Tid at count 0 but may
  // take another liquid.
  EXPECT_EQ(buckets(), "[105 0][106 1][105 3]");
  EXPECT_TRUE(Give(M::kMilk, 20));
  // Milk fits 5 into the emptied bucket and 4 beside the old 1. The other 11 are in no bucket,
  // though the change succeeds.
  EXPECT_EQ(buckets(), "[106 5][106 5][105 3]");
}

TEST_F(InventoryTest, ACurrencyStaysWithinItsBoundsAndFailsWithTheRest) {
  Give(M::kCoin, 100);
  EXPECT_FALSE(Take(M::kCoin, 130));
  // The missing Uid fails the change and the 30 coins come back: the next line leaves 70, not 40.
  EXPECT_FALSE(inventory->Change(0, {.subTidMap = {{M::kCoin, 30}}, .delUidList = {99}}));
  EXPECT_TRUE(Take(M::kCoin, 30));
  EXPECT_EQ(Coins(), 70);
  EXPECT_TRUE(Give(M::kCoin, std::numeric_limits<int64_t>::max()));
  EXPECT_EQ(Coins(), 1000);
  // Taking a negative amount gives, and however large it is, no more than there is room for.
  EXPECT_TRUE(Take(M::kCoin, 400));
  EXPECT_TRUE(Take(M::kCoin, std::numeric_limits<int64_t>::min()));
  EXPECT_EQ(Coins(), 1000);
}

TEST_F(InventoryTest, PackagesAreProducedAndConsumed) {
  catalogue->packages[1] = {.resources = {{M::kStone, 7}, {M::kCoin, 20}}, .time = 500};
  catalogue->packages[2] = {.resources = {{M::kWood, 1}, {M::kWood, 2}}};
  int64_t time = -1;
  EXPECT_FALSE(inventory->CheckChange(0, 1, Handle::Input, time));
  // Neither an Invalid handle nor an unknown package puts anything in the bag, and both count as
  // success.
  EXPECT_TRUE(inventory->Change(0, 1, Handle::Invalid, time));
  EXPECT_TRUE(inventory->Change(0, 99, Handle::Input, time));
  EXPECT_THROW(inventory->Change(0, 2, Handle::Output, time), KeyError);

  EXPECT_TRUE(inventory->Change(0, 1, Handle::Output, time));
  EXPECT_EQ(StacksText(M::kBag), "102x5 102x2");
  EXPECT_EQ(time, 500);
  EXPECT_TRUE(inventory->Change(0, 1, Handle::Input, time));
  EXPECT_EQ(StacksText(M::kBag), "");
  EXPECT_EQ(Coins() + time, 0);

  EXPECT_EQ(StacksText(inventory->ParsePackage(1, [](int64_t count) { return count - 1; })), "102x5 102x1 109x19");
}

TEST_F(InventoryTest, OnlyTheOutermostCommitIsPersisted) {
  TransactionScope outer;
  Give(M::kWood, 1);
  EXPECT_TRUE(catalogue->writes.empty());
  outer.Commit(true);
  EXPECT_THAT(catalogue->writes, ElementsAre("resource", "currency", "unlock"));
}

/// Changes the inventory at random, and keeps its own account of what must be there.
class RandomInventoryTest : public InventoryTest, public testing::WithParamInterface<int> {
 protected:
  using Totals = std::map<Tid, int64_t>;
  static constexpr std::array kTids{M::kWood, M::kStone, M::kAxe, M::kCoin};

  int64_t Below(int64_t bound) { return static_cast<int64_t>(m_Random() % bound); }

  ResourceArray AllStacks() const {
    ResourceArray stacks;
    for (const auto& [tid, container] : inventory->GetAllResourceContainers()) {
      std::ranges::copy(container->Resources()->Value(), std::back_inserter(stacks));
    }
    return stacks;
  }
  static void Book(Totals& totals, const ResourceArray& stacks, int sign) {
    for (const Ref<Resource>& stack : stacks) totals[stack->Tid()] += sign * stack->Count();
  }
  std::string Everything() const {
    std::string text = Format("{0}", Coins());
    for (const Ref<Resource>& stack : AllStacks()) text += Format(" {0}:{1}", stack->Uid(), stack->Count());
    return text;
  }

  ResourceChangeSet RandomChange() {
    ResourceChangeSet change;
    for (const Tid tid : kTids) {
      const int64_t most = tid == M::kAxe ? 2 : 14;
      if (Below(3) == 0) std::ranges::copy(inventory->Create(tid, Below(most)), std::back_inserter(change.addList));
      if (Below(4) == 0) change.subTidMap[tid] = Below(most);
    }
    const ResourceArray stacks = AllStacks();
    // Uid 1 stands in when there are no stacks, because Below(0) would divide by zero.
    const auto someUid = [&] { return stacks.empty() ? 1 : stacks[Below(std::ssize(stacks))]->Uid(); };
    if (Below(4) == 0) change.subUidMap[someUid()] = Below(6);
    if (Below(6) == 0) change.delUidList.push_back(someUid());
    // Below(3) leaves out the last entry, the coin, which has no stacks to delete.
    if (Below(30) == 0) change.delTidList.push_back(kTids[Below(3)]);
    return change;
  }

  /// Says whether the change was made.
  bool ChangeOnce() {
    const ResourceChangeSet change = RandomChange();
    const Tid container = Below(4);
    const bool partial = Below(2) == 0;
    Totals expected = m_Totals;
    Book(expected, change.addList, 1);
    // Coins lie in no stack, so the ones taken do not show up in DeleteResources and are booked by
    // hand.
    expected[M::kCoin] -= change.subTidMap.GetOr(M::kCoin);

    const std::string before = Everything();
    const bool fits = inventory->CheckChange(container, change);
    EXPECT_EQ(Everything(), before);
    TransactionScope outer;
    const bool changed = inventory->Change(container, change, partial);
    // Compares booleans as numbers: a change that fits must be made, and with partial adding one
    // that does not fit may be made as well.
    EXPECT_TRUE(partial ? changed >= fits : changed == fits);
    if (!changed) EXPECT_EQ(Everything(), before);
    // About one in five changes that went through is broken off from outside, to see that a
    // finished inner change is undone too.
    if (!changed || Below(5) == 0) {
      outer.Break();
      EXPECT_EQ(Everything(), before);
      return false;
    }
    outer.Commit(true);
    Book(expected, inventory->DeleteResources(), -1);
    Book(expected, inventory->RemainResourceList(), -1);
    m_Totals = expected;
    return true;
  }

  void ExpectSound() {
    // The zero entries are needed: maps compare by their keys as well, and a Tid without stacks
    // would be missing.
    Totals totals{{M::kWood, 0}, {M::kStone, 0}, {M::kAxe, 0}, {M::kCoin, Coins()}};
    Book(totals, AllStacks(), 1);
    EXPECT_EQ(totals, m_Totals);
    std::unordered_set<Uid> uids;
    for (const Ref<Resource>& stack : AllStacks()) {
      EXPECT_TRUE(uids.insert(stack->Uid()).second);
      EXPECT_GE(stack->Count(), 1);
      EXPECT_LE(stack->Count(), catalogue->GetResourceMaxSuperposition(stack->Tid()));
    }
    for (const Tid tid : catalogue->containers.Keys()) EXPECT_GE(inventory->GetCapacityFree(tid), 0);
  }

 private:
  std::mt19937_64 m_Random{static_cast<uint64_t>(GetParam())};
  Totals m_Totals{{M::kWood, 0}, {M::kStone, 0}, {M::kAxe, 0}, {M::kCoin, 0}};
};

TEST_P(RandomInventoryTest, NothingIsMadeOrLostAndNoLimitIsPassed) {
  constexpr int kSteps = 1500;
  // The 1,500 steps add at most 13 coins each, far below this capacity, so the limit does not cut
  // off any coins.
  inventory->SetCurrencyContainerCapacity(M::kPurse, 1'000'000, false);
  int made = 0;
  for (int step = 0; step < kSteps; ++step) {
    made += ChangeOnce();
    ExpectSound();
    ASSERT_FALSE(HasFailure()) << "step " << step;
  }
  // More than 300 and fewer than 1,125 steps must succeed, so that neither refusals nor successes
  // are too rare to test anything.
  EXPECT_THAT(made, testing::AllOf(testing::Gt(kSteps / 5), testing::Lt(kSteps * 3 / 4)));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInventoryTest, testing::Values(1, 2));

}  // namespace
}  // namespace orvanta

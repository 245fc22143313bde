/*
 * Checks how stacks, containers, purses and the inventory answer when called directly on the
 * test's thread. The first tests build loose stacks and containers by hand; the later ones go
 * through the inventory, filled by Stock as given or by Create and Give under the catalogue's
 * stack limits. Refusals show as a false or empty answer, a line in the log or an exception, and
 * the tests pin down which. StacksText writes stacks as tid x count, in order, so its strings
 * check order as well as sums.
 */
#include "inventory_fixture.h"
#include "orvanta/resource/resource_utility.h"

namespace orvanta {
namespace {

using testing::ElementsAre;

TEST_F(InventoryTest, AStackCopiesOnlyFromItsOwnKind) {
  const auto stack = Resource::New(2, 10, 1);
  EXPECT_FALSE(stack->SetExtra(9, 7));
  const auto source = Resource::New(2, 10, 5);
  source->SetExtra(8, true);

  // The tids agree and only the uids differ, 2 against 1. That is enough to refuse the copy: an
  // error is logged and the count stays 1.
  stack->Assign(Resource::New(1, 10, 3));
  EXPECT_THAT(log.Errors(), ElementsAre("两个Resource的Uid[2, 1]、Tid[10, 10]不同却进行复制操作"));
  EXPECT_EQ(stack->Count(), 1);

  stack->Assign(source);
  EXPECT_EQ(stack->Count(), 5);
  // The copy replaces the extras instead of merging them: the source has only key 8, so nothing
  // set under key 9 is left.
  EXPECT_THAT(stack->ExtraMap()->Keys(), ElementsAre(8));
  // Key 8 holds a bool by now, and a stored extra does not change its type, so a number throws.
  // Null removes the entry, and from this stack alone, because the copy has a map of its own.
  EXPECT_THROW(stack->SetExtra(8, 1), CastError);
  EXPECT_TRUE(stack->SetExtra(8, nullptr));
  EXPECT_FALSE(stack->GetExtra(8));
  EXPECT_TRUE(source->GetExtra(8));
}

TEST_F(InventoryTest, AContainerSearchesFromItsEnd) {
  const auto container =
      ResourceContainer::New(1, {Resource::New(7, 5, 4), Resource::New(12, 5, 2), Resource::New(9, 6, 1),
                                 Resource::New(13, 5, 2), Resource::New(7, 5, 3)});
  // The last stack of tid 5 is uid 7 with 3, yet 13 is chosen: 12 and 13 share the smallest count,
  // 2, and 13 is nearer the end.
  EXPECT_EQ(container->SelectByTid(5)->Uid(), 13);
  // Uid 7 is in the list twice, with 4 and with 3. The search from the end removes the 3, which is
  // why the 4 is still there for DeleteByTid.
  EXPECT_EQ(container->DeleteByUid(7)->Count(), 3);
  EXPECT_FALSE(container->DeleteByUid(99));
  EXPECT_EQ(StacksText(container->DeleteByTid(5)), "5x2 5x2 5x4");
  EXPECT_FALSE(container->HasResource(5));
  EXPECT_TRUE(container->HasResource(6)) << "the first stack is searched too";

  const Ref<Resource> survivor = container->SelectByUid(9);
  container->Recycle();
  EXPECT_EQ(container->Resources()->Count(), 0);
  EXPECT_EQ(survivor->Tid(), 6);
}

TEST_F(InventoryTest, AContainersStacksOfATidAreReadAsTheyAreWalked) {
  const auto container = ResourceContainer::New(1, {Resource::New(1, 5, 4), Resource::New(2, 6, 1)});
  // The result is a view that reads the container when walked, not a copy made by this call.
  const StacksOfTid stacks = container->SelectsByTid(5);
  container->AddResource(0, Resource::New(3, 5, 2));
  EXPECT_EQ(StacksText(stacks.ToArray()), "5x2 5x4") << "a stack added before the walk is seen";

  std::vector<Uid> walked;
  for (const Ref<Resource>& stack : stacks) {
    walked.push_back(stack->Uid());
    // The walk runs from the end, so removing uid 3 at index 2 does not move uid 1 at index 0,
    // which is still to come.
    container->DeleteByUid(stack->Uid());
  }
  EXPECT_THAT(walked, ElementsAre(3, 1)) << "removing the stack in hand disturbs nothing";
  EXPECT_TRUE(stacks.ToArray().empty());
}

TEST_F(InventoryTest, OnlyACurrencysSettersClamp) {
  // The constructor takes 120 over a capacity of 100 as it is. From then on SetValue keeps the
  // amount within 0 and the capacity, and SetCapacity pulls it down with it.
  const auto purse = ResourceCurrencyContainer::New(100, 120);
  EXPECT_EQ(purse->Amount(), 120);
  purse->SetValue(-5);
  EXPECT_EQ(purse->Amount(), 0);
  purse->SetValue(130);
  EXPECT_EQ(purse->Amount(), 100);
  purse->SetCapacity(50);
  EXPECT_EQ(purse->Amount(), 50);
  purse->SetCapacity(-10);
  EXPECT_EQ(purse->Capacity(), 0);
  EXPECT_EQ(purse->Amount(), 0);
}

TEST_F(InventoryTest, AnAddToACurrencyWithoutItsPurseFailsAndSaysWhichIsMissing) {
  const auto currencies = CurrencyContainerMap::New();
  const ResourceArray coins = {Resource::New(1, M::kCoin, 5)};
  EXPECT_FALSE(ResourceUtility::AddResource(currencies, coins));
  EXPECT_THAT(log.Errors(), ElementsAre(Format("添加资源时资源容器{0}不存在！", M::kPurse)));
  currencies->SetItem(M::kPurse, ResourceCurrencyContainer::New(500, 7));
  EXPECT_TRUE(ResourceUtility::AddResource(currencies, coins));
  EXPECT_EQ(currencies->GetItem(M::kPurse)->Amount(), 12);
}

TEST_F(InventoryTest, LooseListsStackAndMerge) {
  const auto list = List<Resource>::New();
  for (const Tid tid : {M::kStone, M::kAxe, M::kStone, M::kWood, M::kStone}) {
    // Each add tops up an open stack before starting another, with 5 stones to a stack. The second
    // 4 stones go 1 into the first stack and 3 into a new one; the third 4 go 2 into that one and
    // 2 into a last.
    ResourceUtility::AddResource(list, {Resource::New(++lastUid, tid, 4)});
  }
  EXPECT_EQ(StacksText(list->Value()), "102x5 103x1 102x5 101x4 102x2");
  const Ref<Resource> first = list->GetItem(0);
  // Merging ignores the stack limit, 5 + 5 + 2 = 12, and the sum stands where the last stack of
  // the tid stood. With true the stacks merged away are recycled, so a reference still held reads
  // tid 0; with false they keep their contents.
  EXPECT_EQ(StacksText(ResourceUtility::IgnoreSuperposition(list, true)->Value()), "103x1 101x4 102x12");
  EXPECT_EQ(first->Tid(), 0);

  ResourceArray plain{Resource::New(1, 8, 2), Resource::New(2, 9, 1), Resource::New(3, 8, 3), Resource::New(4, 8, 4)};
  const ResourceArray before = plain;
  EXPECT_EQ(StacksText(ResourceUtility::IgnoreSuperposition(plain, false)), "9x1 8x9");
  EXPECT_EQ(before[0]->Tid(), 8);
}

TEST_F(InventoryTest, CreatesFullStacksWithFallingUidsAndOwnExtras) {
  const ResourceArray stones = inventory->Create(M::kStone, 11);
  EXPECT_EQ(StacksText(stones), "102x5 102x5 102x1");
  // Local uids count down from the ceiling, the first being one below it, so the third stack has
  // the ceiling less 3.
  EXPECT_EQ(stones[2]->Uid(), ResourceManager::kLocalUidCeiling - 3);
  // The stack of 1 has room for exactly 4, so no new stack is needed. It is then full, and the
  // next 7 come back as 5 and 2.
  EXPECT_EQ(StacksText(inventory->Add(stones[2], 4)), "");
  EXPECT_EQ(StacksText(inventory->Add(stones[2], 7)), "102x5 102x2");
  // Whatever a sync made of a count, adding to it does not wrap round.
  stones[1]->SetCount(INT64_MIN);
  EXPECT_EQ(StacksText(inventory->Add(stones[1], 1)), "");
  EXPECT_EQ(stones[1]->Count(), INT64_MIN + 1);

  const ResourceArray axes = inventory->Create(M::kAxe, 2);
  axes[0]->SetExtra(M::kDurability, 1);
  EXPECT_TRUE(axes[1]->GetExtra(M::kDurability)->Equals(int64_t{100}));

  // A count of 0 makes nothing even for tid 0, which throws as soon as something is asked of it.
  // An unknown tid such as 999 makes nothing either.
  EXPECT_TRUE(inventory->Create(0, 0).empty());
  EXPECT_TRUE(inventory->Create(999, 1).empty());
  EXPECT_NO_THROW(ResourceManager::RequireMakeable(999, 1)) << "as Create, it makes nothing and finds no fault";
  EXPECT_THROW(inventory->Create(0, 1), Error);
  EXPECT_THROW(inventory->Create(M::kStone, std::numeric_limits<int64_t>::max()), Error) << "no container holds it";
}

TEST_F(InventoryTest, LookupsChooseTheirContainers) {
  Stock(M::kBag, M::kWood, {4, 2});
  Stock(M::kPouch, M::kStone, {1});
  Stock(M::kChest, M::kWood, {9});
  Give(M::kCoin, 30);

  // Without a container the chest is left out: 4 + 2 from the bag, not its 9. Container 0, passed
  // explicitly, is a different question and counts 0.
  EXPECT_EQ(inventory->GetResourceCountByTid(M::kWood), 6);
  EXPECT_EQ(inventory->GetResourceCountByTid(M::kWood, M::kChest), 9);
  EXPECT_EQ(inventory->GetResourceCountByTid(M::kWood, 0), 0);
  EXPECT_EQ(inventory->GetResourceByTid(M::kWood)->Count(), 2);
  EXPECT_EQ(StacksText(inventory->GetResourcesByType(M::kMaterialType, M::kBag)), "101x4 101x2");
  EXPECT_TRUE(inventory->HasResource({{M::kWood, M::kCoin}}));
  EXPECT_FALSE(inventory->HasResource({{M::kWood, M::kStone}}));

  // Stock numbers stacks from 1 in call order, so uid 3 is the pouch's stone and 4 the chest's
  // wood. A search of the bag reaches the pouch but not the chest.
  EXPECT_TRUE(inventory->GetResourceFromContainer(3, M::kBag));
  EXPECT_FALSE(inventory->GetResourceFromContainer(4, M::kBag));
  EXPECT_TRUE(inventory->GetResourceFromContainer(4, 0));
  EXPECT_EQ(inventory->GetResourceCount(M::kWood, 4), 9);

  // Room in the bag is counted in stacks, 6 less 2, and in the purse in coins, 1000 less 30.
  EXPECT_EQ(inventory->GetCapacityFree(M::kBag), 4);
  EXPECT_EQ(inventory->GetCapacityFree(M::kPurse), 970);
  EXPECT_EQ(inventory->GetCapacityFree(77), 0);
  EXPECT_FALSE(inventory->UnlockContainer(M::kBag, 99, false));
  EXPECT_EQ(inventory->GetCapacity(M::kBag)->Value(), 6);
}

// Unlocking makes a container once: a second unlock of it leaves it as it is and answers as it is told to.
TEST_F(InventoryTest, AContainerIsUnlockedOnceOfEitherKind) {
  constexpr Tid kNewPurse = 90, kNewChest = 91;
  EXPECT_TRUE(inventory->UnlockCurrencyContainer(kNewPurse, 50, false));
  EXPECT_TRUE(inventory->UnlockContainer(kNewChest, 5, false));
  for (const bool ignoreUnlocked : {false, true}) {
    EXPECT_EQ(inventory->UnlockCurrencyContainer(kNewPurse, 70, ignoreUnlocked), ignoreUnlocked);
    EXPECT_EQ(inventory->UnlockContainer(kNewChest, 7, ignoreUnlocked), ignoreUnlocked);
  }
  EXPECT_EQ(inventory->GetCapacity(kNewChest)->Value(), 5);
}

}  // namespace
}  // namespace orvanta

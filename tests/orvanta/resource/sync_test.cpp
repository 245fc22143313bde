/*
 * Feeds the inventory what a server sends, whole logins and partial pushes, and checks what
 * becomes of the objects already held, the local uids, the errors and the writes made on commit.
 * Tests on InventoryTest run on the calling thread, so results can be read at once. Those on
 * InventoryRuntimeTest have a worker: changes are handed over to it, and Settle has to come before
 * anything is read. The asynchronous forms bring their answers back to the main thread through
 * callbacks.
 */
#include "inventory_fixture.h"
#include "support/orvanta/runtime_fixture.h"

namespace orvanta {
namespace {

using testing::ElementsAre;

// Makes a login's container map holding the bag and nothing else, so other containers held before
// the login count as missing from it.
Ref<ResourceContainerMap> LoginBag(const ResourceArray& stacks) {
  const auto containers = ResourceContainerMap::New();
  containers->SetItem(MemoryResources::kBag, ResourceContainer::New(40, stacks));
  return containers;
}

TEST_F(InventoryTest, ALoginKeepsTheObjectsThatSurviveIt) {
  Stock(M::kBag, M::kWood, {1, 2, 3});
  // The bag, one stack and the purse's currency are taken before the login. The checks on them
  // below hold only if the login updates these same objects instead of putting new ones in their
  // place.
  const auto bag = inventory->GetResourceContainer(M::kBag);
  const auto kept = inventory->GetResource(2);
  const auto coins = inventory->GetCurrency(M::kPurse);
  const auto currencies = CurrencyContainerMap::New();
  currencies->SetItem(M::kPurse, ResourceCurrencyContainer::New(500, 7));

  catalogue->login(
      LoginBag({Resource::New(4, M::kAxe, 1), Resource::New(3, M::kStone, 5), Resource::New(2, M::kWood, 9)}),
      currencies, List<Int64>::New(std::vector{M::kAxe}));
  EXPECT_THAT(inventory->GetAllResourceContainers()->Keys(), ElementsAre(M::kBag));
  // Uid 2 survives and stays in front with its new count. Uid 1 is gone. Uid 3 was wood and is now
  // stone, so it counts as new and follows the axe in the order of the login.
  EXPECT_EQ(StacksText(bag->Resources()->Value()), "101x9 103x1 102x5");
  EXPECT_EQ(bag->Capacity(), 6);
  EXPECT_EQ(kept->Count(), 9);
  EXPECT_EQ(coins->Value(), 7);
  EXPECT_EQ(Contents(inventory->GetUnlockResourceList()), "0=103");
  EXPECT_TRUE(log.Errors().empty());

  // Null stands for an empty collection here: everything held goes, the unlock list included.
  catalogue->login(nullptr, nullptr, nullptr);
  EXPECT_FALSE(inventory->GetResourceContainer(M::kBag));
  EXPECT_FALSE(inventory->GetCurrency(M::kPurse));
  EXPECT_EQ(inventory->GetUnlockResourceList()->Count(), 0);
}

TEST_F(InventoryTest, ALoginThatListsAUidTwiceKeepsTheFirst) {
  Stock(M::kBag, M::kWood, {1, 2, 3});
  const auto bag = inventory->GetResourceContainer(M::kBag);
  const auto kept = inventory->GetResource(2);

  // Uids 2 and 5 both come twice, one already held and one new, so both ways into the bag are
  // covered. The counts 9 and 1 of the first entries win over 4 and 7.
  catalogue->login(LoginBag({Resource::New(5, M::kAxe, 1), Resource::New(2, M::kWood, 9), Resource::New(2, M::kWood, 4),
                             Resource::New(5, M::kAxe, 7)}),
                   nullptr, nullptr);
  EXPECT_EQ(StacksText(bag->Resources()->Value()), "101x9 103x1");
  EXPECT_EQ(kept->Count(), 9);
}

TEST_F(InventoryTest, ALoginThatBringsTheBagItselfLeavesItAlone) {
  Stock(M::kBag, M::kWood, {1, 2, 3});
  const auto bag = inventory->GetResourceContainer(M::kBag);
  const auto containers = ResourceContainerMap::New();
  // Old and new bag are one object here, so emptying the held one before copying would lose the
  // very stacks the login brings.
  containers->SetItem(M::kBag, bag);
  const int32_t life = bag->Resources()->Life();

  catalogue->login(containers, nullptr, nullptr);
  EXPECT_EQ(inventory->GetResourceContainer(M::kBag).Get(), bag.Get());
  EXPECT_EQ(bag->Resources()->Life(), life);
  EXPECT_EQ(StacksText(bag->Resources()->Value()), "101x1 101x2 101x3");
}

TEST_F(InventoryTest, LocalUidsContinueBelowThoseOfTheLogin) {
  // Uids run down from the ceiling, so without this rule the fortieth stack made after the login
  // would get the uid of this stored one.
  constexpr Uid kStored = ResourceManager::kLocalUidCeiling - 40;
  const auto login = [&] {
    // The half line itself belongs to the server's uids, as does all below it.
    catalogue->login(LoginBag({Resource::New(5, M::kAxe, 1), Resource::New(kStored, M::kAxe, 1),
                               Resource::New(ResourceManager::kLocalUidCeiling / 2, M::kAxe, 1),
                               Resource::New(Uid{1} << 60, M::kAxe, 1)}),
                     nullptr, nullptr);
  };
  login();
  // Of the four uids only kStored moves the counter; the other three leave it alone.
  EXPECT_EQ(inventory->Create(M::kAxe, 1)[0]->Uid(), kStored - 1);

  inventory->SetUidSource([] { return 999; });
  // A uid source that has been set outlasts a login, which would otherwise put the counter back in
  // charge.
  login();
  EXPECT_EQ(inventory->Create(M::kAxe, 1)[0]->Uid(), 999);
}

// A shutdown assigns nothing to each collection, which tells of its entries leaving from the first on.
TEST_F(InventoryTest, AShutdownEmptiesEachCollectionFromItsFirstEntry) {
  const auto containers = inventory->GetAllResourceContainers();
  const auto currencies = inventory->GetAllCurrencyContainers();
  // With a single container, removal from the first entry and from the last would look the same.
  ASSERT_GE(containers->Count(), 2);
  std::string expected;
  for (const auto& collection : std::initializer_list<Ptr<ICollection>>{containers, currencies}) {
    Listen(collection);
    // The expected text is put together before the shutdown, while the entries are still there to
    // be listed: one removal for each, in order, then one change for the collection.
    for (const auto items = collection->Items(); const auto& [key, element] : *items) {
      expected += Format("{0}-{1}={2}", expected.empty() ? "" : " ", key, element);
    }
    expected += " changed";
  }
  SingletonManager::Shutdown({inventory});
  EXPECT_EQ(containers->Count() + currencies->Count(), 0);
  EXPECT_EQ(Heard(), expected);
}

// Every outermost commit writes the three collections, in this order, whatever it changed; a nested one writes nothing.
TEST_F(InventoryTest, OnlyAnOutermostCommitWritesTheInventory) {
  // Login has already committed writes of its own, which would otherwise be counted with those
  // below.
  catalogue->writes.clear();
  {
    TransactionScope outer;
    // Give commits a transaction of its own, but inside the outer scope, so its writes wait for
    // the outer commit.
    ASSERT_TRUE(Give(M::kWood, 2));
    EXPECT_THAT(catalogue->writes, testing::IsEmpty());
    outer.Commit(false);
  }
  EXPECT_THAT(catalogue->writes, ElementsAre("resource", "currency", "unlock"));

  catalogue->writes.clear();
  catalogue->push({});
  EXPECT_THAT(catalogue->writes, ElementsAre("resource", "currency", "unlock"));
}

class InventoryRuntimeTest : public InventorySetup, public RuntimeTest {
 protected:
  using M = MemoryResources;

  InventoryRuntimeTest() {
    Start<TransactionManager>();
    // The login has to run on the worker, since the main thread may not change the inventory. Its
    // 12 wood fill a stack of 10 and one of 2.
    OnWorker([&] { catalogue->Login({{M::kWood, 12}}); });
  }
};

TEST_F(InventoryRuntimeTest, APushCanUnlockAContainerAndFillIt) {
  const ResourceArray wood = inventory->GetResourcesByTid(M::kWood, M::kBag);
  // The capacities are applied first, so container 50 exists when its axe arrives. Entries for
  // things not held are passed over in silence: container 51, the change to uid 3 and the deletion
  // of uid 4. Only currency 52, which has no purse, is logged.
  catalogue->push(
      {.capacityMap = {{50, 3}, {M::kBag, 9}, {M::kPurse, 2000}},
       .addResourceList = {{50, {Resource::New(1, M::kAxe, 1)}}, {51, {Resource::New(2, M::kAxe, 1)}}},
       .modResourceList = {{M::kBag, {Resource::New(wood[1]->Uid(), M::kWood, 6), Resource::New(3, M::kAxe, 1)}}},
       .delResourceUidList = {{M::kBag, {wood[0]->Uid(), 4}}},
       .currencyMap = {{52, 1}, {M::kPurse, 1500}}});
  Settle();
  EXPECT_EQ(StacksText(50) + "|" + StacksText(M::kBag), "103x1|101x6");
  EXPECT_EQ(wood[1]->Count(), 6);
  EXPECT_EQ(inventory->GetResourceCountByTid(M::kCoin), 1500);
  // A pushed capacity reaches the containers already held as well as the one it unlocks.
  EXPECT_EQ(inventory->GetCapacity(50)->Value(), 3);
  EXPECT_EQ(inventory->GetCapacity(M::kBag)->Value(), 9);
  EXPECT_EQ(inventory->GetCapacity(M::kPurse)->Value(), 2000);
  EXPECT_THAT(TakeErrors(), ElementsAre("货币容器52不存在！"));
}

TEST_F(InventoryRuntimeTest, APushThatFailsIsRolledBackWholeAndNamed) {
  const Ref<Resource> wood = inventory->GetResourceByTid(M::kWood);
  const int64_t before = wood->Count();
  // The empty reference makes the push fail, and the valid change to the wood next to it must not
  // survive either. Two errors follow: the failure itself, then the notice naming the work that
  // ended without a commit.
  catalogue->push({.addResourceList = {{M::kBag, {Ref<Resource>()}}},
                   .modResourceList = {{M::kBag, {Resource::New(wood->Uid(), M::kWood, before + 5)}}}});
  Settle();
  EXPECT_EQ(wood->Count(), before);
  const std::vector<std::string> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
  EXPECT_EQ(errors[1], "业务[ResourceManager.OnResourceChange]执行完未提交事务！");
}

TEST_F(InventoryRuntimeTest, APushCanUnlockACurrencyContainerAndFillIt) {
  constexpr Tid kTokens = 52;
  // The catalogue's type decides what a pushed capacity unlocks. Without this entry 52 would not
  // be known as a currency, and the amount would have no purse to go to.
  catalogue->containers[kTokens] = {.type = ContainerType::Currency};
  catalogue->push({.capacityMap = {{kTokens, 400}}, .currencyMap = {{kTokens, 7}}});
  Settle();
  ASSERT_TRUE(inventory->GetCurrency(kTokens));
  EXPECT_EQ(inventory->GetCurrency(kTokens)->Value(), 7);
  EXPECT_EQ(inventory->GetCapacity(kTokens)->Value(), 400);
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

TEST_F(InventoryRuntimeTest, TheMainThreadCanNeitherCheckNorChange) {
  const ResourceChangeSet change{.subTidMap = {{M::kWood, 3}}};
  // Each call is refused at once with false and one error, even the check, which would change
  // nothing.
  EXPECT_FALSE(inventory->CheckChange(0, change));
  EXPECT_FALSE(inventory->Change(0, change));
  EXPECT_FALSE(inventory->OpenBox(0, inventory->GetResourceByTid(M::kWood)->Uid(), 1));
  EXPECT_EQ(StacksText(M::kBag), "101x10 101x2");
  EXPECT_EQ(TakeErrors().size(), 3);
}

TEST_F(InventoryRuntimeTest, AsynchronousFormsAnswerOnTheMainThread) {
  using enum ResourceManager::PackageHandleType;
  catalogue->packages[1] = {.resources = {{M::kGift, 1}}, .time = 500};
  catalogue->packages[2] = {.resources = {{0, 1}}};
  catalogue->packages[3] = {.resources = {{M::kWood, 1}}, .time = -5};
  std::vector<std::string> answers;
  const auto onChange = [&](bool success) {
    EXPECT_TRUE(ThreadManager::Instance()->IsMainThread());
    answers.push_back(success ? "yes" : "no");
  };
  const auto onPackage = [&](Tid tid, bool success, int64_t time) {
    answers.push_back(Format("{0} {1} {2}", tid, success ? "yes" : "no", time));
  };
  const auto onBox = [&](Uid, int64_t, const std::optional<ResourceArray>& contents) {
    answers.push_back(contents ? StacksText(*contents) : "shut");
  };

  inventory->AsyncCheckChange(0, onChange, {.subTidMap = {{M::kWood, 12}}});
  // Without a callback the change is still made. It leaves 10 wood, so the 12 that the check
  // before it allowed are refused to the next change.
  inventory->AsyncChange(0, nullptr, {.subTidMap = {{M::kWood, 2}}});
  inventory->AsyncChange(0, onChange, {.subTidMap = {{M::kWood, 12}}});
  inventory->AsyncCheckChange(0, 1, Input, onPackage);
  // Package 2 asks for tid 0, which throws in the work: the error is logged and onPackage is not
  // called, so the answers have no line for it.
  inventory->AsyncChange(0, 2, Output, onPackage);
  inventory->AsyncChange(0, 1, Output, onPackage);
  inventory->AsyncChange(0, 3, Output, onPackage);  // a time before the start is still a change that was made
  Settle();
  // The gift comes from package 1, so its uid can be looked up only after the Settle above.
  inventory->AsyncOpenBox(0, inventory->GetResourceByTid(M::kGift)->Uid(), 1, {}, onBox);
  inventory->AsyncOpenBox(0, 99, 1, {}, onBox);
  Settle();
  EXPECT_THAT(answers, ElementsAre("yes", "no", "1 no 0", "1 yes 500", "3 yes 0", "102x3", "shut"));
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("资源编号不允许为0")));
}

// A check and a change are told apart wherever work is named: in the list of what waits, and in the error of one that
// leaves a transaction open.
TEST_F(InventoryRuntimeTest, AsynchronousChecksAndChangesAreNamedForWhatTheyDo) {
  using enum ResourceManager::PackageHandleType;
  // The event may be raised off the main thread, so the list is guarded both here and where it is
  // read at the end.
  std::mutex mutex;
  std::vector<std::string> done;
  const Subscription heard = ThreadManager::Instance()->WorkDoOverEvent.Subscribe([&](std::string_view tag) {
    std::scoped_lock lock(mutex);
    // The prefix is 16 characters long with its dot, so the rest is the bare name of the
    // operation.
    if (tag.starts_with("ResourceManager.")) done.emplace_back(tag.substr(16));
  });
  inventory->AsyncCheckChange(0, [](bool) {}, {.subTidMap = {{M::kWood, 1}}});
  // Settling after each call keeps the names in the order of the calls.
  Settle();
  inventory->AsyncChange(0, [](bool) {}, {.subTidMap = {{M::kWood, 1}}});
  Settle();
  inventory->AsyncCheckChange(0, 1, Input, [](Tid, bool, int64_t) {});
  Settle();
  inventory->AsyncChange(0, 1, Input, [](Tid, bool, int64_t) {});
  Settle();
  std::scoped_lock lock(mutex);
  EXPECT_THAT(done, ElementsAre("AsyncCheckChange", "AsyncChange", "AsyncCheckChange", "AsyncChange"));
}

}  // namespace
}  // namespace orvanta

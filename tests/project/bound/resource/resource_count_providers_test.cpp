/*
 * Checks the providers that turn stacks, currencies, packages and lists into numbers, stars and
 * lookups. The fixture installs small tables and logs in wood, coins and gems; each test then
 * binds a provider, changes its source or raises a count event, and reads the value shown. Some
 * providers add up the differences that events carry, while others read the source again, so
 * several tests raise events without touching the stacks. Where the final value can't tell how
 * often it was written, a subscription to the value's set event records the writes.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/bound/resource/bag_item.h"
#include "project/bound/resource/resource_count_for_player.h"
#include "project/common.h"
#include "rules/table/container.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/rules/game_resources.h"
#include "support/tarnwick/logic_test.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

// The last tid has no row in the resource table below.
constexpr Tid kWood = 10, kCoin = 20, kGem = 21, kBoundless = 999;

class ResourceCountProviders : public BindingTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.CURRENCY
  4  base_capacity=1_000
table ResourceDBTypeTable
  4  container=4 repeat_num=1_000
table ResourceTypeTable
  7  properties=[1] values=[100] max_values=[120]
  8  properties=[1] values=[0] max_values=[0]
table ResourceTable
  10  db_type=2
  20  db_type=1
  21  db_type=4
  30  db_type=3 type=[7]
  31  db_type=3 type=[7]
  32  db_type=3 type=[8]
table UtensilTable
  30  attribute=50
  31  attribute=51
  32  attribute=50
table FightAttributeTable
  50  attributes=[1003001, 1003002, 1003001] values=[100, 150, 200]
  51  attributes=[1003001, 1003002] values=[50, 25]
table FightAttributeTypeTable
  1003001  base_value=100
  1003002  base_value=100
table ResourceStarInfoTable
  30  star=3
table ResourcePackageTable
  60  resource=[30, 32, 31, 10] count=[2, 5, 3, 9])");
    CompleteFightAttributeTypes();
    m_Rules = InstallGameResources();
    Start<TransactionManager, ResourceManager, BindingDriver>();
    // The 25 wood become stacks of 10, 10 and 5 in container 1, with uids 1 to 3; later tests rely
    // on those indexes and uids. Coins land in currency container 3 and gems in container 4.
    OnWorker([&] { LogInInventory({{kWood, 25}, {kCoin, 50}, {kGem, 7}}); });
  }

  static Ref<Resource> Stack(Tid container, int index) {
    return ResourceManager::Instance()->GetResourceContainer(container)->Resources()->GetItem(index);
  }
  // The field that takes the tid has another name on the player and storage providers, so it is
  // picked by the type's ending. The further fields are set after the node is added but before its
  // value is first read here.
  static Ptr<DataProvider> Count(std::string_view type, Tid tid, FieldValues more = {}) {
    const Ptr<DataProvider> count =
        AddBound(type, {{type.ends_with("ForPlayer") || type.ends_with("ForStorage") ? "dpResTid" : "dataProvider",
                         Given(Int64::New(tid))}});
    for (const auto& [name, value] : more) SetField(*count, name, value);
    return count;
  }

  std::shared_ptr<ResourceImplement> m_Rules;
};

TEST_F(ResourceCountProviders, ThePlayersCountTakesEachPushedChange) {
  const Ptr<DataProvider> wood = Count("DPResourceCountForPlayer", kWood);
  const Ptr<DataProvider> coins = Count("DPResourceCountForPlayer", kCoin);
  EXPECT_EQ(Shown<Int64>(wood), 25);
  EXPECT_EQ(Shown<Int64>(coins), 50);
  using Events = TaskHandleAutoComplete;
  // These events change no stack; the provider applies the difference each one carries. 25 + (8 -
  // 5) + (4 - 0) = 32, with the drop in container 3 and the gem left out. They are raised on the
  // test's own thread and heard without a Step.
  Events::ResourceCountChangedEvent.Raise(1, Stack(1, 2), 5, 8);
  Events::ResourceCountChangedEvent.Raise(2, Resource::New(70, kWood, 4), 0, 4);  // the warehouse is below the bag
  Events::ResourceCountChangedEvent.Raise(3, Stack(1, 0), 10, 0);                 // not a watched container
  Events::ResourceCountChangedEvent.Raise(1, Resource::New(71, kGem, 4), 0, 4);
  Events::CurrencyCountChangedEvent.Raise(3, 50, 70);
  EXPECT_EQ(Shown<Int64>(wood), 32);
  EXPECT_EQ(Shown<Int64>(coins), 70);
  // A pack that a flag adds is watched itself.
  const Ptr<DataProvider> withPack = Count("DPResourceCountForPlayer", kWood, {{"includeDungeonPack", true}});
  // A new provider counts the real stacks, which are still 25, while the older one keeps the 32 it
  // reached through events.
  EXPECT_EQ(Shown<Int64>(withPack), 25);
  Events::ResourceCountChangedEvent.Raise(ResourceContainerCode::DUNGEON_PACK, Resource::New(72, kWood, 3), 0, 3);
  EXPECT_EQ(Shown<Int64>(withPack), 28);
  EXPECT_EQ(Shown<Int64>(wood), 32);

  bool isCurrency = false;
  // The static call reads the inventory itself, so it gives 50 and not the 70 that was only
  // announced.
  EXPECT_EQ(DPResourceCountForPlayer::GetBackpackResourceCount(false, kCoin, isCurrency), 50);
  EXPECT_TRUE(isCurrency);
  EXPECT_EQ(DPResourceCountForPlayer::GetBackpackResourceCount(false, kWood, isCurrency), 25);
  EXPECT_FALSE(isCurrency);
}

TEST_F(ResourceCountProviders, ACountByContainerTypeFollowsAnotherCurrency) {
  const Ref<Int64> tid = Int64::New(kCoin);
  const Ptr<DataProvider> count =
      AddBound("DPResourceCountForDataProviderByContainerType", {{"dataProvider", Given(tid)}});
  EXPECT_EQ(Shown<Int64>(count), 50);
  // The provider must move from container 3 to container 4 along with the tid. The event for
  // container 3 raised below would otherwise disturb the gem count.
  tid->SetValue(kGem);
  Step();
  EXPECT_EQ(Shown<Int64>(count), 7);
  TaskHandleAutoComplete::CurrencyCountChangedEvent.Raise(3, 50, 40);  // the former currency
  TaskHandleAutoComplete::CurrencyCountChangedEvent.Raise(4, 7, 9);
  EXPECT_EQ(Shown<Int64>(count), 9);

  // Stacks over the containers of a type, never below 0.
  const Ptr<DataProvider> wood = Count("DPResourceCountForDataProviderByContainerType", kWood,
                                       {{"containerType", ResourceContainerTypeCode::RESOURCE}});
  EXPECT_EQ(Shown<Int64>(wood), 25);
  // The difference is -30 against a count of 25, so the sum would be -5 and is held at 0.
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(2, Resource::New(70, kWood, 0), 30, 0);
  EXPECT_EQ(Shown<Int64>(wood), 0);
}

TEST_F(ResourceCountProviders, StacksBeyondTheLargestNumberCountAsTheLargest) {
  // Two stacks at the maximum plus the third stack of 5 would overflow a plain sum, so each way of
  // counting has to saturate.
  OnWorker([] {
    Stack(1, 0)->SetCount(std::numeric_limits<int64_t>::max());
    Stack(1, 1)->SetCount(std::numeric_limits<int64_t>::max());
  });
  const Ptr<DataProvider> wood = Count("DPResourceCountForDataProviderByContainerType", kWood,
                                       {{"containerType", ResourceContainerTypeCode::RESOURCE}});
  EXPECT_EQ(Shown<Int64>(wood), std::numeric_limits<int64_t>::max());
  // The player's count too, whether it walks the backpack's containers or the table's children from one of them.
  EXPECT_EQ(Shown<Int64>(Count("DPResourceCountForPlayer", kWood)), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Shown<Int64>(Count("DPResourceCountForPlayer", kWood, {{"includeDungeonPack", true}})),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(DPResourceCountForPlayer::GetBackpackResourceCount(true, kWood), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(DPResourceCountForPlayer::GetResCount(ResourceContainerCode::BACKPACK, kWood, false),
            std::numeric_limits<int64_t>::max());
}

// Follows one amount through changes of the currency, changes of the tid, a tid that is no
// currency, and changes to the set of currency containers.
TEST_F(ResourceCountProviders, ACurrencysAmountFollowsItsValueAndItsTid) {
  const Ref<Int64> tid = Int64::New(kCoin);
  const Ptr<DataProvider> amount = AddBound("DPResourceCurrencyCountByTid", {{"dataProvider", Given(tid)}});
  EXPECT_EQ(Shown<Int64>(amount), 50);
  OnWorker([] { ResourceManager::Instance()->GetCurrencyByTid(kCoin)->SetValue(64); });
  Step();
  EXPECT_EQ(Shown<Int64>(amount), 64);
  {
    std::vector<int64_t> written;
    // The set event is shared by all Int64 objects, so writes are kept only when the target is
    // this provider's own value.
    const Subscription sets = Int64::OnSetEvent.Subscribe([&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t value) {
      if (Same(target, amount->Value())) written.push_back(value);
    });
    // The amount starts and ends at 64, so only the recorded writes show that the 60 in between
    // was passed on. Both changes happen before a single Step.
    OnWorker([] {
      ResourceManager::Instance()->GetCurrencyByTid(kCoin)->SetValue(60);
      ResourceManager::Instance()->GetCurrencyByTid(kCoin)->SetValue(64);
    });
    Step();
    EXPECT_THAT(written, testing::ElementsAre(60, 64)) << "each change of the currency writes the amount it carried";
  }
  tid->SetValue(kGem);
  Step();
  EXPECT_EQ(Shown<Int64>(amount), 7);
  // This miss also sets up the next part: from here on the provider listens for containers being
  // added.
  tid->SetValue(kWood);  // no currency: 0
  Step();
  EXPECT_EQ(Shown<Int64>(amount), 0);

  // Once it has missed its currency, each container added writes the amount again; one taken away writes nothing.
  tid->SetValue(kCoin);
  Step();
  // The amount is 64 before and after, so the writes are counted instead of comparing values.
  int assigned = 0;
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, amount->Value()); });
  static constexpr Tid kNewPurse = 77;
  OnWorker([] {
    ResourceManager::Instance()->GetAllCurrencyContainers()->SetItem(kNewPurse, ResourceCurrencyContainer::New(10, 3));
  });
  Step();
  EXPECT_EQ(assigned, 1);
  OnWorker([] { ResourceManager::Instance()->GetAllCurrencyContainers()->DelItem(kNewPurse); });
  Step();
  EXPECT_EQ(assigned, 1);
  EXPECT_EQ(Shown<Int64>(amount), 64);
}

TEST_F(ResourceCountProviders, APackageCountsTheResourcesOfOneType) {
  // Package 60 holds resources 30, 32, 31 and 10 with counts 2, 5, 3 and 9. Type 7 matches 30 and
  // 31, giving 2 + 3 = 5; type 8 matches 32 alone, giving 5; type 9 matches nothing. The 9 of
  // resource 10, which has no type, is never counted.
  for (const auto& [type, count] : std::initializer_list<std::pair<int64_t, int64_t>>{{7, 5}, {8, 5}, {9, 0}}) {
    const Ptr<DataProvider> counted = Count("DPResourceCountByPackageForResourceType", 60, {{"resourceType", type}});
    EXPECT_EQ(Shown<Int64>(counted), count) << type;
  }
  // Package 61 has no row, which gives 0.
  EXPECT_EQ(Shown<Int64>(Count("DPResourceCountByPackageForResourceType", 61, {{"resourceType", int64_t{7}}})), 0);

  // Another package starts again from 0 and adds each count of the type in turn.
  const Ref<Int64> package = Int64::New(61);
  const Ptr<DataProvider> counted =
      AddBound("DPResourceCountByPackageForResourceType", {{"dataProvider", Given(package)}});
  SetField(*counted, "resourceType", int64_t{7});
  EXPECT_EQ(Shown<Int64>(counted), 0);
  std::vector<int64_t> assigned;
  const Subscription sets = Int64::OnSetEvent.Subscribe([&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t value) {
    if (Same(target, counted->Value())) assigned.push_back(value);
  });
  package->SetValue(60);
  Step();
  // The value is reset to 0, then becomes 2 with resource 30 and 5 with resource 31. Listeners
  // therefore see the partial sums as well.
  EXPECT_THAT(assigned, testing::ElementsAre(0, 2, 5));
}

TEST_F(ResourceCountProviders, AListsCountsApplyEachChange) {
  const Ref<List<Resource>> list = List<Resource>::New();
  // Wood is 4 + 6 = 10 and the total is 4 + 2 + 6 = 12; uids run from 1 to 3.
  for (const auto& [tid, count] : std::initializer_list<std::pair<Tid, int64_t>>{{kWood, 4}, {kGem, 2}, {kWood, 6}}) {
    list->AddItem(Resource::New(list->Count() + 1, tid, count));
  }
  const Ptr<DataProvider> wood = AddBound(
      "DPResourceCountByResourceList", {{"dataProvider", Given(Int64::New(kWood))}, {"listDataProvider", Given(list)}});
  const Ptr<DataProvider> total = AddBound("DPResourceTotalCountByResourceList", {{"dataProvider", Given(list)}});
  EXPECT_EQ(Shown<Int64>(wood), 10);
  EXPECT_EQ(Shown<Int64>(total), 12);
  int totals = 0;
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { totals += Same(target, total->Value()); });
  // The three edits go in before one Step. They leave stacks of 1 wood, 2 gems and 5 wood, since
  // index 2 is still the stack of 6 when it is deleted: wood is 1 + 5 = 6 and the total is 8.
  list->GetItem(0)->SetCount(1);
  list->AddItem(Resource::New(9, kWood, 5));
  list->DelItem(2);
  Step();
  EXPECT_EQ(Shown<Int64>(wood), 6);
  EXPECT_EQ(Shown<Int64>(total), 8);
  EXPECT_EQ(totals, 3) << "the counts once, then each stack added or taken away";
  // Index 2 is now the stack added above, so this shows that a late arrival is followed too: wood
  // is 1 + 3 = 4.
  list->GetItem(2)->SetCount(3);
  Step();
  EXPECT_EQ(Shown<Int64>(wood), 4);
  EXPECT_EQ(Shown<Int64>(total), 6);
}

// The room is the stack limit times the free places, plus what one stack of the tid can still
// take. With a limit of 10, stacks of 7 and 4 and a length of 5, that is 3 × 10 + (10 - 4) = 36;
// the 3 still free in the other stack are not added.
TEST_F(ResourceCountProviders, TheRoomInAListIsFullStacksAndTheFullestsRest) {
  struct Case {
    Tid tid;
    std::vector<int64_t> stacks;
    int64_t length, room;
  };
  const Case cases[] = {
      {kWood, {7, 4}, 5, 10 * 3 + 6},  // what the least filled stack still takes
      {kWood, {}, 5, 50},
      {kWood, {10, 10}, 2, 0},
      {kBoundless, {}, 5, std::numeric_limits<int64_t>::max()},  // no stack limit: saturates
      {kBoundless, {1}, 3, std::numeric_limits<int64_t>::max()},
  };
  for (const auto& [tid, stacks, length, room] : cases) {
    const Ref<List<Resource>> list = List<Resource>::New();
    for (const int64_t count : stacks) list->AddItem(Resource::New(list->Count() + 1, tid, count));
    const Ptr<DataProvider> allowed =
        AddBound("DPResourceListAllowAddCount", {{"dataProvider", Given(Int64::New(tid))},
                                                 {"listDataProvider", Given(list)},
                                                 {"listLengthDataProvider", Given(Int64::New(length))}});
    EXPECT_EQ(Shown<Int64>(allowed), room) << tid << " in " << length;
  }

  // A change of what it reads makes the number anew.
  const Ref<List<Resource>> list = List<Resource>::New();
  const Ref<Int64> length = Int64::New(2);
  const Ptr<DataProvider> allowed =
      AddBound("DPResourceListAllowAddCount", {{"dataProvider", Given(Int64::New(kWood))},
                                               {"listDataProvider", Given(list)},
                                               {"listLengthDataProvider", Given(length)}});
  // The old value object is kept to show that a change puts a new object in its place, so code
  // holding the earlier object won't see the new number.
  const Ref<Object> before = allowed->Value();
  list->AddItem(Resource::New(1, kWood, 4));
  Step();
  // A length of 2 with one stack of 4 leaves one free place and 6 in the stack.
  EXPECT_EQ(Shown<Int64>(allowed), 10 + 6);
  EXPECT_FALSE(Same(allowed->Value(), before));
}

// Covers the star worked out from attributes and durability, the star count read from its own
// table, and two neighbouring lookups of attributes and maximum durability.
TEST_F(ResourceCountProviders, AStarComesFromAttackCriticalAndWear) {
  struct Case {
    Tid tid;
    std::optional<int64_t> durability;
    int64_t star;
    size_t errors;
  };
  // Attack 2 (the later entry), critical 1.5: 2 × (1 − 2 + 3) = 4 at full wear. Attack 0.5, critical 0.25: ⌈0.5⌉.
  const Case cases[] = {{30, 100, 4, 0}, {30, 50, 2, 0}, {30, 0, 1, 0}, {31, 100, 1, 0}, {32, 0, 0, 1}};
  for (const auto& [tid, durability, star, errors] : cases) {
    const Ref<Resource> stack = Resource::New(1, tid, 1);
    if (durability) stack->SetExtra(ResourcePropertyCode::DURABILITY, Int64::New(*durability));
    EXPECT_EQ(Shown<Int64>(AddBound("DPResourceStar", {{"dataProvider", Given(stack)}})), star) << tid;
    EXPECT_EQ(TakeErrors().size(), errors) << tid;
  }
  // It follows nothing: a stack that wears while shown keeps its stars until the star is built again.
  const Ref<Resource> worn = Resource::New(1, 30, 1);
  worn->SetExtra(ResourcePropertyCode::DURABILITY, Int64::New(100));
  const Ptr<DataProvider> stars = AddBound("DPResourceStar", {{"dataProvider", Given(worn)}});
  ASSERT_EQ(Shown<Int64>(stars), 4);
  // The whole value is replaced, with a new extra map, instead of changing the old durability
  // object in place. The star ignores this until ReDoInitialize, which then reads 50 and gives 2.
  ResourceData halfWorn = worn->Value();
  halfWorn.ExtraMap = Dictionary<int64_t, Object>::New();
  halfWorn.ExtraMap->SetItem(ResourcePropertyCode::DURABILITY, Int64::New(50));
  worn->SetValue(halfWorn);
  Step();
  EXPECT_EQ(Shown<Int64>(stars), 4);
  stars->ReDoInitialize();
  EXPECT_EQ(Shown<Int64>(stars), 2);
  // This number comes from the star table's row and not from the attributes: 30 has star 3 there,
  // and 31 has no row and gives 0.
  EXPECT_EQ(Shown<Int64>(AddBound("DPResourceStarCount", {{"dpResourceTid", Given(Int64::New(30))}})), 3);
  EXPECT_EQ(Shown<Int64>(AddBound("DPResourceStarCount", {{"dpResourceTid", Given(Int64::New(31))}})), 0);
  const Ptr<DataProvider> attributes = Count("DPResourceFightAttribute", 30);
  // Attribute 1003001 is listed twice, with 100 and then 200; the later entry wins and the key
  // appears once.
  EXPECT_EQ(Dump(attributes->Value()), "{1003001: 200, 1003002: 150}");
  // The stack carries no durability of its own. The 120 comes from its type's max_values, not from
  // the starting value of 100.
  EXPECT_EQ(Shown<Int64>(AddBound("DPResourceExtraMaximum", {{"dataProvider", Given(Resource::New(1, 30, 1))},
                                                             {"extraTid", ResourcePropertyCode::DURABILITY}})),
            120);
}

TEST_F(ResourceCountProviders, LookupsFollowTheContainer) {
  // Uid 3 is the third wood stack, at index 2 of container 1.
  const Ref<Int64> uid = Int64::New(3);
  const Ptr<DataProvider> live =
      AddBound("DPResourceByUidAndContainer", {{"dpResourceUid", Given(uid)}, {"containerTid", int64_t{1}}});
  const Ptr<DataProvider> held =
      AddBound("DPResourceContainerCheck", {{"dataProvider", Given(uid)}, {"resContainerTid", int64_t{1}}});
  EXPECT_TRUE(Same(live->Value(), Stack(1, 2)));
  EXPECT_TRUE(Shown<Boolean>(held));
  OnWorker([&] { ResourceManager::Instance()->GetResourceContainer(1)->Resources()->DelItem(2); });
  Step();
  EXPECT_FALSE(live->Value());
  EXPECT_FALSE(Shown<Boolean>(held));
  // A new stack object with the same uid is picked up, because the lookup goes by uid and not by
  // the object it found first.
  OnWorker(
      [&] { ResourceManager::Instance()->GetResourceContainer(1)->Resources()->AddItem(Resource::New(3, kWood, 1)); });
  Step();
  EXPECT_EQ(Cast<Resource>(live->Value())->Uid(), 3);
  EXPECT_TRUE(Shown<Boolean>(held));
  int assigned = 0;
  const Subscription sets = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { assigned += Same(target, held->Value()); });
  // One edit adds a stack of another uid and one deletes it. The answer stays true throughout, so
  // only the number of writes shows what was heard.
  OnWorker([&] {
    const Ptr<ResourceContainer> container = ResourceManager::Instance()->GetResourceContainer(1);
    const Ref<Resource> other = Resource::New(9, kWood, 1);
    container->Resources()->AddItem(other);
    container->Resources()->DelItem(container->Resources()->GetItemIndex(other));
  });
  Step();
  EXPECT_EQ(assigned, 2) << "another uid's stack is heard only through the list's change after each edit";
  // A container that doesn't exist gives no value at all, which differs from the false given for a
  // uid that isn't in its container.
  EXPECT_FALSE(
      AddBound("DPResourceContainerCheck", {{"dataProvider", Given(uid)}, {"resContainerTid", int64_t{77}}})->Value());
}

TEST_F(ResourceCountProviders, ABagSlotShowsWhatTheViewSets) {
  // The slot holds a uid and an index that the view sets; the index provider reads the slot
  // through its component field and gives -1 when none is set.
  const Ptr<DPBagItemResourceUid> slot = AddBound<DPBagItemResourceUid>("DPBagItemResourceUid");
  const Ptr<DataProvider> index = AddBound("DPBagItemIndex", {{"component", Ptr<Component>(slot)}});
  EXPECT_EQ(Shown<Int64>(AddBound("DPBagItemIndex")), -1);
  int raised = 0;
  const Subscription heard = slot->OnIndexChanged.Subscribe([&](int32_t) { ++raised; });
  slot->SetUid(42);
  // The event is raised when the index changes, so the second call with the same 4 adds nothing.
  slot->SetIndex(4);
  slot->SetIndex(4);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(Shown<Int64>(slot), 42);
  EXPECT_EQ(Shown<Int64>(index), 4);
}

}  // namespace
}  // namespace project

/*
 * Checks the game's resource rules against one shared set of tables: defaults for unknown ids,
 * extras, packages, capsules, containers, display order and boxes. The fixture installs the tables
 * and starts the managers; the tests then ask the ResourceImplement or go through the inventory
 * and ResourceBox. Several tests use the same rows, so changing one can alter more than one
 * expected result.
 */
#include "base/system/random.h"
#include "orvanta/resource/resource_box.h"
#include "rules/common.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/game_resources.h"

namespace rules {
namespace {

using testing::ElementsAre;
using testing::Pair;

constexpr std::string_view kRuleTables = R"(
table ResourceTypeTable
  901  sorting=3 properties=[5, 6] values=[1, 9] max_values=[0, 4]
  902  sorting=2
  903
table ResourceTable  db_type=2
  10  type=[901, 902] level=1 properties=[5, 8] values=[7, 1] max_values=[0, 0]
  12  type=[901] level=1 properties=[6] values=[8]
  20  type=[901] level=1
  15  type=[901] level=2
  30  type=[902]
  40  type=[903]
  50  type=[ResourceTypeCode.CONTAINER] db_type=3
  51  type=[ResourceTypeCode.LIQUID, 903]
  52  type=[ResourceTypeCode.LIQUID]
  MINUTE  type=[ResourceTypeCode.TIME]
  61  type=[ResourceTypeCode.BOX, ResourceTypeCode.BOX_ALL]
  62  type=[ResourceTypeCode.BOX, ResourceTypeCode.BOX_ALL]
  63  type=[ResourceTypeCode.BOX, ResourceTypeCode.BOX_ANY]
  64  type=[ResourceTypeCode.BOX, ResourceTypeCode.BOX_RANDOM]
  65  type=[ResourceTypeCode.BOX, ResourceTypeCode.BOX_RANDOM]
  66  type=[ResourceTypeCode.BOX, ResourceTypeCode.BOX_RANDOM]
  67  type=[ResourceTypeCode.BOX, ResourceTypeCode.BOX_RANDOM]
  68  type=[ResourceTypeCode.BOX, ResourceTypeCode.BOX_ALL]
table ContainerTable
  50  types=[903] capacity=5
table ResourcePackageTable
  1  resource=[20, 999, ResourceCode.MINUTE] count=[3, 1, 2]
table CapsuleTable
  20  flow_tid=7 property=1
  30  flow_tid=8
table CapsuleDynamicPropertyTable
  1  properties=[4, 5, 4] values=[1, 2, 3]
table BoxAllTable
  61  resource=[20, 62, 63, 65] count=[2, 3, 1, 2]
  62  resource=[30] count=[1] manual_unpack
  68  resource=[67] count=[2]
table BoxAnyTable
  63  resource=[20, 30, 40] count=[1, 2, 3]
table BoxRandomTable
  64  resource=[10, 20, 30, 40] count=[1, 2, 3, 4] weight=[0, 5, 0, 5]
  65  resource=[40, 30] count=[1, 1] weight=[0, 0]
  66
  67  resource=[40] count=[1] weight=[1] manual_unpack
)";

// The initializer of the member rules runs before the constructor body, so the game resources are
// installed first, then the content, and the managers start last.
class ResourceRules : public RuntimeTest {
 protected:
  ResourceRules() {
    InstallGameContent(std::string(kInventoryContent) + std::string(kRuleTables));
    Start<TransactionManager, ResourceManager>();
  }

  // Gives "shut" when the box does not open; an empty text means that it opened and held nothing.
  static std::string Opened(Tid box, const Any& param = {}) {
    CountMap contents;
    if (!ResourceBox::Open(box, param, contents)) return "shut";
    std::string text;
    for (const auto& [tid, count] : contents) text += Format("{0}x{1} ", tid, count);
    return text;
  }

  const std::shared_ptr<ResourceImplement> rules = InstallGameResources();
};

TEST_F(ResourceRules, WhatHasNoRowHasNoHomeAndNoLimit) {
  EXPECT_EQ(rules->GetResourceContainer(999), 0);
  EXPECT_EQ(rules->GetResourceMaxSuperposition(999), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(rules->GetContainerType(999), ContainerType::Resource);
  EXPECT_TRUE(rules->GetResourceExtraDefault(999).empty());
  EXPECT_TRUE(rules->ParseResourcePackage(999, nullptr).resources.empty());
  EXPECT_FALSE(rules->GetBindEntity(999));
}

TEST_F(ResourceRules, TypesDeclareTheExtrasAndTheRowOverridesThem) {
  std::vector<std::pair<int64_t, int64_t>> extras;
  for (const auto& [id, value] : rules->GetResourceExtraDefault(10))
    extras.emplace_back(id, Cast<Int64>(value)->Value());
  // For 5 the row's 7 replaces the type's 1, and a maximum of 0 sets no limit. For 6 the type's 9
  // is cut to its maximum of 4. Property 8 is left out, since neither type of the item declares
  // it.
  EXPECT_THAT(extras, ElementsAre(Pair(5, 7), Pair(6, 4)));
  EXPECT_EQ(rules->GetResourceExtraMax(10, 6), 4);

  extras.clear();
  for (const auto& [id, value] : rules->GetResourceExtraDefault(12))
    extras.emplace_back(id, Cast<Int64>(value)->Value());
  EXPECT_THAT(extras, ElementsAre(Pair(5, 1), Pair(6, 8))) << "a row that leaves its maximums out has none";
}

TEST_F(ResourceRules, APackageSeparatesItsTimeFromItsItems) {
  const auto doubled = rules->ParseResourcePackage(1, [](int64_t count) { return count * 2; });
  // Item 999 has no row and is left out, and 3 of item 20 become 6. The 2 minutes double to 4,
  // which is 240'000 ms.
  EXPECT_THAT(doubled.resources, ElementsAre(Pair(20, 6)));
  EXPECT_EQ(doubled.time, 240'000);
  EXPECT_EQ(rules->ParseResourcePackage(1, nullptr).time, 120'000);
}

TEST_F(ResourceRules, ACapsuleNamesItsFlowAndProperties) {
  EXPECT_EQ(rules->GetBindEntity(20).value().flowTid, 7);
  // Property 4 is listed twice, with 1 and then 3, and the later value counts.
  EXPECT_THAT(rules->GetBindEntity(20).value().dynamicPropertyMap, ElementsAre(Pair(4, 3), Pair(5, 2)));
  EXPECT_TRUE(rules->GetBindEntity(30).value().dynamicPropertyMap.Empty());
}

TEST_F(ResourceRules, AContainerItemHoldsOnlyItsOwnTypes) {
  const Ptr<ResourceManager> inventory = ResourceManager::Instance();
  OnWorker([&] {
    LogInInventory({{50, 1}});
    // Container 50 takes type 903 only, up to 5. Liquid 52 lacks that type and is not taken in; of
    // the 9 units of 51 five fit, and removing one leaves 4. Extras 2 and 3 hold the tid and the
    // amount.
    for (const Tid liquid : {52, 51}) inventory->Change(0, {.addList = inventory->Create(liquid, 9)});
    EXPECT_TRUE(inventory->Change(0, {.subTidMap = {{51, 1}}}));
  });
  EXPECT_EQ(Format("{0}x{1}", inventory->GetResource(1)->GetExtra(2), inventory->GetResource(1)->GetExtra(3)), "51x4");
}

TEST_F(ResourceRules, TheDisplayOrderIsRankLevelTidCount) {
  ResourceArray stacks;
  for (const auto& [tid, count] : {std::pair(40, 1), {10, 1}, {999, 1}, {10, 5}, {20, 1}, {15, 1}, {30, 1}}) {
    stacks.push_back(Resource::New(std::ssize(stacks) + 1, tid, count));
  }
  const auto container = ResourceContainer::New(9, stacks);
  ResourceImplement::Sorting(container);
  // Rank 2 (30) comes before rank 3. Within a rank the higher level goes first (15), then the
  // higher tid (20 before 10), then the higher count (5 before 1). 999 and 40 have no rank and
  // come last.
  EXPECT_EQ(StacksText(container->Resources()->Value()), "30x1 15x1 20x1 10x5 10x1 999x1 40x1");
}

TEST_F(ResourceRules, BoxesOpenByTheirKind) {
  // Box 62 must be opened by hand and 63 needs a choice, so both stay whole. The two boxes 65 are
  // opened, and since all their weights are 0, each gives its first entry, 40.
  EXPECT_EQ(Opened(61, 0), "20x2 62x3 63x1 40x2 ");
  EXPECT_EQ(Opened(62), "30x1 ");
  EXPECT_EQ(Opened(63, 0), "20x1 ");
  EXPECT_EQ(Opened(63, 2), "40x3 ");
  for (const Any& choice : {Any(), Any(3), Any(-1), Any("2")}) EXPECT_EQ(Opened(63, choice), "shut");
  EXPECT_EQ(Opened(66), "");
  EXPECT_EQ(Opened(67), "40x1 ");
  EXPECT_EQ(Opened(68), "67x2 ") << "a box to be opened by hand stays whole inside another";
  EXPECT_EQ(Opened(20), "shut");

  // The weights 0, 5, 0, 5 sum to 10, so draws below 0.5 give item 20 and the others item 40. Item
  // 10 has weight 0 and is not picked even by a draw of 0.
  Random::Script({0, 0.49, 0.5, 0.99});
  for (const char* drawn : {"20x2 ", "20x2 ", "40x4 ", "40x4 "}) EXPECT_EQ(Opened(64), drawn);
}

}  // namespace
}  // namespace rules

/*
 * Builds fight abilities from JSON assets and checks what comes out. ReadAbilities takes a list of
 * abilityIds and node records, and the nodes are then reached through Abilities() for the roots or
 * GetNode for a single id. Some tests go without the JSON and fill a NodeRecord or call
 * StoreAtPath directly. The last ones copy subtrees from one asset into another and hand an asset
 * to a Fight, whose copies arrive during Settle.
 */
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/common.h"

#include "support/base/log_capture.h"
#include "support/fight_scene/probe_nodes.h"

namespace fight_scene {
namespace {

// Holds several odd cases at once: root 77 has no record, node 6 has a class that does not exist,
// node 4 has a field its class lacks, and ability 2 lists its children against the order of their
// records.
constexpr std::string_view kAsset = R"({
  "abilityIds": [5, 2, 77],
  "nodes": [
    {"$type": "Fight.Container.Ability", "id": 2, "children": [9, 4]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 4, "power": 3, "unknown": 1},
    {"$type": "Fight.Container.Ability", "id": 5, "isPassivity": false},
    {"$type": "No.Such.Node", "id": 6},
    {"$type": "Tests.Fight.ProbeEffect", "id": 9, "followParent": false}
  ]
})";

TEST_F(FightTest, AssetsBuildRootsInTheirOrderAndChildrenInRecordOrder) {
  const LogCapture log;
  auto asset = ReadAbilities(kAsset);
  const auto& abilities = asset->Abilities();
  // The roots follow abilityIds, not the records, where 2 comes before 5. Id 77 finds no record
  // and leaves no empty entry behind.
  EXPECT_EQ(Ids(abilities), (std::vector<uint32_t>{5, 2}));
  // Authored as [9, 4], yet 4 comes first because its record stands before that of 9.
  EXPECT_EQ(Ids(abilities[1]->Effects()), (std::vector<uint32_t>{4, 9}));
  EXPECT_EQ(Cast<ProbeEffect>(asset->GetNode(4))->power, 3);
  EXPECT_FALSE(Cast<FightEffect>(asset->GetNode(9))->followParent);
  EXPECT_FALSE(asset->GetNode(6));
  // The unknown class is warned of, by its file, place and name; the known classes are not.
  std::vector<std::string> unknown;
  for (const std::string& warning : log.Warnings())
    if (warning.find("unknown class") != std::string::npos) unknown.push_back(warning);
  // Node 3 is the zero-based place in the nodes array, not the id, which is 6. Comparing the whole
  // list also shows that the warning came once.
  EXPECT_EQ(unknown, std::vector<std::string>{"test.abilities: node 3 of unknown class No.Such.Node is left out"});
  EXPECT_TRUE(Same(asset->GetParent(9), abilities[1]));
  // Five records, less the one of unknown class.
  EXPECT_EQ(asset->GetNodes().size(), 4u);
  const auto errors = TakeErrors();
  EXPECT_EQ(errors.size(), 0u);

  // The Ref keeps the first ability alive past Clear, after which Abilities() builds new objects
  // from the same records. The old ability still has its two effects.
  Ref<Ability> before = abilities[1];
  asset->Clear();
  EXPECT_FALSE(Same(asset->Abilities()[1], before));
  EXPECT_EQ(before->Effects().size(), 2u);
}

TEST_F(FightTest, ARecordSetsOnlyTheFieldsThatHaveBothANameAndAValue) {
  const LogCapture log;
  // The first round has one name for two values, the second two names for one value. In both,
  // power pairs with 3 and the rest has no partner.
  for (const auto& [names, values] :
       {std::pair<std::vector<std::string>, std::vector<std::string>>{{"power"}, {"3", "false"}},
        {{"power", "followParent"}, {"3"}}}) {
    asset::NodeRecord record;
    record.typeName = "Tests.Fight.ProbeEffect";
    record.fieldNames = names;
    record.fieldValues = values;
    const Ref<ProbeEffect> linked = Make<ProbeEffect>();
    // Objects stored at paths pair off the same way.
    record.objectFieldNames =
        names.size() == 1 ? std::vector<std::string>{"next"} : std::vector<std::string>{"next", "hold.node"};
    record.objectFieldValues =
        names.size() == 1 ? std::vector<Ref<RefCounted>>{linked, linked} : std::vector<Ref<RefCounted>>{linked};
    const Ptr<ProbeEffect> node = Cast<ProbeEffect>(record.FightNode("test.abilities"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->power, 3);
    EXPECT_TRUE(node->followParent) << "the unpaired name or value is left alone";
    EXPECT_TRUE(Same(node->next, linked));
    EXPECT_FALSE(node->hold.node);
  }
  EXPECT_THAT(log.Warnings(), testing::IsEmpty());
}

TEST_F(FightTest, ARootThatIsNoAbilityStopsTheBuild) {
  auto asset = ReadAbilities(R"({"abilityIds": [4], "nodes": [{"$type": "Tests.Fight.ProbeEffect", "id": 4}]})");
  // The cast to Ability happens when the roots are built, so reading the same asset one line
  // earlier must not throw.
  EXPECT_THROW(asset->Abilities(), CastError);
}

TEST_F(FightTest, AFieldThatTheClassDoesNotHaveIsSkippedWithoutAWord) {
  const LogCapture log;
  asset::NodeRecord record;
  record.typeName = "Tests.Fight.ProbeEffect";
  // The unknown name comes first on purpose: skipping it must also skip its value, so that power
  // gets 3 and not 7.
  record.fieldNames = {"strength", "power"};
  record.fieldValues = {"7", "3"};
  const Ptr<ProbeEffect> node = Cast<ProbeEffect>(record.FightNode("test.abilities"));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->power, 3);
  EXPECT_THAT(log.Warnings(), testing::IsEmpty());
}

TEST_F(FightTest, NestedContainersHandTheirEffectsToTheAbilityInAnyRecordOrder) {
  // Children before their parents: each container must find its own container first, through the one above it.
  auto asset = ReadAbilities(R"({"abilityIds": [1], "nodes": [
    {"$type": "Tests.Fight.ProbeEffect", "id": 30},
    {"$type": "Fight.Effect.FightEffectContainer", "id": 20, "children": [30]},
    {"$type": "Fight.Effect.FightEffectContainer", "id": 10, "children": [20]},
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]}]})");
  const auto& abilities = asset->Abilities();
  ASSERT_EQ(abilities.size(), 1u);
  // Sorted because the order among nested effects is not what is tested here.
  std::vector<uint32_t> ids = Ids(abilities[0]->Effects());
  std::ranges::sort(ids);
  // The containers 10 and 20 count as effects of the ability themselves, beside the probe 30 that
  // they lead to.
  EXPECT_EQ(ids, (std::vector<uint32_t>{10, 20, 30}));
  // The parent is the ability at the top, not container 20, which lists 30 as its child.
  EXPECT_TRUE(Same(Cast<FightEffect>(asset->GetNode(30))->Parent(), abilities[0]));
}

TEST_F(FightTest, AContainerThatNothingHoldsIsLoadedAlongWithTheRest) {
  auto asset = ReadAbilities(R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1},
    {"$type": "Fight.Effect.FightEffectContainer", "id": 40, "children": [41]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 41}]})");
  EXPECT_EQ(asset->Abilities().size(), 1u);
  EXPECT_TRUE(asset->GetNode(40) && asset->GetNode(41));
}

TEST_F(FightTest, AuthoredIdsThatLeadBackIntoThemselvesEndTheWalk) {
  // Containers 10 and 20 name each other as children, so following holders upwards from either
  // goes 20, 10, 20 and never meets an ability. Ability 1 stands apart and must still be built.
  auto asset = ReadAbilities(R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Effect.FightEffectContainer", "id": 20, "children": [10]},
    {"$type": "Fight.Effect.FightEffectContainer", "id": 10, "children": [20]},
    {"$type": "Fight.Container.Ability", "id": 1}]})");
  EXPECT_EQ(asset->Abilities().size(), 1u);
}

TEST_F(FightTest, PathsGrowArraysToTheElementTheyName) {
  auto node = Make<ProbeEffect>();
  auto other = Make<Ability>();
  node->links = {Make<Ability>()};
  const Ref<Node> first = node->links[0];
  // Naming element 3 of a list of one grows it to four: element 0 stays, 1 and 2 are empty, and 3
  // takes the object.
  ASSERT_TRUE(asset::StoreAtPath(*node, "links.Array[3]", other.Get()));
  ASSERT_EQ(node->links.size(), 4u);
  EXPECT_TRUE(Same(node->links[0], first));
  EXPECT_FALSE(node->links[1]);
  EXPECT_TRUE(Same(node->links[3], other));

  // The path below steps through this object, so it has to be there first.
  node->next = Make<ProbeEffect>();
  ASSERT_TRUE(asset::StoreAtPath(*node, "next.links.Array[0]", other.Get()));
  EXPECT_TRUE(Same(node->next->links[0], other));

  // Records on the way are stepped into where they stand, alone or as array elements.
  ASSERT_TRUE(asset::StoreAtPath(*node, "hold.node", other.Get()));
  EXPECT_TRUE(Same(node->hold.node, other));
  ASSERT_TRUE(asset::StoreAtPath(*node, "holds.Array[1].node", other.Get()));
  ASSERT_EQ(node->holds.size(), 2u);
  EXPECT_FALSE(node->holds[0].node);
  EXPECT_TRUE(Same(node->holds[1].node, other));

  // Covers a missing name at the top and further down, an index on a field that is no array, and
  // an index that is not a number.
  for (std::string_view bad :
       {"nothing", "power.Array[1]", "links.Array[x]", "next.nothing", "hold.nothing", "hold.node.power"})
    EXPECT_FALSE(asset::StoreAtPath(*node, bad, other.Get())) << bad;

  // An index goes up to 2^20, so that a corrupt path cannot ask for any amount of memory.
  ASSERT_TRUE(asset::StoreAtPath(*node, "links.Array[1048576]", other.Get()));
  EXPECT_EQ(node->links.size(), 1048577u);
  EXPECT_FALSE(asset::StoreAtPath(*node, "links.Array[1048577]", other.Get()));
  EXPECT_EQ(node->links.size(), 1048577u);
}

TEST_F(FightTest, ACopiedSubtreeGetsIdsUnderItsNewParent) {
  auto source = ReadAbilities(kAsset);
  auto into = ReadAbilities(R"({"abilityIds": [3], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 3, "children": [700]},
    {"$type": "Tests.Fight.ProbeEffect", "id": 700}]})");
  // The copy does not keep its source id 4. Its new id lies above 700, the child that ability 3
  // has already.
  EXPECT_EQ(into->CopySubtree(*source, 4, 3), 769u);
  // With parent 0 the copy becomes a root, and its id follows the highest root, 3, whatever larger
  // ids the effects have.
  const uint32_t root = into->CopySubtree(*source, 2, 0);
  EXPECT_EQ(root, 4u);
  auto copied = Cast<Ability>(into->GetNode(root));
  ASSERT_EQ(copied->children.size(), 2u);
  // For root 4, (4 + 256) & ~0xFF is 256, times 4 is 1024, plus 1 is 1025.
  EXPECT_EQ(copied->children[0], ((4u + 256u) & ~0xFFu) * 4u + 1);
  EXPECT_THAT(into->abilityIds, testing::ElementsAre(3u, 4u)) << "a copied root is one of the roots";
  EXPECT_EQ(into->CopySubtree(*source, 2, 0), 5u);
  EXPECT_EQ(into->CopySubtree(*source, 5, 3), 6u) << "an ability goes among the roots, whatever parent it is given";
  EXPECT_THAT(into->abilityIds, testing::ElementsAre(3u, 4u, 5u, 6u));
}

TEST_F(FightTest, InitialiseCopiesOnTheWorkerAndSkipsAStaleCompletion) {
  auto asset = ReadAbilities(kAsset);
  auto fight = Make<Fight>();
  int called = 0;
  EXPECT_FALSE(fight->IsInitialized());
  // Without an asset there is nothing to copy, so the callback runs before Initialize returns.
  fight->Initialize(nullptr, nullptr, nullptr, [&] { ++called; });
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(fight->IsInitialized());
  fight->Initialize(nullptr, asset, nullptr, [&] { ++called; });
  // With an asset the callback waits: the count stays at 1 until Settle lets the copies come in.
  EXPECT_EQ(called, 1);
  Settle();
  EXPECT_EQ(called, 2);
  EXPECT_EQ(Ids(fight->AbilityList()), (std::vector<uint32_t>{5, 2}));
  // The fight works on copies, so what it does to its abilities does not reach the objects of the
  // asset.
  EXPECT_FALSE(Same(fight->AbilityList()[0], asset->Abilities()[0]));

  fight->Dispose();
  fight->Initialize(nullptr, asset, nullptr, [&] { ++called; });
  // Disposed while the copies are still on their way; the Settle below gives the late completion
  // its chance to run.
  fight->Dispose();
  Settle();
  EXPECT_EQ(called, 2) << "disposed before its copies came, the fight takes none";
  EXPECT_FALSE(fight->IsInitialized());
  EXPECT_TRUE(fight->AbilityList().empty());
}

}  // namespace
}  // namespace fight_scene

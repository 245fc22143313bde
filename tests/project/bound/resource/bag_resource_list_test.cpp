/*
 * Drives a BagResourceList on a small screen built from JSON and checks the column of nodes it
 * lays out for a container's contents. The fixture installs tables, starts the managers and fills
 * the inventory on the worker before it shows the screen, so the list finds its data in place.
 * Tests then act along two paths: Store writes a provider the list is bound to, and Change alters
 * game data on the worker and steps. Column turns the nodes under Bag/Content into short strings,
 * so a whole layout is compared at once. A derived fixture adds a filter switch beside the list.
 */
#include "project/bound/resource/bag_resource_list.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/resource/bag_item.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_resources.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using testing::ElementsAre;

/// The bag (1) has 10 slots and holds five stacks, two of them of type 6; the dungeon pack (10) holds two; the
/// warehouse (2) is empty. Bag level 1 has a next level, level 2 none.
class BagList : public ScreenTest {
 protected:
  void SetUp() override {
    // Tids 20 and 40 take type 5 from the table's header line, 30 overrides it with 6, and 50
    // moves to db_type 4, whose container is 10. Uids 2 and 4, both of tid 30, are therefore the
    // pair that the type filters below single out.
    InstallGameContent(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  1  base_capacity=10
  2  base_capacity=20
  10  base_capacity=5
table ResourceDBTypeTable
  2  container=1 repeat_num=1
  4  container=10 repeat_num=1
table ResourceTable  db_type=2 type=[5]
  20
  30  type=[6]
  40
  50  db_type=4
table BagCapacityTable
  1  next=2
  2  next=0
)");
    m_Rules = InstallGameResources();
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, ResourceManager>();
    // Login comes first, because the containers filled next belong to the inventory it sets up.
    OnWorker([&] {
      LogInInventory();
      for (const auto& [uid, tid] : {std::pair{1, 20}, {2, 30}, {3, 20}, {4, 30}, {5, 40}})
        Container(1)->AddResource(1, Resource::New(uid, tid, 1));
      for (const Uid uid : {6, 7}) Container(10)->AddResource(10, Resource::New(uid, 50, 1));
      // Level 1 has next=2, so the list starts out with its expand button.
      TarnwickManager::Instance()->GetDynamicProperties()->SetItem(logic::DynamicPropertyCode::G_CAPACITY_FOR_BAG,
                                                                   Int64::New(1));
    });
    Step();
    // Beside() is virtual and is called from SetUp, after construction, so a derived fixture's
    // nodes are the ones used. Its text is pasted right before "Tid", hence the comma it has to
    // bring.
    Show(std::string(Beside()) +
         R"("Tid": {"components": {"DPStorageForInt64": {}}}, "Count": {"components": {"DPStorageForInt64": {}}},
      "Bag": {"components": {"RectTransform": {}, "BagResourceList": {"dpContainerTid": "../Tid",
          "dpsResourceCount": "../Count", "content": "Content", "recycledItemContent": "Parked",
          "resourceItem": "Parked/Item", "dungeonItem": "Parked/Dungeon", "blankItem": "Parked/Blank",
          "expandButtonItem": "Parked/Expand"}},
        "children": {"Content": {"components": {"RectTransform": {}}}, "Parked": {"components": {"RectTransform": {}},
          "children": {"Item": {"components": {"DPBagItemResourceUid": {}}},
            "Dungeon": {"components": {"DPBagItemResourceUid": {}}}, "Blank": {}, "Expand": {}}}}})");
    Store("Tid", 1);
  }
  /// More nodes of the screen, before the list's, each followed by a comma.
  virtual std::string_view Beside() const { return ""; }
  // The action is set on the class, not on this fixture, so it is cleared by hand to keep it out
  // of the next test. m_Rules is still alive here, as members are destroyed only after TearDown.
  void TearDown() override {
    ScreenTest::TearDown();
    ResourceManager::SetExternalAction(nullptr);
  }
  static Ptr<ResourceContainer> Container(Tid tid) { return ResourceManager::Instance()->GetResourceContainer(tid); }
  BagResourceList& Bag() const { return Part<BagResourceList>("Bag"); }
  /// What the column shows, in order: "uid" for an item, "d uid" for a dungeon item, "_" for a blank, "+" for the
  /// button. Each item's index must be its place.
  std::vector<std::string> Column() const {
    std::vector<std::string> shown;
    const Ptr<SceneObject> column = Node("Bag/Content");
    for (int i = 0; i < column->ChildCount(); ++i) {
      const Ptr<SceneObject> child = column->Child(i);
      // The uid component tells an item from a blank or the button, which carry none. Dungeon
      // items are numbered in the same run as the stacks: after five stacks, d6 must report index
      // 5.
      if (const Ptr<DPBagItemResourceUid> uid = child->FindComponent<DPBagItemResourceUid>()) {
        EXPECT_EQ(uid->Index(), i) << child->Name();
        shown.push_back(Format(child->Name() == "Dungeon" ? "d{0}" : "{0}", Shown<Int64>(uid)));
      } else {
        shown.push_back(child->Name() == "Expand" ? "+" : "_");
      }
    }
    return shown;
  }
  // The Step after the worker's change lets the list take it up; a column read before that could
  // still show the old layout.
  void Change(const std::function<void()>& change) {
    OnWorker(change);
    Step();
  }

  std::shared_ptr<ResourceImplement> m_Rules;
};

TEST_F(BagList, TheBagShowsItsStacksTheDungeonPackBlanksAndTheButton) {
  // Blanks fill up the bag's own capacity after both kinds of item: 10 - 5 - 2 = 3. The dungeon
  // pack's 5 slots add none, and the count of 7 leaves out blanks and button.
  EXPECT_THAT(Column(), ElementsAre("1", "2", "3", "4", "5", "d6", "d7", "_", "_", "_", "+"));
  EXPECT_EQ(Stored<Int64>("Count"), 7);

  Store("Tid", 2);
  EXPECT_TRUE(Column().empty()) << "the warehouse has no dungeon items, blanks or button";
  // ResourceContainerTable has no row 99. The column is already empty from the warehouse, so a
  // view that stays is an empty one here.
  Store("Tid", 99);
  EXPECT_TRUE(Column().empty()) << "no container: the view stays";
  Store("Tid", 1);
  EXPECT_EQ(Column().size(), 11u);
}

// A provider that starts afresh hands over a new value: the list follows the new tid, and writes its count again.
TEST_F(BagList, TheListFollowsItsProvidersWhenTheyStartAfresh) {
  Part<DataProvider>("Tid").ReDoInitialize();
  Step();
  Store("Tid", 2);
  EXPECT_TRUE(Column().empty()) << "the warehouse, through the new value";
  Store("Tid", 1);
  ASSERT_EQ(Column().size(), 11u);
  // With the stored count zeroed first, the 7 expected below can only come from a new write by the
  // list.
  Store("Count", 0);
  Part<DataProvider>("Count").ReDoInitialize();
  Step();
  EXPECT_EQ(Stored<Int64>("Count"), 7);
}

TEST_F(BagList, FilteredStacksTakeTheirSlotsAndComeBackInTheirOwnViews) {
  const Ptr<SceneObject> two = Node("Bag/Content")->Child(1);
  const Ref<ResTypeFilter> filter = Make<ResTypeFilter>();
  // Uids 2 and 4 are of type 6 and drop out, while the dungeon items, of type 5, pass. Hidden
  // stacks still use their slots, so the blanks stay at 10 - 7 = 3 although the count falls to 5.
  filter->resourceTypes = {5};
  Bag().AddExtension(filter);
  // Adding the same extension again has no effect of its own: the single DelExtension below brings
  // both stacks back.
  Bag().AddExtension(filter);
  EXPECT_THAT(Column(), ElementsAre("1", "3", "5", "d6", "d7", "_", "_", "_", "+"));
  EXPECT_EQ(Stored<Int64>("Count"), 5);
  Bag().DelExtension(filter);
  EXPECT_THAT(Column(), ElementsAre("1", "2", "3", "4", "5", "d6", "d7", "_", "_", "_", "+"));
  EXPECT_TRUE(Same(Node("Bag/Content")->Child(1), two));

  // Suppression takes away just the blanks and the button; the seven items keep their places.
  const Ref<SuppressBagProcessExtension> suppress = Make<SuppressBagProcessExtension>();
  Bag().AddExtension(suppress);
  EXPECT_THAT(Column(), ElementsAre("1", "2", "3", "4", "5", "d6", "d7"));
  Bag().DelExtension(suppress);
  EXPECT_EQ(Column().size(), 11u);
}

TEST_F(BagList, SingleChangesPlaceEverythingAsARebuildDoes) {
  // A blank that gives way is parked, and taken again when a place comes free.
  const auto parkedBlanks = [&] {
    // The authored Blank also starts out under Parked, so a result of 0 means that not even that
    // node is left there.
    return std::ranges::count_if(Node("Bag/Parked")->ChildrenView(),
                                 [](const Ref<SceneObject>& child) { return child->Name().starts_with("Blank"); });
  };
  // The new stack goes behind the last stack but ahead of the dungeon items, and uses one slot: 10
  // - 6 - 2 = 2 blanks.
  Change([] { Container(1)->AddResource(1, Resource::New(8, 40, 1)); });
  EXPECT_THAT(Column(), ElementsAre("1", "2", "3", "4", "5", "8", "d6", "d7", "_", "_", "+"));
  EXPECT_EQ(parkedBlanks(), 1);
  Change([] { Container(1)->DeleteByUid(2); });
  EXPECT_THAT(Column(), ElementsAre("1", "3", "4", "5", "8", "d6", "d7", "_", "_", "_", "+"));
  EXPECT_EQ(parkedBlanks(), 0);
  // Both removals reach the list within one step. With the dungeon pack empty, the five stacks
  // leave 10 - 5 = 5 blanks.
  Change([] {
    Container(10)->DeleteByUid(6);
    Container(10)->DeleteByUid(7);
  });
  EXPECT_THAT(Column(), ElementsAre("1", "3", "4", "5", "8", "_", "_", "_", "_", "_", "+"));
  Change([] { Container(10)->AddResource(10, Resource::New(9, 50, 1)); });
  EXPECT_THAT(Column(), ElementsAre("1", "3", "4", "5", "8", "d9", "_", "_", "_", "_", "+"))
      << "a first dungeon item follows the stacks";
  // Growth shows as blanks ahead of the button: 12 - 5 - 1 = 6.
  Change([] { Container(1)->SetCapacity(12); });
  EXPECT_THAT(Column(), ElementsAre("1", "3", "4", "5", "8", "d9", "_", "_", "_", "_", "_", "_", "+"));
  EXPECT_EQ(Stored<Int64>("Count"), 6);
  Change([] { Container(10)->AddResource(10, Resource::New(11, 50, 1)); });
  EXPECT_THAT(Column(), ElementsAre("1", "3", "4", "5", "8", "d9", "d11", "_", "_", "_", "_", "_", "+"))
      << "an item follows the one before it, the first included";
}

TEST_F(BagList, TheLastBagLevelHidesTheButtonForGood) {
  const auto level = [] {
    return TarnwickManager::Instance()->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_CAPACITY_FOR_BAG);
  };
  // Level 2 has next=0, so the button goes. Level 1 would have a next level again, yet the button
  // stays away: reaching the last level is final for this list.
  Change([&] { level()->SetValue(2); });
  EXPECT_EQ(Column().back(), "_");
  Change([&] { level()->SetValue(1); });
  EXPECT_EQ(Column().back(), "_") << "no longer followed";
}

TEST_F(BagList, ADestroyedListFollowsNothing) {
  // Once the node is gone, both sources the list had followed are changed, the container and the
  // tid provider. A reaction from the destroyed list that logs an error would fail the last check.
  Destroy(Node("Bag"));
  Step();
  Change([] { Container(1)->AddResource(1, Resource::New(8, 40, 1)); });
  Store("Tid", 2);
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

TEST_F(BagList, TemplatesAuthoredInTheColumnAreParkedBeforeAnythingIsShown) {
  // The four templates start inside the very node whose children are shown. The empty warehouse
  // adds nothing of its own, so the counts of 0 and 4 come from moving the templates alone.
  Show(R"("LooseTid": {"components": {"DPStorageForInt64": {}}},
    "LooseCount": {"components": {"DPStorageForInt64": {}}},
    "Loose": {"components": {"RectTransform": {}, "BagResourceList": {"dpContainerTid": "../LooseTid",
        "dpsResourceCount": "../LooseCount", "content": "Content", "recycledItemContent": "Parked",
        "resourceItem": "Content/Item", "dungeonItem": "Content/Dungeon", "blankItem": "Content/Blank",
        "expandButtonItem": "Content/Expand"}},
      "children": {"Parked": {"components": {"RectTransform": {}}}, "Content": {"components": {"RectTransform": {}},
        "children": {"Item": {"components": {"DPBagItemResourceUid": {}}},
          "Dungeon": {"components": {"DPBagItemResourceUid": {}}}, "Blank": {}, "Expand": {}}}}})");
  Store("LooseTid", 2);
  EXPECT_EQ(Node("Loose/Content")->ChildCount(), 0) << "the empty warehouse shows no template either";
  EXPECT_EQ(Node("Loose/Parked")->ChildCount(), 4);
}

TEST_F(BagList, MissingSettingsOrTemplatesWithoutAUidAreNamed) {
  Show(R"("Bare": {"components": {"BagResourceList": {}}},
    "NoUid": {"components": {"RectTransform": {}, "BagResourceList": {"dpContainerTid": "../Tid", "dpsResourceCount": "../Tid",
      "content": "", "recycledItemContent": "", "resourceItem": "", "blankItem": ""}}},
    "Tid": {"components": {"DPStorageForInt64": {}}})");
  // The first message says that a serialized field must not be empty, the second that the resource
  // item has no DPBagItemResourceUid component. ElementsAre also fixes their order and rules out
  // further errors.
  EXPECT_THAT(TakeErrors(), ElementsAre("序列化字段不应为空！", "资源item没有DPBagItemResourceUid组件！"));
}

/// A switch that narrows the bag to its equipment, type 6 (the dungeon pack holds none).
class EquipmentSwitch : public BagList {
 protected:
  // The switch refers to ../Bag although that node comes later in the same template.
  std::string_view Beside() const override {
    return R"("On": {"components": {"DPStorageForBool": {}}},
      "Switch": {"components": {"DRBagResourceListAddExtForEquipment": {"dpEnable": "../On", "component": "../Bag",
        "extension": {"resourceTypes": [6]}}, "RTEventListener": {"dataRenderer": "."}}},)";
  }
};

TEST_F(EquipmentSwitch, OnShowsOnlyTheFilterWithoutBlanksAndDisposingLeavesTheSuppression) {
  const std::vector<std::string> whole{"1", "2", "3", "4", "5", "d6", "d7", "_", "_", "_", "+"};
  Store("On", false);
  EXPECT_THAT(Column(), testing::ElementsAreArray(whole));
  // On brings two extensions at once: the filter leaves uids 2 and 4, and the suppression removes
  // blanks and button.
  Store("On", true);
  EXPECT_THAT(Column(), ElementsAre("2", "4"));
  Store("On", false);
  EXPECT_THAT(Column(), testing::ElementsAreArray(whole)) << "both extensions go";
  Store("On", true);
  // Deactivated while still on, the switch takes back only its filter. All seven items return,
  // without the three blanks and the button: 7 nodes instead of 11.
  Node("Switch")->SetActive(false);
  Step();
  EXPECT_THAT(Column(), ElementsAre("1", "2", "3", "4", "5", "d6", "d7")) << "the suppression stays";
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

TEST_F(EquipmentSwitch, ASwitchWhoseListWentFirstLetsGoQuietly) {
  Store("On", true);
  // The list is destroyed at once, with no Step in between, so the switch meets a missing list
  // twice: when it hears Off, and again when it is deactivated.
  DestroyNow(Node("Bag"));
  Store("On", false);  // heard with the list gone
  Node("Switch")->SetActive(false);
  Step();
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

}  // namespace
}  // namespace project

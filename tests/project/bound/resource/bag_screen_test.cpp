#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// The backpack on a screen, as a template wires it, over stacks that only committed changes move: how many of its six
/// entries are taken, whether two short stacks can be merged, the wood in it and its warehouse, and the kinds of its
/// wooden things. Stacks hold 10; planks and wood are wooden, stone is not.
class BagScreen : public GameLogicTest {
 protected:
  void SetUp() override {
    PrepareForms(content);
    StartGame<AssetManager, FormManager>();
    Install(R"(
      table ResourceTypeTable
        Wooden = 901
        Heavy = 902
      table ResourceTable  db_type=2
        Plank = 10  type=[Wooden]
        Wood = 11  type=[Wooden]
        Stone = 12  type=[Heavy]
      table ResourcePackageTable
        Planks = 41  resource=[Plank] count=[3]
        Logs = 42  resource=[Wood] count=[5]
        Stones = 43  resource=[Stone] count=[2]
        Fence = 44  resource=[Wood] count=[6]
        Shelf = 45  resource=[Plank] count=[3]
      extend Subject
        flow SawPlanks = 921
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Planks
          RESOURCE_HANDLE_OUTPUT  CONTAINER=0
        flow CutLogs = 922
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Logs
          RESOURCE_HANDLE_OUTPUT  CONTAINER=0
        flow Quarry = 923
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Stones
          RESOURCE_HANDLE_OUTPUT  CONTAINER=0
        flow BuildFence = 924
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Fence
          RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0
        flow UsePlanks = 925
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Shelf
          RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0
    )");
    LogIn({{"Wood", 14}});
    screen = OpenForm(content, "bag", R"(
      "Bag": {"components": {"DPDefaultForInt64": {"value": 1}}},
      "Used": {"components": {"DPResContainerCapacityUsage": {"dpResContainerTid": "/Bag"}}},
      "Merge": {"components": {"DRResourceContainerCanMerge": {"dataProvider": "/Bag"},
        "DRSceneObjectActive": {"dataProvider": ":DRResourceContainerCanMerge", "engineObject": "Button",
          "hideOnDefault": true},
        "RTEventListener": {"dataRenderer": ":DRSceneObjectActive"}},
        "children": {"Button": {"active": false}}},
      "WoodTid": {"components": {"DPDefaultForInt64": {"value": 11}}},
      "Wood": {"components": {"DPResourceCountForRelativeContainer": {"resTidProvider": "/WoodTid", "containerTid": 1}}},
      "Wooden": {"components": {"DPResourcesByCustomContainerAndCustomResourceTypes": {"containerTid": 1,
        "resourceTypes": [901]}}},
      "Kinds": {"components": {"DPResourceTidListByResources": {"dpResources": "/Wooden"}}}
    )");
    Step(3);
  }

  Ptr<DataProvider> Node(std::string_view path) const {
    const Ptr<SceneObject> node = screen->FindChild(path);
    return node ? node->FindComponent<DataProvider>() : nullptr;
  }
  bool Shows(std::string_view path) const {
    const Ptr<SceneObject> node = screen->FindChild(path);
    return node && node->IsActive();
  }
  void Do(Named flow) {
    ASSERT_TRUE(Run(Subject(), flow)) << flow.name;
    Settle();
    Step(2);
  }
  /// A stack of the backpack keeps only this many, in a committed change.
  void Split(int index, int64_t count) {
    CommitOnWorker([&] { Inventory().GetResourceContainer(1)->Resources()->GetItem(index)->SetCount(count); });
    Settle();
    Step(2);
  }
  /// The backpack's stacks, as tid:count.
  static std::string Stacks() {
    std::string shown;
    for (const Ref<Resource>& stack : *Inventory().GetResourceContainer(1)->Resources()) {
      shown += Format("{0}{1}:{2}", shown.empty() ? "" : " ", stack->Tid(), stack->Count());
    }
    return shown;
  }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(BagScreen, TheBagFollowsTheStacksThatCommittedChangesMove) {
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* stacks;  // what that has left, to read the rest by
    int64_t used;
    bool merge;
    int64_t wood;
    const char* kinds;
  };
  // One backpack throughout: each case goes on from the one before.
  const Case cases[] = {
      {"as logged in", [] {}, "11:10 11:4", 2, false, 14, "[11]"},
      {"planks: an addition sorts the kinds largest first", [&] { Do("Subject.SawPlanks"); }, "11:10 11:4 10:3", 3,
       false, 14, "[11, 10]"},
      {"stone is not wooden", [&] { Do("Subject.Quarry"); }, "11:10 11:4 10:3 12:2", 4, false, 14, "[11, 10]"},
      {"a fence takes wood", [&] { Do("Subject.BuildFence"); }, "11:8 10:3 12:2", 3, false, 8, "[11, 10]"},
      {"logs fill the short stack", [&] { Do("Subject.CutLogs"); }, "11:10 10:3 12:2 11:3", 4, false, 13, "[11, 10]"},
      {"a full stack split: two short ones", [&] { Split(0, 6); }, "11:6 10:3 12:2 11:3", 4, true, 9, "[11, 10]"},
      {"the planks used up", [&] { Do("Subject.UsePlanks"); }, "11:6 12:2 11:3", 3, true, 9, "[11]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(c.act());
    EXPECT_EQ(Stacks(), c.stacks);
    EXPECT_EQ(Shown<Int64>(Node("Used")), c.used);
    EXPECT_EQ(Shows("Merge/Button"), c.merge);
    EXPECT_EQ(Shown<Int64>(Node("Wood")), c.wood);
    EXPECT_EQ(Dump(Node("Kinds")->Value()), c.kinds);
  }
}

}  // namespace
}  // namespace project

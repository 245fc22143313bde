/*
 * Checks the data source that lists the uids of a resource container, chosen by a tid in one
 * storage, and writes their number to another. Resources change on the worker, and a step follows
 * before the results are read. The tests then compare the container itself, the source's list, the
 * stored count, the events raised and the list view's children, which must all agree. Other tests
 * make sure that a source stops following once it is destroyed or disposed of.
 */
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "project/ui/list/test_key_item.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

using testing::ElementsAre;

/// A list view over the container source, with the container's tid in a storage and the count in another.
class ContainerList : public ScreenTest {
 protected:
  // The order matters: content is installed before the resources built on it, the form root is
  // written before it is instantiated, and the logic starts before the log-in. The list is shown
  // last, with no tid stored yet, so each test picks its container itself.
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=3
  20
  30
)");
    m_Rules = InstallGameResources();
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, ResourceManager>();
    OnWorker([&] { LogInInventory({{20, 2}, {30, 1}}); });
    Step();
    Show(R"("Tid": {"components": {"DPStorageForInt64": {}}}, "Count": {"components": {"DPStorageForInt64": {}}},
      "List": {"components": {"ContainerResUidListDataSource": {"dpContainerTid": "../Tid", "dpsResUidCount": "../Count"},
        "ItemListViewForInt64": {"dataSource": ":ContainerResUidListDataSource", "content": "Content",
          "suppressedItemContainer": "Suppressed", "controller": {"itemTemplate": "Suppressed/Item"}}},
        "children": {"Content": {}, "Suppressed": {"components": {"RectTransform": {}},
          "children": {"Item": {"components": {"TestKeyItem": {}}}}}}})");
  }
  IItemListDataSourceOf<int64_t>& Source() const { return Part<IItemListDataSourceOf<int64_t>>("List"); }
  static Ptr<ResourceContainer> Backpack() { return ResourceManager::Instance()->GetResourceContainer(1); }
  // The uids in the container's own order, which the source's list must match exactly.
  static std::vector<int64_t> Uids() {
    std::vector<int64_t> uids;
    for (const Ref<Resource>& resource : *Backpack()->Resources()) uids.push_back(resource->Uid());
    return uids;
  }
  // Records the source's events as text. Called after the first tid is stored, so that the initial
  // filling is not among them.
  void Follow() {
    Source().OnItemAdd.Add([this](IItemListDataSourceOf<int64_t>::ItemAddInfo info) {
      events.push_back(Format("add {0} at {1}", info.Data, info.Index));
    });
    Source().OnItemDel.Add([this](IItemListDataSourceOf<int64_t>::ItemDelInfo info) {
      events.push_back(Format("del {0} at {1}{2}", info.Data, info.Index, info.Destroyed ? " destroyed" : ""));
    });
    Source().OnListRebuild.Add([this](bool recycle) { events.push_back(recycle ? "rebuild recycling" : "rebuild"); });
  }

  std::vector<std::string> events;
  std::shared_ptr<ResourceImplement> m_Rules;
};

TEST_F(ContainerList, FollowsItsContainerOneChangeAtATime) {
  Store("Tid", 1);
  EXPECT_THAT(Source().DataList(), testing::UnorderedElementsAre(1, 2, 3));
  EXPECT_EQ(Source().DataList(), Uids());
  EXPECT_EQ(Stored<Int64>("Count"), 3);
  Follow();

  const auto before = Uids();
  // The place of uid 2 is looked up and not assumed. It is taken before the add, which stays valid
  // because the new resource goes to the end, at 3.
  const int32_t second = static_cast<int32_t>(std::ranges::find(before, 2) - before.begin());
  // A step after each change keeps the two apart, so the add and the delete are each seen alone
  // and in order.
  OnWorker([&] { Backpack()->AddResource(1, Resource::New(7, 30, 1)); });
  Step();
  OnWorker([&] { Backpack()->DeleteByUid(2); });
  Step();
  // The delete carries no destroyed mark: to the list, the key has merely left.
  EXPECT_THAT(events, ElementsAre("add 7 at 3", Format("del 2 at {0}", second)));
  EXPECT_EQ(Source().DataList(), Uids());
  EXPECT_EQ(Stored<Int64>("Count"), 3);
  EXPECT_EQ(Node("List/Content")->ChildCount(), 3);
}

// A delete reported at a place that the list does not hold, as from a list that has moved on, is not followed.
TEST_F(ContainerList, ADeleteAtAPlaceTheListDoesNotHoldChangesNothing) {
  Store("Tid", 1);
  Follow();
  const auto resources = Backpack()->Resources();
  const Ref<Resource> stray = Resource::New(9, 30, 1);
  // With three resources the valid places are 0 to 2, so 3 is just past the end and -1 before the
  // start. The event is raised by hand, and the container itself does not change.
  for (const int32_t index : {3, -1}) resources->OnGenericItemDeleted.Raise(resources, index, stray);
  EXPECT_THAT(events, testing::IsEmpty());
  EXPECT_EQ(Source().DataList(), Uids());
  EXPECT_EQ(Stored<Int64>("Count"), 3);
}

TEST_F(ContainerList, ATidWithoutAContainerEmptiesTheListAndSaysSo) {
  Store("Tid", 1);
  Follow();
  Store("Tid", 99);
  EXPECT_TRUE(Source().DataList().empty());
  // Losing the container is told as one rebuild, not as three deletes.
  EXPECT_THAT(events, ElementsAre("rebuild"));
  EXPECT_EQ(Stored<Int64>("Count"), 0);
  EXPECT_EQ(Node("List/Content")->ChildCount(), 0);
  // The source goes on watching the tid after an unknown one, so a good tid fills the list again.
  Store("Tid", 1);
  EXPECT_EQ(Node("List/Content")->ChildCount(), 3);
}

TEST_F(ContainerList, ADestroyedSourceNoLongerFollows) {
  Store("Tid", 1);
  Follow();
  // The step lets the destruction finish before the container and the tid change. Both outlive the
  // list, so a handler left behind would still be called and would add to events.
  Destroy(Node("List"));
  Step();
  OnWorker([&] { Backpack()->AddResource(1, Resource::New(7, 30, 1)); });
  Step();
  Store("Tid", 2);
  EXPECT_THAT(events, testing::IsEmpty());
}

TEST_F(ContainerList, ADisposedSourceLetsGoOfItsContainer) {
  Store("Tid", 1);
  Follow();
  // The source component still exists here, unlike after Destroy; Dispose alone must detach it
  // from the container and from the tid.
  Source().Dispose();
  OnWorker([&] { Backpack()->AddResource(1, Resource::New(7, 30, 1)); });
  Step();
  OnWorker([&] { Backpack()->DeleteByUid(2); });
  Step();
  Store("Tid", 2);
  EXPECT_THAT(events, testing::IsEmpty()) << "nor its container's tid";
}

}  // namespace
}  // namespace project

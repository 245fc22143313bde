/*
 * Runs the resource providers against a logged-in inventory: stacks built from tids or from
 * counts, the extra value of a stack, and the tid list of a container. The fixture installs the
 * content before it starts the managers, and inventory changes go through the worker. The
 * container tests change the container first and then raise the matching event by hand, so they
 * show which event the list answers and which it leaves alone.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

class ResourceProviders : public BindingTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  5
  7
  10
  15
  20
  30)");
    m_Rules = InstallGameResources();
    Start<TransactionManager, ResourceManager, BindingDriver>();
    // Logged in out of order, so the sorted list expected later is the provider's doing.
    OnWorker([&] { LogInInventory({{30, 1}, {10, 1}, {20, 1}}); });
  }

  static std::string Stacks(Ptr<DataProvider> node) {
    std::string text;
    for (const Ref<Object>& element : *Cast<ICollectionList>(node->Value())) {
      const Ref<Resource> stack = Cast<Resource>(element);
      text += Format("{0}x{1} ", stack->Tid(), stack->Count());
    }
    return text;
  }
  static std::string Tids(Ptr<DataProvider> node) {
    std::string text;
    for (const Ref<Object>& element : *Cast<ICollectionList>(node->Value())) text += ToText(element) + " ";
    return text;
  }

  // Shares ownership of the installed rules, so they live at least as long as the fixture.
  std::shared_ptr<ResourceImplement> m_Rules;
};

TEST_F(ResourceProviders, ResourcesAreMadeFromTids) {
  Ref<List<Int64>> tids = List<Int64>::New();
  // Repeated tids are added up, in the order they first appear: 5, 7, 5 gives two of 5 and then
  // one of 7.
  for (const int64_t tid : {5, 7, 5}) tids->AddItem(Int64::New(tid));
  Ptr<DataProvider> fromList =
      AddBound("Tarnwick.DataProvider.DPResourceCreateByTidList", {{"dataProvider", Given(tids)}});
  EXPECT_EQ(Stacks(fromList), "5x2 7x1 ");

  Ref<Dictionary<int64_t, Int64>> counts = Dictionary<int64_t, Int64>::New();
  // A count above a full stack is split: 23 of tid 7 becomes 10 + 10 + 3.
  counts->SetItem(7, Int64::New(23));
  Ptr<DataProvider> fromMap =
      AddBound("Tarnwick.DataProvider.DPResourceCreateByTidCounts", {{"dataProvider", Given(counts)}});
  EXPECT_EQ(Stacks(fromMap), "7x10 7x10 7x3 ");
  // Index 2 is the last stack, the one of 3, held here across the rebuild.
  const Ref<Resource> held = Cast<Resource>(Cast<ICollectionList>(fromMap->Value())->GetItem(2));
  counts->GetItem(7)->SetValue(4);
  counts->SetItem(5, Int64::New(1));
  Step(2);
  EXPECT_EQ(Stacks(fromMap), "7x4 5x1 ");
  EXPECT_EQ(Format("{0}x{1}", held->Tid(), held->Count()), "7x3") << "a rebuild leaves the stacks it takes out whole";
}

TEST_F(ResourceProviders, AnExtraOfAnyClassIsTheResourcesOwn) {
  const Ref<Resource> stack = Resource::New(0, 5, 1);
  const Ref<Int64> extra = Int64::New(9);
  stack->ExtraMap()->SetItem(3, extra);
  const auto node = [&](int64_t extraTid) {
    return AddBound("Tarnwick.DataProvider.DPResourceExtra", {{"dataProvider", Given(stack)}, {"extraTid", extraTid}});
  };
  EXPECT_TRUE(Same(node(3)->Value(), extra));
  EXPECT_FALSE(node(4)->Value());
}

TEST_F(ResourceProviders, AContainersTidsStaySortedAndDistinct) {
  const Ref<Int64> containerTid = Int64::New(1);
  Ptr<DataProvider> tids =
      AddBound("Tarnwick.DataProvider.DPResourceTidListByContainer", {{"dataProvider", Given(containerTid)}});
  EXPECT_EQ(Tids(tids), "10 20 30 ");
  // Kept to show below that an insertion leaves the elements already listed in place.
  const Ref<Object> first = Cast<ICollectionList>(tids->Value())->GetItem(0);

  Ref<Resource> stack;
  OnWorker([&] {
    stack = Resource::New(50, 15, 1);
    ResourceManager::Instance()->GetResourceContainer(1)->Resources()->AddItem(stack);
  });
  // The stack already lies in container 1, but the event names container 2, so the list stays as
  // it was until the event for container 1 comes.
  TaskHandleAutoComplete::ResourceAddEvent.Raise(2, stack);
  EXPECT_EQ(Tids(tids), "10 20 30 ");
  TaskHandleAutoComplete::ResourceAddEvent.Raise(1, stack);
  EXPECT_EQ(Tids(tids), "10 15 20 30 ");
  EXPECT_TRUE(Same(Cast<ICollectionList>(tids->Value())->GetItem(0), first));

  OnWorker([&] { ResourceManager::Instance()->GetResourceContainer(1)->Resources()->DelItem(0); });
  // The event carries a new object that shares just the tid with the stack taken out, so the tid
  // is what gets matched.
  TaskHandleAutoComplete::ResourceDeleteEvent.Raise(1, Resource::New(0, 30, 1));
  EXPECT_EQ(Tids(tids), "10 15 20 ");

  // One of two stacks of a tid going leaves the tid listed.
  OnWorker(
      [&] { ResourceManager::Instance()->GetResourceContainer(1)->Resources()->AddItem(Resource::New(51, 20, 1)); });
  OnWorker([&] {
    // Takes out the stack of tid 20 just added at the end; the one from the login remains.
    const auto stacks = ResourceManager::Instance()->GetResourceContainer(1)->Resources();
    stacks->DelItem(stacks->Count() - 1);
  });
  TaskHandleAutoComplete::ResourceDeleteEvent.Raise(1, Resource::New(0, 20, 1));
  EXPECT_EQ(Tids(tids), "10 15 20 ");

  // Another container's tid makes the list anew from that container.
  OnWorker(
      [&] { ResourceManager::Instance()->GetResourceContainer(2)->Resources()->AddItem(Resource::New(52, 7, 1)); });
  containerTid->SetValue(2);
  Step();
  EXPECT_EQ(Tids(tids), "7 ");
}

}  // namespace
}  // namespace project

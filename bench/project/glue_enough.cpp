#include "engine/frame/frame.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/figure.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

constexpr int kStacks = 5'000;
constexpr Tid kFirstTid = 1'000;

struct Backpack : BindingTest {
  Backpack() {
    std::string content = R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  1  base_capacity=10_000
table ResourceDBTypeTable
  2  container=1 repeat_num=10
table ResourceTable  db_type=2
)";
    CountMap holdings;
    for (int i = 0; i < kStacks; ++i) {
      content += Format("  {0}\n", kFirstTid + i);
      holdings[kFirstTid + i] = 1;
    }
    InstallGameContent(content);
    rules = InstallGameResources();
    Start<TransactionManager, ResourceManager, BindingDriver>();
    OnWorker([&] { LogInInventory(holdings); });
  }
  void TestBody() override {}

  std::shared_ptr<ResourceImplement> rules;
};

/// `decorators` ask each for another tid; the count of the first tid changes, as the inventory announces it.
double SecondsForChanges(Backpack& backpack, int decorators) {
  Weak<SceneObject> root = SceneObject::Create("screen");
  std::vector<Ptr<SceneObject>> needs;
  for (int i = 0; i < decorators; ++i) {
    const Ptr<GivenProvider> need = Given(Resource::New(0, kFirstTid + i, 2));
    needs.push_back(need->Owner());
    Ptr<DataProvider> node =
        AddBound("Tarnwick.DataDecorator.DDAssertResourceEnoughForPlayer", {{"dataProvider", need}}, root);
    bench::Keep(node->Value());
  }
  const Ref<Resource> stack = ResourceManager::Instance()->GetResourceContainer(1)->Resources()->GetItem(0);
  // The count changes on the worker, as the inventory's own work; the main thread waiting for it there is no part of
  // what the decorators cost, and its waking the worker and being woken again costs more than they do. What the main
  // thread then does takes about a microsecond, less than reading the scheduler's statistics: each is timed by the
  // clock alone.
  double seconds = 0;
  const auto change = [&] {
    int64_t old = 0;
    backpack.OnWorker([&] {
      old = stack->Count();
      stack->SetCount(old % 2 + 1);
    });
    seconds += Seconds([&] {
      TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(1, stack, old, stack->Count());
      Frame::Step();
    });
  };
  for (int i = 0; i < 5; ++i) change();
  seconds = 0;
  for (int i = 0; i < 200; ++i) change();
  DestroyNow(root);
  for (const Ptr<SceneObject>& need : needs) DestroyNow(need);
  Frame::Step();
  return seconds;
}

FIGURE("glue.enough", 2) {
  Backpack backpack;
  return RatioOfTimes([&] { return SecondsForChanges(backpack, 200); },
                      [&] { return SecondsForChanges(backpack, 10); });
}

}  // namespace
}  // namespace project

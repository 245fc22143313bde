/*
 * Opens a form with four lists, each bound to a different row provider, and drives it through one
 * long chain of changes. Two storages on the form hold the kind and tid of the entry, and all four
 * providers read them. A list whose provider does not fit the stored task shows nothing, so each
 * step checks all four. Counter and task changes go through the worker, entry changes through the
 * storages, and the rows are read from the active children.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// The rows under a to-do entry, as a template wires them: one list a kind of task, each showing the rows of the entry
/// that the screen stores. Task 40 needs all of its two counters, 41 any, 42 their sum; 44 asks for resources. 41 and
/// 42 are under way from the start, 40 has no instance yet.
class TodoScreen : public GameLogicTest {
 protected:
  void SetUp() override {
    binding::PrepareForms(content);
    StartGame<AssetManager, FormManager>();
    // Task 40 has no info row, so its rows show 0 as text and no icon. Task 44 takes its rows from
    // Pack: 4 of Wood and 2 of Stone.
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Wood = 11  name=801 icon="wood"
        Stone = 12  name=802 icon="stone"
      table ResourcePackageTable
        Pack = 50  resource=[Wood, Stone] count=[4, 2]
      table TaskTable
        40  counter_type=TaskCounterRelationCode.ALL counter=[Catches, CarpCatches] counter_value=[5, 2]
        41  counter_type=TaskCounterRelationCode.ANY counter=[Catches, CarpCatches] counter_value=[5, 2]
        42  counter_type=TaskCounterRelationCode.TOTAL counter=[Catches, CarpCatches] counter_value=[5, 2]
        44  input=Pack
      table TaskInfoTable
        41  brief=701 icon="any"
        42  brief=702 icon="total"
    )");
    // Task 40 is left out so that its rows can be checked before it has an instance. Catches
    // already stands at 3 then.
    LogIn({}, {MakeTask(41, TaskState::Start), MakeTask(42, TaskState::Start)}, {{"Catches", 3}});
    Step(2);
    // Builds one list node: the provider named rows reads both storages, and DRList makes its
    // elements from the child Row. That child is inactive, so the pattern itself is not seen as a
    // row. Doubled braces are literal ones in the format string.
    const auto list = [](std::string_view name, std::string_view member) {
      return Format(R"("{0}": {{"components": {{"RectTransform": {{}},
          "{1}#rows": {{"dpTodoId": "/Entry", "dpTodoType": "/Kind"}},
          "DRList": {{"dataProvider": ":rows", "root": ".", "element": "Row"}},
          "RTEventListener": {{"dataRenderer": ":DRList"}}}},
        "children": {{"Row": {{"active": false, "components": {{"RectTransform": {{}},
          "DPListElement": {{"dataProvider": "..:rows"}}}}}}}}}})",
                    name, member);
    };
    screen = binding::OpenForm(content, "todo",
                               R"("Entry": {"components": {"DPStorageForInt64": {}}},
                                   "Kind": {"components": {"DPStorageForInt64": {}}},)" +
                                   list("All", "DPTodoSubItemDataListForTaskCounterAllDone") + "," +
                                   list("Any", "DPTodoSubItemDataListForTaskCounterAnyDone") + "," +
                                   list("Total", "DPTodoSubItemDataListForTaskCounterTotalDone") + "," +
                                   list("Needs", "DPTodoSubItemDataListForTaskInputRes"));
    Store("Kind", kTask);
    Store("Entry", 40);
  }

  static constexpr int64_t kTask = 2, kUpgrade = 1;

  // The path must name a child with a storage. The steps let the lists rebuild before the next
  // read.
  void Store(std::string_view path, int64_t value) {
    screen->FindChild(path)->FindComponent<DPStorage>()->SetValue(value);
    Step(2);
  }
  /// The rows that a list shows, in their order.
  std::string Rows(std::string_view path) const {
    // Inactive children are skipped, the pattern row among them, so an empty string means that no
    // row is shown.
    std::string shown;
    const Ptr<SceneObject> rows = screen->FindChild(path);
    for (int i = 0; i < rows->ChildCount(); ++i) {
      const Ptr<SceneObject> row = rows->Child(i);
      if (row->IsActive()) shown += Dump(row->FindComponent<DataProvider>()->Value());
    }
    return shown;
  }

  void Commit(const std::function<void()>& change) {
    CommitOnWorker(change);
    Settle();
    Step(2);
  }
  // Gives the task a start value for Catches only. With Catches at 3 and a start of 1, the row
  // shows 3 - 1 = 2 of 5.
  void Begin(Tid tid, int64_t catchesAtStart) {
    Task::StartValues start;
    start.Set(kCatches, Int64::New(catchesAtStart));
    const Ref<Task> task = Task::New(tid, TaskState::Start, start);
    Commit([&] { Tasks().GetTaskMap()->SetItem(tid, List<Task>::New(std::vector<Ref<Task>>{task})); });
  }
  void Count(Tid counter, int64_t value) {
    Commit([&] { TaskCounterManager::Instance()->GetCounter(counter)->SetValue(value); });
  }

  TempContent content;
  // Held weakly, so the test does not keep the form alive itself.
  Weak<SceneObject> screen;
};

TEST_F(TodoScreen, EachListShowsTheRowsOfItsKindOfTaskAndFollowsTheCountersAndTheEntry) {
  struct Case {
    const char* what;
    std::function<void()> change;
    const char *all, *any, *total, *needs;
  };
  // One screen throughout: each change goes on from the one before. A row is (text, progress, target, icon).
  const Case cases[] = {
      {"the task's instance arrives: progress from its start value", [&] { Begin(40, 1); }, "[0, 2, 5, ][0, 0, 2, ]",
       "", "", ""},
      {"a counter rises", [&] { Count(kCarpCatches, 1); }, "[0, 2, 5, ][0, 1, 2, ]", "", "", ""},
      {"a counter below its start value shows 0", [&] { Count(kCatches, 0); }, "[0, 0, 5, ][0, 1, 2, ]", "", "", ""},
      {"an entry of another kind has no rows", [&] { Store("Kind", kUpgrade); }, "", "", "", ""},
      {"a task that any counter completes",
       [&] {
         // Each Store steps on its own, so the rows of 40 may come back for a moment; the lists
         // are compared only after both values are set.
         Store("Kind", kTask);
         Store("Entry", 41);
       },
       "", "[701, 0, 1, any]", "", ""},
      {"one counter at its target: done", [&] { Count(kCarpCatches, 2); }, "", "[701, 1, 1, any]", "", ""},
      {"a task that the sum completes", [&] { Store("Entry", 42); }, "", "", "[702, 2, 7, total]", ""},
      {"the sum follows each counter", [&] { Count(kCatches, 4); }, "", "", "[702, 6, 7, total]", ""},
      {"a task's resources, one row each", [&] { Store("Entry", 44); }, "", "", "",
       "[801, 11, 4, wood][802, 12, 2, stone]"},
      {"back to the first: its rows again", [&] { Store("Entry", 40); }, "[0, 3, 5, ][0, 2, 2, ]", "", "", ""},
      {"no such task", [&] { Store("Entry", 0); }, "", "", "", ""},
  };
  // Catches is at 3, yet the row shows 0, since progress counts only from an instance.
  EXPECT_EQ(Rows("All"), "[0, 0, 5, ][0, 0, 2, ]") << "no instance yet: no progress";
  EXPECT_EQ(Rows("Any") + Rows("Total") + Rows("Needs"), "");
  // The cases depend on their order. The sum first shows 2 of 7 because Catches was set to 0 and
  // CarpCatches to 2 earlier, with targets 5 + 2; raising Catches to 4 makes it 6. Back at task 40
  // the same 4 shows as 3, less its start value of 1. In resource rows the second value is the
  // resource's tid, such as 11 for Wood.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Rows("All"), c.all);
    EXPECT_EQ(Rows("Any"), c.any);
    EXPECT_EQ(Rows("Total"), c.total);
    EXPECT_EQ(Rows("Needs"), c.needs);
  }
}

}  // namespace
}  // namespace project

/*
 * Opens one achievement screen from a form template and checks its open types, chain rows and
 * finished count after a run of task changes. The fixture brings up the game, the tables and the
 * login first and opens the form last, since the chosen type is written into a storage that lives
 * on the form. A task change goes through a commit on a worker, then a settle and two steps,
 * before the rows are read back from the scene objects. The cases share one screen, so their order
 * is part of the test.
 */
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// The achievement screen as a template wires it: the open types, the current task of each chain of the chosen type,
/// and how many of those are over. Type 1 is open, type 2 opens with task 90. Type 1 has the chains 10 → 11 → 12 and
/// 20 → 21, and 5, which is shown ahead only once 91 is over. What changes it is committed task changes.
class AchievementScreen : public GameLogicTest {
 protected:
  // Starts the game itself with the asset and form managers instead of calling
  // GameLogicTest::SetUp, because this test opens a form. The temporary content is prepared before
  // those managers start.
  void SetUp() override {
    binding::PrepareForms(content);
    StartGame<AssetManager, FormManager>();
    Install(R"(
      table TaskTable
        5  counter=[Catches] counter_value=[1]
        10  next=[11] counter=[Catches] counter_value=[5]
        11  front=[10] next=[12]
        12  front=[11]
        20  next=[21] counter=[Catches] counter_value=[5]
        21  front=[20]
        50
        90
        91
      table AchievementsTypeTable
        1
        2  condition=90
      table AchievementsTable
        5  type=1 show_condition=91
        10  type=1
        11  type=1
        12  type=1
        20  type=1
        21  type=1
        50  type=2
    )");
    std::vector<Ref<Task>> tasks;
    for (const Tid tid : {5, 10, 11, 12, 20, 21, 50, 90, 91}) tasks.push_back(MakeTask(tid, TaskState::Start));
    // Three catches split the tasks: 5 asks for 1 and is complete, while 10 and 20 ask for 5 and
    // are not. The orders expected below rest on this.
    LogIn({}, tasks, {{"Catches", 3}});
    Step(2);
    screen = binding::OpenForm(content, "achievements", R"(
      "Chosen": {"components": {"DPStorageForInt64": {}}},
      "Types": {"components": {"RectTransform": {}, "DPAchievementsTypeList#types": {},
          "DRList": {"dataProvider": ":types", "root": ".", "element": "Row"},
          "RTEventListener": {"dataRenderer": ":DRList"}},
        "children": {"Row": {"active": false, "components": {"RectTransform": {},
          "DPListElementForInt64": {"dataProvider": "..:types"}}}}},
      "Chains": {"components": {"RectTransform": {},
          "DPAchievementsTaskListByType#tasks": {"typeDataProvider": "/Chosen"},
          "DRList": {"dataProvider": ":tasks", "root": ".", "element": "Row"},
          "RTEventListener": {"dataRenderer": ":DRList"}},
        "children": {"Row": {"active": false, "components": {"RectTransform": {},
          "DPListElementForInt64": {"dataProvider": "..:tasks"}}}}},
      "Done": {"components": {"DPAchievementsOverCount": {"listDataProvider": "/Chains:tasks"}}})");
    Choose(1);
  }

  void Choose(int64_t type) {
    screen->FindChild("Chosen")->FindComponent<DPStorage>()->SetValue(type);
    Step(2);
  }
  void Over(Tid tid) {
    CommitOnWorker([&] { Tasks().GetTask(tid)->SetState(TaskState::Over); });
    Settle();
    Step(2);
  }
  /// The rows that a list shows, in their order.
  std::vector<int64_t> Rows(std::string_view path) const {
    // The list draws its rows under its own object, where the inactive template row sits too.
    // Skipping inactive children keeps the template from being read as an entry.
    std::vector<int64_t> shown;
    const Ptr<SceneObject> rows = screen->FindChild(path);
    for (int i = 0; i < rows->ChildCount(); ++i) {
      const Ptr<SceneObject> row = rows->Child(i);
      if (row->IsActive()) shown.push_back(Shown<Int64>(row->FindComponent<DataProvider>()));
    }
    return shown;
  }
  int64_t Done() const { return Shown<Int64>(screen->FindChild("Done")->FindComponent<DataProvider>()); }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(AchievementScreen, TypesChainsAndTheCountFollowTheCommittedTaskChanges) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<int64_t> types, chains;
    int64_t done;
  };
  // One screen throughout: each change goes on from the one before. Tasks without counters are complete at once.
  const Case cases[] = {
      {"a chain's task over: its next takes its place", [&] { Over(10); }, {1}, {11, 20, 5}, 0},
      {"a task that is no achievement: no new order yet", [&] { Over(91); }, {1}, {11, 20, 5}, 0},
      {"the next change sorts the shown 5 ahead, complete before not", [&] { Over(11); }, {1}, {5, 12, 20}, 0},
      {"the last of a chain over: it stays, and counts", [&] { Over(12); }, {1}, {5, 12, 20}, 1},
      {"another chain moves on: the finished one sorts last", [&] { Over(20); }, {1}, {5, 21, 12}, 1},
      {"the second type's condition over: it opens", [&] { Over(90); }, {1, 2}, {5, 21, 12}, 1},
      {"the second type chosen", [&] { Choose(2); }, {1, 2}, {50}, 0},
      {"a type without a row", [&] { Choose(3); }, {1, 2}, {}, 0},
  };
  EXPECT_EQ(Rows("Types"), std::vector<int64_t>{1}) << "2 waits for 90";
  // Neither 10 nor 20 has its 5 catches, so the smaller tid leads. 5 has its single catch, yet
  // stays last while 91 is open.
  EXPECT_EQ(Rows("Chains"), (std::vector<int64_t>{10, 20, 5})) << "5 waits for its show condition";
  EXPECT_EQ(Done(), 0);
  // With 10 over, 11 is complete and precedes 20, which is at 3 of 5. With 11 over, 12 moves in
  // and the list is sorted again: 5 and 12 are both complete, so the smaller tid leads and 20
  // follows. With 20 over, 21 is complete too, and 12, already over, drops to the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Rows("Types"), c.types);
    EXPECT_EQ(Rows("Chains"), c.chains);
    EXPECT_EQ(Done(), c.done);
  }
}

}  // namespace
}  // namespace project

/*
 * Opens one business-level screen and follows its figures while counters rise and steps go over.
 * Two signals drive it: a step counts as reached once its counters are complete, while the next
 * rises move on when a step is over. Each change is committed on a worker, settled and stepped
 * before the screen is read. The cases build on one another, so a changed or moved case alters the
 * figures expected after it.
 */
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// The business-level screen as a template wires it: the step reached, its level and rank row; when formula 81's build
/// count and level limit and ship 91's count rise next, and the express orders; and the level that unlocks the chosen
/// formula. Steps 301, 302 and 303 stand for levels 2, 3 and 5, counted in catches; the order steps 401 (adding no
/// order) and 402 for 2 and 4. What changes it is the counters and the committed task changes.
class BusinessScreen : public GameLogicTest {
 protected:
  // Replaces GameLogicTest::SetUp to start the asset and form managers, with the content prepared
  // before them. The form is opened after the login, and a formula is chosen last, since its
  // storage is part of the form.
  void SetUp() override {
    binding::PrepareForms(content);
    StartGame<AssetManager, FormManager>();
    // The build lists of a step are read place by place. In 301 formula 81 stands twice: the first
    // place has count 0 and level 1, the second count 2 and level 0, so one raises the level limit
    // and the other the build count.
    Install(R"(
      table TaskTable
        301  counter=[Catches] counter_value=[2]
        302  counter=[Catches] counter_value=[3]
        303  counter=[Catches] counter_value=[5]
        401  counter=[CarpCatches] counter_value=[2]
        402  counter=[CarpCatches] counter_value=[4]
      table ManagementScaleUnlockTable
        301  build_formula=[81, 81] build_count=[0, 2] build_level=[1, 0] static_formula=[70] ship=[91]
        302  build_formula=[81] build_count=[0] build_level=[3] static_formula=[71]
        303  build_formula=[82, 81] build_count=[1, 1] ship=[91] static_formula=[70]
      table ManagementScaleRankTable
        11  rank=1
        12  rank=2
        13  rank=3
        15  rank=5
      table ExpressOrderUpgradeTable
        401  order_count_add=0
        402  order_count_add=1
    )");
    std::vector<Ref<Task>> tasks;
    for (const Tid tid : {301, 302, 303, 401, 402}) tasks.push_back(MakeTask(tid, TaskState::Start));
    // No counters are passed here, so no step is complete at the start and the screen begins at
    // step 0.
    LogIn({}, tasks);
    Step(2);
    screen = binding::OpenForm(content, "business", R"(
      "Step": {"components": {"DPManagementScaleCurrentUnlockTask": {}}},
      "Level": {"components": {"DPManagementScaleLevelByTask": {"dpTaskTid": "/Step"}}},
      "Rank": {"components": {"DPManagementScaleRankTableTidByTask": {"taskDataProvider": "/Step"}}},
      "Formula": {"components": {"DPDefaultForInt64": {"value": 81}}},
      "Ship": {"components": {"DPDefaultForInt64": {"value": 91}}},
      "MoreBuilds": {"components": {"DPManagementScaleLevelNextFormulaCountAdd": {"formulaDataProvider": "/Formula"}}},
      "HigherLimit": {"components": {"DPManagementScaleLevelNextFormulaLevelLimit": {
        "formulaDataProvider": "/Formula"}}},
      "MoreShips": {"components": {"DPManagementScaleLevelNextShipCountAdd": {"shipIdDataProvider": "/Ship"}}},
      "MoreOrders": {"components": {"DPManagementScaleLevelNextOrderCountAdd": {}}},
      "Chosen": {"components": {"DPStorageForInt64": {}}},
      "Unlock": {"components": {"DPManagementScaleLevelUnlockFormula": {"formulaDataProvider": "/Chosen"}}})");
    Choose(70);
  }

  void Choose(int64_t formula) {
    screen->FindChild("Chosen")->FindComponent<DPStorage>()->SetValue(formula);
    Step(2);
  }
  void Commit(const std::function<void()>& change) {
    CommitOnWorker(change);
    Settle();
    Step(2);
  }
  // A counter change takes the same committed path as a task change, but leaves the task's state
  // alone. That lets a case complete a step without putting it over.
  void Count(Tid counter, int64_t value) {
    Commit([&] { TaskCounterManager::Instance()->GetCounter(counter)->SetValue(value); });
  }
  void Over(Tid tid) {
    Commit([&] { Tasks().GetTask(tid)->SetState(TaskState::Over); });
  }
  int64_t Seen(std::string_view path) const {
    return Shown<Int64>(screen->FindChild(path)->FindComponent<DataProvider>());
  }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(BusinessScreen, TheLevelAndWhatRisesNextFollowTheStepsAsTheyAreReached) {
  // The cases fill these by position, so the order of the fields matters. The four rise figures
  // are levels, not amounts: 81 gains 1 build at step 303, and moreBuilds then reads 5, the level
  // of that step. 0 means that no rise is left.
  struct Figures {
    int64_t step, level, rank, moreBuilds, higherLimit, moreShips, moreOrders, unlock;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    Figures shown;
  };
  // One screen throughout: each change goes on from the one before.
  const Case cases[] = {
      {"the first step complete: its level and rank", [&] { Count(kCatches, 2); }, {301, 2, 12, 2, 2, 2, 4, 2}},
      {"it is over: the rises move on to later steps", [&] { Over(301); }, {301, 2, 12, 5, 3, 5, 4, 2}},
      {"the order step that adds orders over",
       [&] {
         Count(kCarpCatches, 4);
         Over(402);
       },
       {301, 2, 12, 5, 3, 5, 0, 2}},
      {"the second step complete", [&] { Count(kCatches, 3); }, {302, 3, 13, 5, 3, 5, 0, 2}},
      {"over: no later step raises the level limit", [&] { Over(302); }, {302, 3, 13, 5, 0, 5, 0, 2}},
      {"the last step reached and over: nothing rises",
       [&] {
         Count(kCatches, 5);
         Over(303);
       },
       {303, 5, 15, 0, 0, 0, 0, 2}},
      {"another formula chosen", [&] { Choose(71); }, {303, 5, 15, 0, 0, 0, 0, 3}},
      {"a formula that no step unlocks", [&] { Choose(99); }, {303, 5, 15, 0, 0, 0, 0, 0}},
  };
  const auto expect = [&](const Figures& shown) {
    EXPECT_EQ(Seen("Step"), shown.step);
    EXPECT_EQ(Seen("Level"), shown.level);
    EXPECT_EQ(Seen("Rank"), shown.rank);
    EXPECT_EQ(Seen("MoreBuilds"), shown.moreBuilds);
    EXPECT_EQ(Seen("HigherLimit"), shown.higherLimit);
    EXPECT_EQ(Seen("MoreShips"), shown.moreShips);
    EXPECT_EQ(Seen("MoreOrders"), shown.moreOrders);
    EXPECT_EQ(Seen("Unlock"), shown.unlock);
  };
  {
    SCOPED_TRACE("no step reached: level 0 and the first rank row");
    expect({0, 0, 11, 2, 2, 2, 4, 2});
  }
  // After 301 is over, 302 lists 81 with count 0, so the next build rise is at 303 (5), while its
  // build level 3 makes 302 the next limit rise (3). With 302 over no limit rise is left, as 303
  // has no build levels. Orders end at 0 with 401 still open, because 401 adds none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    expect(c.shown);
  }
}

}  // namespace
}  // namespace project

/*
 * Checks the providers that choose the task to track, look for a task type in a list, match an id
 * with its type, and show a task's tid. The fixture logs in with four tasks of known start times,
 * and the tests edit the bound lists and step before they read the result. Several tests also
 * count how often a provider assigns its value, since a write of an equal value cannot be seen
 * from the value itself.
 */
#include "project/common.h"
#include "rules/table/tasks.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// Main tasks 1, 2 and 4 started at 100, 200 and 200 ms; branch task 3 at 300; main task 5 not started yet.
class TrackingProviders : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
table TaskTable  type=TaskTypeCode.MAIN
  1
  2
  3  type=TaskTypeCode.BRANCH
  4
  5
)");
    std::vector<Ref<Task>> tasks;
    // Tasks 2 and 4 share a start time to make a tie. Task 5 has a table row but gets no task
    // here.
    for (const auto& [tid, start] : std::vector<std::pair<Tid, int64_t>>{{1, 100}, {2, 200}, {3, 300}, {4, 200}}) {
      tasks.push_back(MakeTask(tid));
      tasks.back()->SetStartTime(start);
    }
    LogIn({}, tasks);
    Step(2);
  }
  static Ref<List<Int64>> Tids(std::vector<int64_t> tids) { return List<Int64>::New(tids); }
  /// Counts the assignments of the provider's value from here on, of the same value too.
  template <class T, class V>
  static Subscription CountAssignments(Ptr<DataProvider> provider, int& assigned) {
    // The event is shared by all objects of this type, so the handler compares the target with the
    // provider's current value object. The counter is captured by reference and must outlive the
    // subscription; the tests declare it first for that reason.
    return T::OnSetEvent.Subscribe(
        [&assigned, provider](Ptr<ObjectOf<V>> target, V, V) { assigned += Same(target, provider->Value()); });
  }
};

TEST_F(TrackingProviders, TheTrackerFollowsTheMainTaskStartedLastElseTheBranchTask) {
  const struct {
    std::vector<int64_t> tids;
    Tid followed;
  } cases[] = {
      {{1, 2, 4, 3}, 2},  // a tie keeps the earlier
      {{4, 2, 1}, 4},
      {{3, 5}, 3},  // 5 has no instance
      {{}, 0},
  };
  // In the first case branch task 3 started last of all, at 300, and still loses to a main task.
  // Tasks 2 and 4 tie at 200, so the one listed first wins.
  for (const auto& each : cases) {
    EXPECT_EQ(
        Shown<Int64>(AddBound("DPTargetTrackingAutoTrackTaskId", {{"taskTidListProvider", Given(Tids(each.tids))}})),
        each.followed)
        << testing::PrintToString(each.tids);
  }
  const Ref<List<Int64>> running = Tids({3});
  const Ptr<DataProvider> followed =
      AddBound("DPTargetTrackingAutoTrackTaskId", {{"taskTidListProvider", Given(running)}});
  // Main task 1 started at 100, before branch task 3, and takes over all the same.
  running->AddItem(Int64::New(1));
  Step();
  EXPECT_EQ(Shown<Int64>(followed), 1);

  int assigned = 0;
  const Subscription sets = CountAssignments<Int64, int64_t>(followed, assigned);
  // The list goes from 3, 1 to 3, 1, 2 and then to 1, 2. Both edits happen before the step, and
  // task 2 with 200 beats task 1 with 100.
  running->AddItem(Int64::New(2));
  running->DelItem(0);
  Step();
  EXPECT_EQ(Shown<Int64>(followed), 2);
  EXPECT_EQ(assigned, 2) << "each task added or taken away writes the choice, also two in one frame";
}

TEST_F(TrackingProviders, AListHoldsATaskOfTheTypeUntilItGoes) {
  const Ref<List<Int64>> tids = Tids({3});
  const Ptr<DataProvider> holds = AddBound("DPTaskListCheckForTaskType",
                                           {{"dataProvider", Given(tids)}, {"taskType", int64_t{TaskTypeCode::MAIN}}});
  EXPECT_FALSE(Shown<Boolean>(holds));
  tids->AddItem(Int64::New(5));
  Step();
  EXPECT_TRUE(Shown<Boolean>(holds)) << "by its type, started or not";
  // Index 1 is task 5, so branch task 3 is left alone.
  tids->DelItem(1);
  Step();
  EXPECT_FALSE(Shown<Boolean>(holds));

  int assigned = 0;
  const Subscription sets = CountAssignments<Boolean, bool>(holds, assigned);
  // The list becomes 3, 1, 3. The 1 turns the answer true, which is the one write counted.
  tids->AddItem(Int64::New(1));
  tids->AddItem(Int64::New(3));
  Step();
  EXPECT_TRUE(Shown<Boolean>(holds));
  EXPECT_EQ(assigned, 1) << "a tid added while one is of the type writes nothing";
  tids->DelItem(0);  // 3, of another type
  tids->AddItem(Int64::New(2));
  Step();
  EXPECT_EQ(assigned, 1) << "nor does one of another type taken away";
  // The list was 1, 3, 2 and loses main task 1. That writes the answer again, although it stays
  // true because of 2.
  tids->DelItem(0);
  Step();
  EXPECT_TRUE(Shown<Boolean>(holds)) << "2 is still there";
  EXPECT_EQ(assigned, 2);
}

TEST_F(TrackingProviders, AnIdIsTrackedOnlyUnderItsOwnType) {
  // The two lists are read in pairs by index: type 2 with id 5, and type 3 with id 5.
  const Ref<List<Int64>> types = Tids({2, 3}), ids = Tids({5, 5});
  const auto tracked = [&](int64_t type) {
    return AddBound("DPTargetTrackingState", {{"targetTrackingType", type},
                                              {"customIdProvider", Given(Int64::New(5))},
                                              {"typeListProvider", Given(types)},
                                              {"customIdListProvider", Given(ids)}});
  };
  const Ptr<DataProvider> two = tracked(2), three = tracked(3);
  EXPECT_TRUE(Shown<Boolean>(two) && Shown<Boolean>(three));
  EXPECT_FALSE(Shown<Boolean>(tracked(4)));
  ids->GetItem(1)->SetValue(6);
  Step();
  EXPECT_TRUE(Shown<Boolean>(two));
  EXPECT_FALSE(Shown<Boolean>(three)) << "id 5 is tracked only under type 2 now";

  int assigned = 0;
  const Subscription sets = CountAssignments<Boolean, bool>(two, assigned);
  // The entry changed belongs to type 3, yet the provider for type 2 writes its value again.
  ids->GetItem(1)->SetValue(7);
  Step();
  EXPECT_EQ(assigned, 1) << "every id is watched, also those after the one tracked";
  // Types are now 2, 3, 2 and ids 5, 7, 5, 8, so the pair of type 2 and id 5 stands at index 0 and
  // at index 2.
  types->AddItem(Int64::New(2));
  ids->AddItem(Int64::New(5));
  ids->AddItem(Int64::New(8));
  Step();
  EXPECT_EQ(assigned, 1) << "an id added while tracked writes nothing";
  // This takes away the second 5. The ids are 5, 7, 8 and the pair at index 0 keeps the answer
  // true.
  ids->DelItem(2);
  Step();
  EXPECT_EQ(assigned, 2) << "the custom id taken away while tracked counts again";
  EXPECT_TRUE(Shown<Boolean>(two));
  // Index 2 is now the 8 that was added after the provider had been bound.
  ids->GetItem(2)->SetValue(9);
  Step();
  EXPECT_EQ(assigned, 3) << "an id added is watched";
}

TEST_F(TrackingProviders, ATasksTidIsShownAndFollowsTheTaskGiven) {
  const Ptr<GivenProvider> task = Given(Tasks().GetTask(2));
  const Ptr<DataProvider> tid = AddBound("DPTaskTidByTaskData", {{"dataProvider", task}});
  EXPECT_EQ(Shown<Int64>(tid), 2);
  task->Give(MakeTask(7, TaskState::Over));
  Step();
  EXPECT_EQ(Shown<Int64>(tid), 7);
  // Giving no task must clear the value altogether, rather than leave the 7 or show a 0.
  task->Give(nullptr);
  Step();
  EXPECT_FALSE(tid->Value()) << "no task, no tid";
}

}  // namespace
}  // namespace project

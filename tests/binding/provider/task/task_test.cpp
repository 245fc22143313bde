/*
 * Checks the providers that show a player's tasks: their times, counter progress, limits, lists by
 * state, and the state rule itself. A test fills the in-memory catalogue with types and rows, logs
 * in with the task instances it needs, and binds a provider, often over a DPTask that names the
 * tid. It then changes counters, lives or the clock and reads again. The last two tests swap
 * static callbacks, which have to be put back.
 */
#include "binding/common.h"
#include "binding/decorator/assert_task_state.h"
#include "binding/provider/provider_test.h"
#include "binding/provider/time/now_time.h"
#include "orvanta/time/time.h"
#include "support/orvanta/memory_tasks.h"

namespace binding {
namespace {

class TaskProviderTest : public TaskTest {
 protected:
  static constexpr Tid kFish = MemoryCounters::kFish, kPetted = MemoryCounters::kPetted;

  void SetUp() override { singletons = {&TypeOf<BindingDriver>()}; }

  // Chains two providers: DPTask takes the tid, and the outer provider reads the task through its
  // dataProvider field. A tid without an instance may be asked for too.
  static Ptr<DataProvider> About(Tid tid, std::string_view type) {
    return AddBound(type, {{"dataProvider", AddBound("DPTask", {{"taskTid", tid}})}});
  }
  // The task ends at Now() plus life, with life in seconds. A life of 0 means that the instance
  // sets no limit of its own, so the life of its type counts.
  static Ref<Task> Timed(Tid tid, int64_t life) {
    Ref<Task> task = MakeTask(tid);
    task->SetStartTime(Time::Now());
    task->SetLife(life);
    return task;
  }
};

TEST_F(TaskProviderTest, TheShorterLifeCountsAndTheRestIsInWholeSeconds) {
  // Type 1 limits the life to 300 seconds and type 2 has no entry: task 7 gets the smaller of 600
  // and 300, task 8 takes 300 for want of its own, and task 9 keeps its 60.
  catalogue->types[1] = {.life = 300};
  for (Tid tid : {7, 8, 9}) catalogue->rows[tid] = {.type = tid == 9 ? 2 : 1, .counters = {{kFish, 99}}};
  catalogue->rows[12] = catalogue->rows[13] = {.type = 2, .counters = {{kFish, 99}}};
  Ref<Task> unstarted = MakeTask(12);
  unstarted->SetLife(2'000'000);  // longer than the clock has run: from a start of 0 it would end in the future
  Time::SetServerTime(1'000'000, 0);
  Ref<Task> lifeless = Timed(13, 0);
  // With a start 100 seconds ahead, start plus life minus now would give 100 even for a life of 0,
  // so a missing life needs a case of its own.
  lifeless->SetStartTime(Time::Now() + 100);  // by a server clock ahead of this one
  LogIn({Timed(7, 600), Timed(8, 0), Timed(9, 60), unstarted, lifeless});
  EXPECT_EQ(Shown<Int64>(About(13, "DPTaskRemainTime")), 0) << "a task without a life has no time left";
  for (auto [tid, life] : {std::pair{7, 300}, {8, 300}, {9, 60}, {10, 0}, {12, 2'000'000}}) {
    EXPECT_EQ(Shown<Int64>(About(tid, "DPTaskLife")), life);
  }
  EXPECT_EQ(Shown<Int64>(About(12, "DPTaskRemainTime")), 0) << "a task not started has no time left, however long";
  auto remaining = About(9, "DPTaskRemainTime");
  SetField(*remaining, "flushType", FlushType::Frame);
  // This first read comes before the clock moves, so that the later values test the refresh by
  // frame and not a first calculation.
  remaining->Value();
  // Task 9 ends at 1'000'000 + 60 * 1000 = 1'060'000, which leaves 29'600 milliseconds here. Part
  // seconds are cut off, not rounded, hence 29.
  Time::SetServerTime(1'030'400, 0);
  StepSeconds(0.1);
  EXPECT_EQ(Shown<Int64>(remaining), 29);
  Time::SetServerTime(1'070'000, 0);
  StepSeconds(0.1);
  EXPECT_EQ(Shown<Int64>(remaining), 0);
}

TEST_F(TaskProviderTest, TheEndTimeIsTheTypesAndTheStartTimeTheInstances) {
  catalogue->types[3] = {.endTime = 5000};
  catalogue->rows[7] = catalogue->rows[8] = {.type = 3, .counters = {{kFish, 99}}};
  Ref<Task> task = MakeTask(7);
  task->SetStartTime(1234);
  LogIn({task});
  EXPECT_EQ(Shown<Int64>(About(7, "DPTaskEndTime")), 5000);
  EXPECT_EQ(Shown<Int64>(About(7, "DPTaskStartTime")), 1234);
  EXPECT_EQ(Shown<Int64>(About(8, "DPTaskStartTime")), 0) << "a tid without an instance has no start";
}

TEST_F(TaskProviderTest, ProgressCountsFromTheStartValueAndWaitsForDynamicCounters) {
  catalogue->rows[7] = {.counters = {{kFish, 99}}};
  catalogue->rows[8] = {.counters = {{kPetted, 99}}};
  auto petting = Task::New(8, TaskState::Start, {{kPetted, Int64::New(1)}});
  petting->SetDynamicId(4);
  LogIn({Task::New(7, TaskState::Start, {{kFish, Int64::New(5)}}), petting}, {{kFish, 8}});
  auto tid = Int64::New(7);
  const Ptr<DataProvider> provider = AddBound("DPTaskCounterValue", {{"dataProvider", Given(tid)}});
  auto progress = Cast<Dictionary<int64_t, Int64>>(provider->Value());
  EXPECT_EQ(progress->GetItem(kFish)->Value(), 3);
  Count(kFish, 2);
  Step();
  EXPECT_EQ(progress->GetItem(kFish)->Value(), 5);
  // Set back below the start, the counter counts on from where it fell to, even within one frame.
  Count(kFish, -8);
  // The counter goes from 10 to 2 and then to 3. As 2 is below the start value 5 it becomes the
  // new base, and 3 - 2 = 1 is shown. Looking only once a frame would miss the 2.
  Count(kFish, 1);
  Step();
  EXPECT_EQ(progress->GetItem(kFish)->Value(), 1);
  Count(kFish, 2);
  Step();
  EXPECT_EQ(progress->GetItem(kFish)->Value(), 3);
  // Building again drops the lowered base. The counter now stands at 5, the start value, so
  // progress is 0, where the base of 2 would give 3.
  provider->ReDoInitialize();
  Step();
  progress = Cast<Dictionary<int64_t, Int64>>(provider->Value());
  EXPECT_EQ(progress->GetItem(kFish)->Value(), 0) << "built again, it counts from the start value again";

  tid->SetValue(8);
  Step();
  Count(kPetted, 3, 4);
  Step();
  EXPECT_EQ(progress->Keys(), Numbers{kPetted});
  EXPECT_EQ(progress->GetItem(kPetted)->Value(), 2) << "the counter that came counts from the start value too";
}

// A task started again is another instance under the same tid, with start values of its own.
TEST_F(TaskProviderTest, ProgressOfATaskStartedAgainCountsFromTheNewStartValue) {
  catalogue->rows[7] = {.counters = {{kFish, 99}}};
  catalogue->hasServer = true;  // which pushes the new instance
  LogIn({Task::New(7, TaskState::Start, {{kFish, Int64::New(5)}})}, {{kFish, 8}});
  const Ptr<DataProvider> progress = AddBound("DPTaskCounterValue", {{"dataProvider", Given(Int64::New(7))}});
  const auto fish = [&] { return Cast<Dictionary<int64_t, Int64>>(progress->Value())->GetItem(kFish)->Value(); };
  EXPECT_EQ(fish(), 3);
  // The new instance starts at 8, the counter's present value. One more fish makes 9 - 8 = 1;
  // against the old start value 5 it would be 4.
  catalogue->push({{Task::New(7, TaskState::Start, {{kFish, Int64::New(8)}})}, {{7, {0}}}});
  Count(kFish, 1);
  Step();
  EXPECT_EQ(fish(), 1);
}

TEST_F(TaskProviderTest, LimitsAndTheFirstIndexComeFromTheCatalogue) {
  catalogue->types[5] = {.limits = {2, 3}};
  catalogue->rows[7] = {.type = 2};
  catalogue->rows[8] = {.type = 5, .limits = {3}};
  LogIn();
  // The task's own limits come first, then those of its type, and a number found in both stays
  // twice.
  EXPECT_EQ(NumbersIn(About(8, "DPTaskLimits")->Value()), (Numbers{3, 2, 3}));
  // Another task's limits fill the list anew: an element held from before keeps its number.
  auto tid = Int64::New(8);
  auto limits = Cast<List<Int64>>(AddBound("DPTaskLimits", {{"dataProvider", Given(tid)}})->Value());
  // Holding the element shows whether a refill writes into the old objects or puts in new ones.
  // The list itself stays the same object.
  const Ref<Int64> held = limits->GetItem(0);
  catalogue->rows[9] = {.type = 5, .limits = {4}};
  tid->SetValue(9);
  Step();
  EXPECT_EQ(NumbersIn(limits), (Numbers{4, 2, 3}));
  EXPECT_EQ(held->Value(), 3);
  // So do the targets of another task's counters, the same counters or not.
  catalogue->rows[8].counters = {{kFish, 5}};
  catalogue->rows[9].counters = {{kFish, 6}};
  tid->SetValue(8);
  auto targets = Cast<Dictionary<int64_t, Int64>>(
      AddBound("DPTaskCounterConditionValue", {{"dataProvider", Given(tid)}})->Value());
  const Ref<Int64> target = targets->GetItem(kFish);
  tid->SetValue(9);
  Step();
  EXPECT_EQ(targets->GetItem(kFish)->Value(), 6);
  EXPECT_FALSE(Same(targets->GetItem(kFish), target));

  auto tids = NumberList({7, 8});
  auto index = AddBound("DPTaskFirstIndexByTypeFromTaskList",
                        {{"dataProvider", Given(tids)}, {"taskTypeDataProvider", Given(Int64::New(5))}});
  // Task 7 is of type 2 and task 8 of type 5, so type 5 is found at index 1. With 7 removed it is
  // at 0, and with no task left the answer is -1.
  for (int64_t expected : {1, 0, -1}) {
    EXPECT_EQ(Shown<Int64>(index), expected);
    tids->DelItem(0);
    Step();
  }
}

TEST_F(TaskProviderTest, TasksEnterAndLeaveTheListOfTheirState) {
  catalogue->rows[7] = {.type = 1, .counters = {{kFish, 1}}};
  for (Tid tid : {8, 9, 10}) catalogue->rows[tid] = {.type = tid == 10 ? 2 : 1, .counters = {{kFish, 99}}};
  catalogue->rows[11] = {.type = 1, .counters = {{kFish, 0}}, .isCondition = true};
  LogIn({MakeTask(7), Timed(8, 600), MakeTask(10)});
  auto inState = [](DDAssertTaskState::TaskState state) {
    return AddBound("DPTasksByTypeAndState", {{"taskState", state}, {"taskType", Numbers{1}}})->Value();
  };
  // Both lists are fetched once and kept, so the provider has to update these same objects. Type 2
  // keeps task 10 out.
  Ptr<Object> running = inState(DDAssertTaskState::TaskState::Running);
  Ptr<Object> done = inState(DDAssertTaskState::TaskState::CompleteOrOver);
  EXPECT_EQ(NumbersIn(running), (Numbers{7, 8}));

  OnWorker([&] { tasks->Start(9); });
  Count(kFish, 1);
  EXPECT_EQ(NumbersIn(running), (Numbers{8, 9}));
  EXPECT_EQ(NumbersIn(done), (Numbers{11, 7}));

  // The life falls from 600 to 3 seconds while the task runs, so its end has to be worked out
  // anew: still listed after 1 second, gone after 5.
  OnWorker([&] { tasks->GetTask(8)->SetLife(3); });
  StepSeconds(1);
  EXPECT_EQ(NumbersIn(running), (Numbers{8, 9}));
  StepSeconds(4);
  EXPECT_EQ(NumbersIn(running), Numbers{9});
}

TEST_F(TaskProviderTest, ATaskWithAStartOrALifeAloneStaysInItsList) {
  for (Tid tid : {12, 13}) catalogue->rows[tid] = {.type = 1, .counters = {{kFish, 99}}};
  Ref<Task> started = MakeTask(12), lasting = MakeTask(13);
  started->SetStartTime(Time::Now());
  lasting->SetLife(2);
  LogIn({started, lasting});
  Ptr<Object> running = AddBound("DPTasksByTypeAndState",
                                 {{"taskState", DDAssertTaskState::TaskState::Running}, {"taskType", Numbers{1}}})
                            ->Value();
  EXPECT_EQ(NumbersIn(running), (Numbers{12, 13}));
  StepSeconds(3);
  EXPECT_EQ(NumbersIn(running), (Numbers{12, 13})) << "neither runs out without both";
}

TEST_F(TaskProviderTest, AnInstanceWhoseLifeWasCutTakesNoOtherOfItsTidWithItLater) {
  catalogue->rows[8] = {.type = 1, .counters = {{kFish, 99}}};
  Ref<Task> brief = MakeTask(8, TaskState::Start, 1), lasting = MakeTask(8, TaskState::Start, 2);
  for (const auto& [task, life] : {std::pair{brief, 3}, {lasting, 60}}) {
    task->SetStartTime(Time::Now());
    task->SetLife(life);
  }
  LogIn({brief, lasting});
  Ptr<Object> running = AddBound("DPTasksByTypeAndState",
                                 {{"taskState", DDAssertTaskState::TaskState::Running}, {"taskType", Numbers{1}}})
                            ->Value();
  EXPECT_EQ(NumbersIn(running), (Numbers{8, 8}));
  OnWorker([&] { tasks->GetTask(8, 1)->SetLife(1); });
  StepSeconds(1.5);
  EXPECT_EQ(NumbersIn(running), Numbers{8});
  // This reaches 3.5 seconds, past the first life of 3. A wait left over from then must not remove
  // the other instance, which has the same tid.
  StepSeconds(2);
  EXPECT_EQ(NumbersIn(running), Numbers{8}) << "the wait for its first life is over";
}

TEST_F(TaskProviderTest, EachAskedStateTakesTheTaskStatesThatItNames) {
  using Asked = TaskStateRule::TaskState;
  catalogue->rows[7] = {.counters = {{kFish, 3}}, .input = 1};
  catalogue->rows[9] = {.counters = {{kFish, 3}}};
  LogIn();
  Task::State current = Task::State::Start;
  TaskStateRule::GetTaskStateCallback =
      Callback<int64_t(Ptr<Component>, Tid, Uid)>([&current] { return static_cast<int64_t>(current); });
  // The callback is static and refers to the local current, so it has to be cleared before that
  // variable goes. Being declared later, unhook is destroyed first.
  ScopeExit unhook([] { TaskStateRule::GetTaskStateCallback = nullptr; });
  const Ptr<Component> asker = Given(nullptr);  // the lookup answers only on behalf of a component
  // Answers for Start, Complete, CompleteInput, Over and Failure in turn. Task 9 takes no input, so that for it the
  // input is handed in once it is complete.
  const auto answers = [&](Asked asked, Tid tid) {
    std::string answers;
    for (const Task::State state : {Task::State::Start, Task::State::Complete, Task::State::CompleteInput,
                                    Task::State::Over, Task::State::Failure}) {
      current = state;
      answers += TaskStateRule::CalcTaskState(asker, asked, tid, 0) ? 'T' : 'F';
    }
    return answers;
  };
  // The first string is for task 7, which takes an input, the second for task 9. CompleteInput
  // goes from FFTFF to FTFFF, because without an input plain Complete already counts as handed in.
  const std::tuple<Asked, const char*, const char*> cases[] = {
      {Asked::Running, "TFFFF", "TFFFF"},
      {Asked::Complete, "FTFFF", "FTFFF"},
      {Asked::Failure, "FFFFT", "FFFFT"},
      {Asked::Over, "FFFTF", "FFFTF"},
      {Asked::RunningOrComplete, "TTTFF", "TTTFF"},
      {Asked::CompleteOrOver, "FTTTF", "FTTTF"},
      {Asked::CompleteInput, "FFTFF", "FTFFF"},
      {Asked::CompleteNoInput, "FTFFF", "FTFFF"},
      {Asked::RunningOrCompleteNoInput, "TTFFF", "TTFFF"},
      {Asked::CompleteOrOverNoInput, "FTFTF", "FTFTF"},
      {Asked::CompleteInputOrOver, "FFTTF", "FTFTF"},
  };
  for (const auto& [asked, withInput, withoutInput] : cases) {
    EXPECT_EQ(answers(asked, 7), withInput) << static_cast<int>(asked);
    EXPECT_EQ(answers(asked, 9), withoutInput) << static_cast<int>(asked);
  }
}

// A condition task has no instance, and is only ever met or not: it counts as running until it is met, and then as
// complete and as over, but never as failed.
TEST_F(TaskProviderTest, AConditionTaskRunsUntilItIsMetAndThenIsDone) {
  using Asked = TaskStateRule::TaskState;
  catalogue->rows[11] = {.counters = {{kFish, 1}}, .isCondition = true};
  LogIn();
  bool met = false;
  TaskStateRule::IsComplete1Callback = Callback<bool(Ptr<Component>, Tid)>([&met] { return met; });
  ScopeExit unhook([] { TaskStateRule::IsComplete1Callback = nullptr; });
  const Ptr<Component> asker = Given(nullptr);  // the lookup answers only on behalf of a component
  // Each asked state in the order of its declaration, from Running to CompleteAndInputEnough.
  const auto answers = [&](bool isMet) {
    met = isMet;
    std::string answers;
    for (int asked = 0; asked <= static_cast<int>(Asked::CompleteAndInputEnough); ++asked) {
      answers += TaskStateRule::CalcTaskState(asker, static_cast<Asked>(asked), 11, 0) ? 'T' : 'F';
    }
    return answers;
  };
  // Counted from 0, an unmet task answers T at 0, 4 and 8; a met one answers F only at 0 and 2.
  EXPECT_EQ(answers(false), "TFFFTFFFTFFF");
  EXPECT_EQ(answers(true), "FTFTTTTTTTTT");
}

}  // namespace
}  // namespace binding

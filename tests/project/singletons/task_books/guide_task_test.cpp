/*
 * Follows the one guide chain, 70 to 73, through logins, pushes and a reconnect. The current guide
 * is the first task of the chain that is not over, and a guide with a display task stays hidden
 * until that task is over. Two events report this: "active" for a change in whether the guide is
 * shown or done, and "current" for a move to another guide. Heard empties the log at each read, so
 * every check sees only what came since the one before.
 */
#include "project/singletons/task_books/guide_task.h"
#include "project/common.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;

class Guides : public SingletonTest {
 protected:
  void StartGuides(std::string_view more = "") {
    StartSingletons(std::string(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  70  next=[71]
  71  front=[70] next=[72]
  72  front=[71] next=[73]
  73  front=[72]
  79
table GuideTaskTable
  70  guide_task_type=1
  71  guide_task_type=2
  72  guide_task_type=3 display_task=79
  73  guide_task_type=4
)") + std::string(more));
    Hear(GuideTask::OnCurrentTaskChanged, "current");
    Hear(GuideTask::OnTaskActiveChanged, "active");
  }
  static std::string State() {
    return Format("{0}/{1} {2}{3}", GuideTask::CurrentTask(), GuideTask::CurrentTaskGuideType(),
                  GuideTask::DisplayState() ? "shown" : "hidden", GuideTask::TaskCompleted() ? " done" : "");
  }
};

TEST_F(Guides, TheChainMovesOnAtOverAndShowsATaskOnceItsDisplayTaskIsOver) {
  StartGuides();
  Held(70, kStart);
  LogIn();
  Step();
  EXPECT_THAT(Heard(), ElementsAre("active", "current"));
  EXPECT_EQ(State(), "70/1 shown");
  // Each row starts from the state the last one left. Task 71 is over before its turn, so when 70
  // ends the chain skips to 72, which is hidden because 79 is not over; kComplete on 79 is not
  // enough.
  const struct {
    Tid task;
    TaskState state;
    std::vector<std::string> heard;
    std::string after;
  } cases[] = {
      {71, kOver, {}, "70/1 shown"},
      {70, kComplete, {"active"}, "70/1 shown done"},
      {70, kOver, {"active", "current"}, "72/3 hidden"},
      {79, kComplete, {}, "72/3 hidden"},
      {79, kOver, {"active"}, "72/3 shown"},
      {72, kOver, {"current"}, "73/4 shown"},
      {73, kOver, {"current"}, "0/0 shown"},
      {73, kOver, {}, "0/0 shown"},
  };
  for (const auto& [task, state, expected, after] : cases) {
    // The reconnect itself must raise nothing, and the push after it must still reach the guide,
    // exactly once.
    if (task == 79 && state == kOver) Reconnect();
    Push(task, state);
    EXPECT_EQ(Heard(), expected) << task;
    EXPECT_EQ(State(), after) << task;
  }
}

TEST_F(Guides, AChainThatEndsWhileItsTaskIsHiddenSaysSoBeforeItEnds) {
  StartGuides();
  Held(70, kOver), Held(71, kOver);
  LogIn();
  Step();
  EXPECT_THAT(Heard(), ElementsAre("current")) << "hidden, as nothing was before";
  EXPECT_EQ(State(), "72/3 hidden");
  // Both are over in one push, so the chain runs past 73 to its end without ever naming it as
  // current.
  Push({{73, kOver}, {72, kOver}});
  EXPECT_THAT(Heard(), ElementsAre("active", "current"));
  EXPECT_EQ(State(), "0/0 hidden");
}

// A display task that is over before its guide comes up shows the guide at once: no later change is coming for it.
TEST_F(Guides, AGuideWhoseDisplayTaskIsOverAlreadyShowsAtOnce) {
  StartGuides();
  Held(70, kStart), Held(71, kOver), Held(79, kComplete);
  LogIn();
  Step();
  Push(79, kOver);
  EXPECT_EQ(State(), "70/1 shown");
  // Drops the events of the login and of 79, so that the next check sees only those of 70.
  Heard();
  Push(70, kOver);
  // No "active" here: 70 was shown and 72 is shown from the start, so only the task changes.
  EXPECT_THAT(Heard(), ElementsAre("current"));
  EXPECT_EQ(State(), "72/3 shown");
}

TEST_F(Guides, AChainThatIsAllOverAtTheLoginRaisesNothing) {
  StartGuides();
  // Nothing was guided before and nothing is now, so there is no change to report.
  for (const Tid task : {70, 71, 72, 73}) Held(task, kOver);
  LogIn();
  Step();
  EXPECT_THAT(Heard(), testing::IsEmpty());
  EXPECT_EQ(State(), "0/0 hidden");
}

// A chain that leads back into itself stops where it would repeat, says so, and guides nothing.
TEST_F(Guides, AChainThatLeadsBackIntoItselfEndsWithAnError) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  80  next=[81]
  81  front=[80] next=[80]
table GuideTaskTable
  80  guide_task_type=1
  81  guide_task_type=2
)");
  Held(80, kOver), Held(81, kOver);
  LogIn();
  Step();
  EXPECT_THAT(TakeErrors(), ElementsAre("GuideTaskTable: the guide chain leads back to task 80"));
  EXPECT_EQ(State(), "0/0 hidden");
}

}  // namespace
}  // namespace project

/*
 * Checks when routines resume, what ends them, how frame time advances, and the order in which the
 * application starts, runs and quits. Walker writes the frame count into its trail around each
 * wait, so one string shows both the order and the frame of every step. The fixture holds the
 * walker by a Ref, which lets a test read the trail even after the owner is destroyed.
 */
#include <thread>

#include "engine/frame/application.h"
#include "engine/frame/waiting.h"
#include "support/engine/engine_test.h"

namespace engine {
namespace {

using testing::ElementsAre;

class Walker : public Component {
  REFLECTED(Walker);

 public:
  // The waits are taken by value, so the coroutine keeps its own copy; a reference to the caller's
  // braced list would dangle after the first suspension.
  Routine Walk(std::vector<Wait> waits) {
    // Runs however the routine ends, by finishing or by being stopped, so a '|' in the trail marks
    // an end.
    ScopeExit leaving([this] { trail += '|'; });
    for (Wait& wait : waits) {
      trail += std::to_string(Frame::Count());
      co_await wait;
    }
    trail += std::to_string(Frame::Count());
  }
  Routine Stumble() {
    co_await Wait::NextFrame();
    throw Error("stumbled");
  }
  Routine WalkThenStumble() {
    co_await Walk({Wait::NextFrame()});
    co_await Stumble();
    trail += "unreachable";
  }
  Routine Vanish() {
    // The body goes on after this up to its next co_await, so "gone" is still written; the routine
    // is not resumed after that.
    DestroyNow(Owner());
    trail += "gone";
    co_await Wait::NextFrame();
    trail += "unreachable";
  }

  std::string trail;
  Action onUpdate;

 private:
  void OnUpdate() override {
    // The action is taken out before it is called, so it runs in one update only.
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
  void OnFocusChanged(bool focused) override { trail += focused ? "focus " : "blur "; }
  void OnQuit() override { trail += "quit "; }
  void OnDestroyed() override { trail += Application::IsQuitting() ? "end" : ""; }
};

class Routines : public EngineTest {
 protected:
  Ref<Walker> walker = SceneObject::Create("walker")->AddComponent<Walker>();
};

TEST_F(Routines, WaitForFramesAndTime) {
  // The trail reads 0 at the start, 1 after the next frame begins, 1 again at the end of that
  // frame, 2 at the end of the following one, and 7 once the tenth of a second has passed.
  walker->StartRoutine(walker->Walk({Wait::NextFrame(), Wait::EndOfFrame(), Wait::EndOfFrame(), Wait::Seconds(0.1f)}));
  EXPECT_EQ(walker->trail, "0");
  StepFrames(9);
  EXPECT_EQ(walker->trail, "01127|");
}

using FrameTime = EngineTest;

TEST_F(FrameTime, TheSmoothDeltaStartsAtTheDeltaAndThenGoesAFifthOfTheWay) {
  StepFrames(2, 0.1);
  EXPECT_FLOAT_EQ(Frame::SmoothDelta(), 0.1f);
  // From 0.1, a fifth of the way to 0.2 is 0.02, which gives 0.12.
  StepFrames(1, 0.2);
  EXPECT_FLOAT_EQ(Frame::SmoothDelta(), 0.12f);
}

class Stepper : public Component {
  REFLECTED(Stepper);

 public:
  int fixedSteps = 0;

 private:
  void OnFixedUpdate() override { ++fixedSteps; }
};

TEST_F(FrameTime, AFixedStepRunsInTheFrameThatBringsItsWholeTime) {
  const Ptr<Stepper> stepper = SceneObject::Create("stepper")->AddComponent<Stepper>();
  // A quarter of a second at this scale is one fixed step of game time to the last bit.
  Frame::SetTimeScale(0.08f);
  // Each frame brings exactly one step's time. If a step ran only once its time was exceeded, the
  // count after three frames would fall short of three.
  StepFrames(3, 0.25);
  EXPECT_EQ(stepper->fixedSteps, 3);
}

TEST_F(Routines, AWaitBegunInAnUpdateEndsInALaterFrame) {
  // The routine starts in the update of frame 1 and writes 1. It must not resume later in that
  // same frame, so the next number is 2.
  walker->onUpdate = [this] { walker->StartRoutine(walker->Walk({Wait::NextFrame()})); };
  StepFrames(2);
  EXPECT_EQ(walker->trail, "12|");
}

TEST_F(Routines, OnlyRealSecondsPassWhilePaused) {
  Frame::SetTimeScale(0);
  // At a time scale of 0 the real wait still ends, in frame 2, but the game-time wait does not.
  // The trail has no '|' because the routine is still waiting.
  walker->StartRoutine(walker->Walk({Wait::RealSeconds(0.04f), Wait::Seconds(0.01f)}));
  StepFrames(9);
  EXPECT_EQ(walker->trail, "02");
}

TEST_F(Routines, AreListedWhileTheyWaitForAnOperation) {
  auto load = Make<Operation>();
  // Both waits are on one operation. The failure ends the first in frame 3 just as a success
  // would, without a throw, and the second finds the operation over and takes no frame, hence 033.
  // Only the wait in progress is listed.
  walker->StartRoutine(walker->Walk({Wait::For(load, "the map"), Wait::For(load)}));
  StepFrames(2);
  EXPECT_THAT(Waiting::List(), ElementsAre("the map"));
  load->Fail("no disk");
  StepFrames();
  EXPECT_EQ(walker->trail, "033|");
  EXPECT_THAT(Waiting::List(), ElementsAre());
}

TEST_F(Routines, AThrowEndsOnlyItsOwnRoutine) {
  // Both walks write 0 at once. In frame 1 the first writes 1 and ends with '|', then Stumble
  // waits a frame and throws. Stopping the other routine adds the last '|'.
  RoutineHandle failing = walker->StartRoutine(walker->WalkThenStumble());
  RoutineHandle other = walker->StartRoutine(walker->Walk({Wait::Seconds(9)}));
  StepFrames(3);
  EXPECT_TRUE(!failing.IsRunning() && other.IsRunning());
  EXPECT_THAT(log.Errors(), ElementsAre(testing::HasSubstr("stumbled")));
  other.Stop();
  EXPECT_EQ(walker->trail, "001||");
}

TEST_F(Routines, OutlastDisablingButNotDeactivation) {
  RoutineHandle routine = walker->StartRoutine(walker->Walk({Wait::Seconds(9)}));
  walker->SetEnabled(false);
  EXPECT_TRUE(routine.IsRunning());
  walker->Owner()->SetActive(false);
  EXPECT_FALSE(routine.IsRunning());
  // On an inactive object the start is refused with one logged error and an empty handle.
  EXPECT_FALSE(walker->StartRoutine(walker->Vanish()));
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(Routines, MayDestroyTheirOwner) {
  walker->StartRoutine(walker->Vanish());
  StepFrames(2);
  EXPECT_EQ(walker->trail, "gone");
}

TEST_F(Routines, TheApplicationStartsRunsAndEndsInOrder) {
  // Registered in the reverse of the order expected, so it is the stage that decides and not the
  // order of the calls.
  Application::OnStartup(StartupStage::AfterSceneLoad, [&] { walker->trail += "after "; });
  Application::OnStartup(StartupStage::BeforeSceneLoad, [&] { walker->trail += "before "; });
  Application::Start([&] { walker->trail += "scene "; });
  Frame::Post([] {
    Application::SetFocus(false);
    Application::Quit(3);
    // The first exit code stands: Run returns 3, not 0.
    Application::Quit(0);
  });
  EXPECT_EQ(Application::Run(), 3);
  Application::Shutdown();
  EXPECT_EQ(walker->trail, "before scene after blur quit end");
}

// The thread that loaded the program is the main one, whichever thread asks.
TEST(Application, KnowsItsMainThread) {
  EXPECT_TRUE(Application::IsMainThread());
  bool fromWorker = true;
  // The join comes before the result is read, so the worker's write has been made by then.
  std::thread([&] { fromWorker = Application::IsMainThread(); }).join();
  EXPECT_FALSE(fromWorker);
}

// What only the main thread may touch says so when another touches it, and only then.
TEST_F(Routines, WhatIsTheMainThreadsSaysSoWhenAnotherThreadTouchesIt) {
  EXPECT_TRUE(Application::ExpectMainThread("The list"));
  EXPECT_THAT(log.Errors(), testing::IsEmpty());
  bool fromWorker = true;
  std::thread([&] { fromWorker = Application::ExpectMainThread("The list"); }).join();
  EXPECT_FALSE(fromWorker);
  EXPECT_THAT(log.Errors(), testing::ElementsAre("The list is the main thread's, and was touched on another"));
}

// A rate of 0 leaves the frames unpaced.
TEST_F(Routines, AnApplicationWithoutAFrameRateRunsUnpaced) {
  const int rate = Application::TargetFrameRate();
  Application::SetTargetFrameRate(0);
  Frame::Post([] { Frame::Post([] { Application::Quit(4); }); });
  EXPECT_EQ(Application::Run(), 4);
  // The rate is shared by the whole program, so the one found at the start is put back.
  Application::SetTargetFrameRate(rate);
}

}  // namespace
}  // namespace engine

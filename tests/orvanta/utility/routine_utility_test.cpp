/*
 * Queues callbacks from a component's update and from the test body, steps the frames, and
 * compares what ran, in what order and in which frame. The callbacks append to the fixture's
 * shared notes, so an empty list shows that none of them ran. The later tests turn on a call's
 * owner, its host and a reset between tests.
 */
#include "orvanta/utility/routine_utility.h"

#include "engine/frame/waiting.h"
#include "support/base/clean_slate.h"
#include "support/orvanta/runtime_fixture.h"

namespace orvanta {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Does what it is given in the next update.
class Asker : public Component {
  REFLECTED(Asker);

 public:
  void Count() { ++count; }

  Action inUpdate;
  int count = 0;

 private:
  // The action is taken out before it is called, so it runs once, and it may set inUpdate anew
  // without being overwritten.
  void OnUpdate() override { std::exchange(inUpdate, nullptr)(); }
};

class RoutineUtilityTest : public RuntimeTest {
 protected:
  RoutineUtilityTest() { Start(); }

  auto Note(const char* name) {
    return [this, name] { notes.push_back(Format("{0}@{1}", name, Frame::Count() - firstFrame)); };
  }

  Ref<Asker> asker = SceneObject::Create("Asker")->AddComponent<Asker>();
  // Member initializers run before the constructor's body, so this is the count before Start.
  int64_t firstFrame = Frame::Count();
  std::vector<std::string> notes;
};

TEST_F(RoutineUtilityTest, CallsRunInTheirFrames) {
  asker->inUpdate = [this] {
    RoutineUtility::EndOfFrameRun(nullptr, Note("three"), "", 3);
    RoutineUtility::EndOfFrameNextRun(nullptr, Note("next"), "");
    RoutineUtility::EndOfFrameRun(nullptr, Note("end"), "");
    RoutineUtility::EndOfFrameRun(nullptr, Note("negative"), "", -5);
    RoutineUtility::DelayOneFrame(nullptr, Note("delayed"), "");
    RoutineUtility::DelayOneFrame(nullptr, [] { throw Error("in between"); }, "");
    RoutineUtility::DelayOneFrame(nullptr, [this] { RoutineUtility::DelayOneFrame(nullptr, Note("chained"), ""); }, "");
    RoutineUtility::DelayOneFrame(nullptr, nullptr, "");
    RoutineUtility::DelaySecondRun(nullptr, 0.1f, Note("seconds"), "");
  };
  Step(8);
  // The update runs in frame 1: a wait of 3 ends in frame 4, one of -5 counts as 0, and a call
  // chained in frame 1 waits for frame 2. Within a frame the DelayOneFrame calls precede the
  // end-of-frame ones.
  EXPECT_THAT(notes, ElementsAre("delayed@1", "end@1", "negative@1", "chained@2", "next@2", "three@4", "seconds@6"));
  EXPECT_EQ(TakeErrors().size(), 1);
}

TEST_F(RoutineUtilityTest, OnlyAnOwnerDestroyedWhileWaitingDropsItsCall) {
  RoutineUtility::DelayOneFrame(asker, Note("dropped"), "");
  RoutineUtility::EndOfFrameNextRun(asker, Note("dropped"), "");
  RoutineUtility::DelaySecondRun(asker, 0, Note("dropped"), "");
  DestroyNow(asker);
  // An owner already destroyed when the call is queued does not drop it; the fixture's Ref keeps
  // the object there to count both calls.
  RoutineUtility::DelayOneFrame(asker, &Asker::Count, "Asker.Late");
  RoutineUtility::DelaySecondRun(asker, 0, &Asker::Count, "");
  EXPECT_THAT(Waiting::Report(), testing::HasSubstr("Asker.Late"));
  Settle();
  EXPECT_THAT(notes, IsEmpty());
  EXPECT_EQ(asker->count, 2);
}

TEST_F(RoutineUtilityTest, RoutinesNeedAnEnabledHostAndCanBeStopped) {
  RoutineHandle stopped = RoutineUtility::StartRoutine(asker, Wait::NextFrame(), Note("stopped"));
  EXPECT_TRUE(stopped);
  RoutineUtility::StopRoutine(stopped);
  asker->SetEnabled(false);
  EXPECT_FALSE(RoutineUtility::DelaySecondRun(asker, 0, Note("disabled"), ""));
  EXPECT_TRUE(RoutineUtility::DelaySecondRun(nullptr, 0, nullptr, ""));
  Step(2);

  // Takes away the host that calls without an owner run on.
  RoutineUtility::Init(nullptr);
  EXPECT_FALSE(RoutineUtility::DelaySecondRun(nullptr, 0, Note("no host"), ""));
  EXPECT_THAT(notes, IsEmpty());
}

TEST_F(RoutineUtilityTest, ACallQueuedFarAheadIsNotKeptForTheNextTest) {
  RoutineUtility::EndOfFrameRun(nullptr, Note("far"), "RoutineUtilityTest.Far", 600);
  RoutineUtility::DelayOneFrame(nullptr, Note("next"), "RoutineUtilityTest.Next");
  base::CleanSlate();
  EXPECT_THAT(Waiting::List(), IsEmpty()) << "a Settle in the next test would step 600 frames";
  Start();
  // Steps past the 600 frames, so a far call that outlived CleanSlate would show in the notes.
  Step(602);
  EXPECT_THAT(notes, IsEmpty());
}

}  // namespace
}  // namespace orvanta

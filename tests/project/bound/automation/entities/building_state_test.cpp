/*
 * Drives the static state of EntityAutomationState and checks two results: the events it raises
 * and the JSON it leaves in the preferences. A test seeds preferences, entities or insects first,
 * logs in, subscribes with Hear, makes changes directly or on the worker, and then compares.
 * Events and stored values that come from the worker or a server push are checked after Step has
 * run; direct calls on the main thread are checked at once. Heard empties the record, so an
 * expectation covers only what happened since the one before. The second fixture adds insects and
 * another building to the first, for the tests about tasks.
 */
#include "base/system/fresh_start.h"
#include "engine/device/preferences.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/automation/automation_fixture.h"
#include "project/common.h"
#include "rules/logic/insects/insect.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/table/automation.schema.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Code = logic::DynamicPropertyCode;
using State = EntityAutomationState;

class BuildingState : public AutomationTest {
 public:
  // Turns each raise of the event into one line: the name, then the arguments separated by blanks.
  // An event with (5, 200001001, 1) heard as "count" gives "count 5 200001001 1". The name is
  // captured by value because the callback outlives this call.
  template <class... Args>
  void Hear(Event<Args...>& event, std::string name) {
    m_Hearing.push_back(event.Subscribe([this, name](Args... args) {
      std::string text = name;
      ((text += " " + Text(args)), ...);
      // The text is built before the lock is taken, so only the append is guarded against a reader
      // on another thread.
      const std::lock_guard lock(m_Mutex);
      heard.push_back(text);
    }));
  }
  std::vector<std::string> Heard() {
    const std::lock_guard lock(m_Mutex);
    // Hands the lines over and leaves an empty list under one lock, so no line is lost or reported
    // twice.
    return std::exchange(heard, {});
  }
  // The count is the new total, not a difference: pushing 5, 3 and 0 in turn leaves none. The
  // digest and the two steps let the change reach the state and its listeners before the caller
  // checks.
  void PushBubbles(int64_t count) {
    pb::net_tarnwick_change change;
    (*change.mutable_dynamic_attribute())[logic::DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT] =
        Encoded(Int64::New(count));
    server.Push(Port::TarnwickChange.id, change);
    Digest();
    Step(2);
  }

 private:
  template <class T>
  static std::string Text(const T& value) {
    // The branch is picked at compile time from the argument's exact type, so a new event type
    // needs a branch here unless it is integral or a pointer with a Uid().
    if constexpr (std::is_same_v<T, State::RunningTime>) {
      return Format("({0},{1})", value.first, value.second);
    } else if constexpr (std::is_same_v<T, State::BubblePreDeductInfo>) {
      return Format("{0}", value.Count);
    } else if constexpr (std::is_same_v<T, bool>) {
      // bool has to be tested before the integral types, as it is one of them: std::to_string
      // would turn true into "1".
      return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
      return std::to_string(value);
    } else {
      // What remains is taken for a pointer to something with a uid; null is written as "none".
      return value ? std::to_string(value->Uid()) : "none";
    }
  }

  std::mutex m_Mutex;
  std::vector<std::string> heard;
  // Declared last and therefore destroyed first, while the list and the mutex that the callbacks
  // use still exist.
  std::vector<Subscription> m_Hearing;
};

TEST_F(BuildingState, ExecuteCountsAreAnnouncedAndStoredPruned) {
  // Unreadable JSON must not stop the login; the counts then start from nothing. It has to be
  // stored before LogInAt, which reads it.
  Preferences::SetString(State::kExecuteCountPrefsKey, "{not json");
  LogInAt(std::nullopt);
  EXPECT_EQ(State::GetExecuteCount(5, kWork), 0);
  Hear(State::OnEntityWorkExecuteCountChanged, "count");
  Hear(State::OnEntityWorkExecuteCountReset, "reset");
  OnWorker([] {
    State::PlusExecuteCount(5, kWork);
    State::PlusExecuteCount(5, kWork);
    State::PlusExecuteCount(6, 7);
  });
  Step(2);
  EXPECT_THAT(Heard(), ElementsAre("count 5 200001001 1", "count 5 200001001 2", "count 6 7 1"));
  // The outer key is the building, the inner one the kind of work. Building 5 was counted twice
  // and is stored once, with its last value.
  EXPECT_EQ(Preferences::GetString(State::kExecuteCountPrefsKey), R"({"5":{"200001001":2},"6":{"7":1}})");

  State::ClearExecuteCount(5);
  // Building 99 has no counts, so clearing it is silent and only "reset 5" is heard below.
  // Building 5 leaves the JSON altogether instead of staying as an empty object.
  State::ClearExecuteCount(99);
  Step(2);
  EXPECT_THAT(Heard(), ElementsAre("reset 5"));
  EXPECT_EQ(Preferences::GetString(State::kExecuteCountPrefsKey), R"({"6":{"7":1}})");
}

TEST_F(BuildingState, StartTimesSurviveALogout) {
  // Plays the part of an earlier session's store: building 8 keeps its time of 1234 through the
  // login.
  Preferences::SetString(State::kStartTimePrefsKey, R"({"8":1234})");
  LogInAt(std::nullopt);
  EXPECT_EQ(State::GetStartTime(8), 1234);
  Hear(State::OnTaskStartTimeChanged, "start");
  // Deleting a time that was never set is announced all the same, as 0, unlike the clearing of
  // unknown counts.
  State::DelStartTime(9);
  State::SetStartTime(9, 55);
  Step(2);
  EXPECT_THAT(Heard(), ElementsAre("start 9 0", "start 9 55"));
  EXPECT_EQ(Preferences::GetString(State::kStartTimePrefsKey), R"({"8":1234,"9":55})");
  State::DelStartTime(8);
  Step(2);
  EXPECT_EQ(State::GetStartTime(8), 0);
  EXPECT_EQ(Preferences::GetString(State::kStartTimePrefsKey), R"({"9":55})");
  // The shutdown empties the times in memory: building 9 had 55 and now reads 0, the value for "no
  // time".
  State::ShutdownState();
  EXPECT_EQ(State::GetStartTime(9), 0);
  EXPECT_FALSE(State::Initialized());
}

// A change on the main thread is on the device by the time the call returns.
TEST_F(BuildingState, ChangesOnTheMainThreadAreStoredBeforeTheyReturn) {
  // No Step follows any of the changes below; adding one would hide a store that is merely put off
  // to a later frame.
  LogInAt(std::nullopt);
  State::PlusExecuteCount(5, kWork);
  EXPECT_EQ(Preferences::GetString(State::kExecuteCountPrefsKey), R"({"5":{"200001001":1}})");
  State::ClearExecuteCount(5);
  // With its last building gone the store holds an empty object, not a leftover "5" without
  // counts.
  EXPECT_EQ(Preferences::GetString(State::kExecuteCountPrefsKey), "{}");
  State::SetStartTime(9, 55);
  EXPECT_EQ(Preferences::GetString(State::kStartTimePrefsKey), R"({"9":55})");
  State::DelStartTime(9);
  EXPECT_EQ(Preferences::GetString(State::kStartTimePrefsKey), "{}");
}

TEST_F(BuildingState, WhatChangesInTheFrameOfALogoutIsStoredAll) {
  LogInAt(std::nullopt);
  State::PlusExecuteCount(5, kWork);
  State::SetStartTime(9, 55);
  State::ShutdownState();
  // Gives a store that was still queued at the shutdown the chance to run. If it wrote the maps as
  // the shutdown left them, the values expected below would be overwritten by empty ones.
  Step(2);
  EXPECT_EQ(Preferences::GetString(State::kExecuteCountPrefsKey), R"({"5":{"200001001":1}})");
  EXPECT_EQ(Preferences::GetString(State::kStartTimePrefsKey), R"({"9":55})");
}

// The login brings 10 bubbles: 6 and 4 fit exactly, and one more is refused. Only the first
// refusal is announced, because the second finds the shortage already set.
TEST_F(BuildingState, ReservationsFailPastTheCurrentBubblesAndSayItOnce) {
  LogInAt(std::nullopt);
  Hear(State::OnPreDeductInfoAdded, "added");
  Hear(State::OnPreDeductInfoRemoved, "removed");
  Hear(State::OnBubbleNoEnoughStateChanged, "lacking");
  EXPECT_TRUE(State::AddBubblePreDeduct(5, 6, 0, 0));
  EXPECT_TRUE(State::AddBubblePreDeduct(6, 4, 0, 0));
  EXPECT_FALSE(State::AddBubblePreDeduct(7, 1, 0, 0));
  EXPECT_FALSE(State::AddBubblePreDeduct(7, 1, 0, 0));
  EXPECT_TRUE(State::BubbleNoEnough());
  EXPECT_EQ(State::PreDeductBubble(), 10);
  // A new reservation releases the old one first.
  EXPECT_TRUE(State::AddBubblePreDeduct(5, 3, 0, 0));
  // Building 5 swaps 6 for 3, which brings the total from 10 to 7. That leaves room again, yet no
  // "lacking false" is heard: releasing a reservation does not end the shortage.
  EXPECT_THAT(Heard(), ElementsAre("added 5 6", "added 6 4", "lacking true", "removed 5 6", "added 5 3"));
  State::RemoveBubblePreDeduct(5);
  // The second removal finds nothing and stays silent. The total falls once, from 7 to 4.
  State::RemoveBubblePreDeduct(5);
  EXPECT_THAT(Heard(), ElementsAre("removed 5 3"));
  EXPECT_EQ(State::PreDeductBubble(), 4);
}

TEST_F(BuildingState, TheBubbleValueClearsTheShortageOnlyByRising) {
  LogInAt(std::nullopt);
  Hear(State::OnBubbleNoEnoughStateChanged, "lacking");
  PushBubbles(5);
  // A fall that leaves some bubbles changes nothing; it takes the 0 below to set the shortage, and
  // the rise to 1 to end it.
  PushBubbles(3);
  EXPECT_THAT(Heard(), IsEmpty());
  PushBubbles(0);
  EXPECT_THAT(Heard(), ElementsAre("lacking true"));
  PushBubbles(1);
  EXPECT_THAT(Heard(), ElementsAre("lacking false"));
}

// One bubble left is still enough: only none left is a shortage.
TEST_F(BuildingState, TheLastBubbleIsNoShortage) {
  LogInAt(std::nullopt);
  Hear(State::OnBubbleNoEnoughStateChanged, "lacking");
  PushBubbles(5);
  PushBubbles(1);
  EXPECT_FALSE(State::BubbleNoEnough());
  EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(BuildingState, BubblesThatComeOnlyAfterTheShutdownAreNotWatched) {
  // The login finds no bubble attribute at all, so the state can only wait for it to be added. The
  // shutdown has to end that wait too, not just the watch on an existing value.
  saved.logic.mutable_dynamic_property_map()->erase(Code::G_AUTOMATION_BUBBLE_CURRENT);
  LogInAt(std::nullopt);
  // Taken before the shutdown, so that the test depends on the flag staying as it was and not on
  // which value it has.
  const bool lacking = State::BubbleNoEnough();
  OnWorker([] { State::ShutdownState(); });
  Hear(State::OnBubbleNoEnoughStateChanged, "lacking");
  PushBubbles(0);
  EXPECT_EQ(State::BubbleNoEnough(), lacking) << "only a rise of the bubbles ends a shortage";
  EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(BuildingState, BubblesThatComeOnlyAfterTheLoginAreWatched) {
  saved.logic.mutable_dynamic_property_map()->erase(Code::G_AUTOMATION_BUBBLE_CURRENT);
  LogInAt(std::nullopt);
  EXPECT_TRUE(State::BubbleNoEnough()) << "none yet";
  PushBubbles(3);
  EXPECT_FALSE(State::BubbleNoEnough());
  // An exact fit: 3 are asked for and 3 have come. It would be refused if the state still counted
  // from the login, which had none.
  EXPECT_TRUE(State::AddBubblePreDeduct(5, 3, Now(), 1000)) << "reserved against the bubbles that came";
  PushBubbles(0);
  EXPECT_TRUE(State::BubbleNoEnough());
}

TEST_F(BuildingState, BubblesThatRunOutAfterTheShutdownAreNotWatched) {
  LogInAt(std::nullopt);
  // Starts without a shortage, so that a watch left over from before the shutdown would show as
  // "lacking true" when the bubbles drop to 0.
  PushBubbles(5);
  OnWorker([] { State::ShutdownState(); });
  Hear(State::OnBubbleNoEnoughStateChanged, "lacking");
  PushBubbles(0);
  EXPECT_FALSE(State::BubbleNoEnough());
  EXPECT_THAT(Heard(), IsEmpty());
}

// A fresh start ends a shortage; a dot or a screen that outlives it hears so, and shows none at the next login.
TEST_F(BuildingState, AFreshStartEndsTheShortageAndSaysSo) {
  LogInAt(std::nullopt);
  PushBubbles(0);
  ASSERT_TRUE(State::BubbleNoEnough());
  Hear(State::OnBubbleNoEnoughStateChanged, "lacking");
  DataSyncManager::Instance()->EnterLogin();  // as a take-over does
  Step(2);
  EXPECT_FALSE(State::BubbleNoEnough());
  EXPECT_THAT(Heard(), ElementsAre("lacking false"));
  // The shortage has already ended, so a second fresh start has no change to announce.
  base::FreshStart::Raise();
  EXPECT_THAT(Heard(), IsEmpty()) << "nothing flipped";
}

TEST_F(BuildingState, ALockoutNeedsItsRowAndEndsTheWindowOfWorkFirst) {
  LogInAt(std::nullopt);
  Hear(State::OnTaskRunningTimeChanged, "window");
  Hear(State::OnEntityLockoutStateChanged, "lockout");
  State::SetTaskRunningTime(5, {10, 20});
  // There is no row for this code: the mark is refused, raises no event and leaves the window of
  // work open.
  EXPECT_FALSE(State::MarkEntityLockout(5, 424242));
  EXPECT_FALSE(State::IsEntityLockout(5));
  EXPECT_TRUE(State::MarkEntityLockout(5, EntityLockoutCode::ERROR));
  // The mark has already closed the window, so this adds no line. The order expected below shows
  // it: "window 5 (0,0)" comes before the first "lockout 5".
  State::RemoveRunningTime(5);
  Tid code = 0;
  EXPECT_TRUE(State::IsEntityLockout(5, &code));
  EXPECT_EQ(code, EntityLockoutCode::ERROR);
  State::ShutdownState();
  EXPECT_TRUE(State::IsEntityLockout(5)) << "a logout does not end a lockout";
  EXPECT_TRUE(State::RemoveEntityLockoutMark(5));
  EXPECT_FALSE(State::RemoveEntityLockoutMark(5));
  // The two "lockout 5" lines are the mark and its removal. The event carries only the building,
  // so a listener has to ask IsEntityLockout which of them happened.
  EXPECT_THAT(Heard(), ElementsAre("window 5 (10,20)", "window 5 (0,0)", "lockout 5", "lockout 5"));
}

// A fresh start ends every lockout; whatever still shows one hears of each, once.
TEST_F(BuildingState, AFreshStartEndsTheLockoutsAndSaysSo) {
  LogInAt(std::nullopt);
  ASSERT_TRUE(State::MarkEntityLockout(5, EntityLockoutCode::ERROR));
  ASSERT_TRUE(State::MarkEntityLockout(6, EntityLockoutCode::ERROR));
  Hear(State::OnEntityLockoutStateChanged, "lockout");
  base::FreshStart::Raise();
  EXPECT_FALSE(State::IsEntityLockout(5));
  EXPECT_FALSE(State::IsEntityLockout(6));
  // Heard without a Step: the events have been raised by the time Raise returns, and the lockouts
  // are gone by then as well.
  EXPECT_THAT(Heard(), ElementsAre("lockout 5", "lockout 6"));
  base::FreshStart::Raise();
  EXPECT_THAT(Heard(), IsEmpty()) << "none left to end";
}

// Insect 11 works at the field (uid 2) and insect 12 nowhere, which is uid 0. Building 3 has an
// execute time but no insect, so it lacks just one condition for a task.
class BuildingTasks : public BuildingState {
 protected:
  void SetUp() override {
    BuildingState::SetUp();
    AddInsect(11, kFieldUid);
    AddInsect(12, 0);
    AddEntity(3, kField, {{logic::DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME, Int64::New(kServerNow)}});
  }
  /// As a flow's answer does: the building's work is next due at `time`.
  void SetExecuteTime(Uid building, int64_t time) {
    OnWorker([&] {
      const Ref<Entity> entity = TarnwickManager::Instance()->GetEntity(building);
      TransactionScope transaction;
      // The two branches are announced differently: the first changes a value that is already
      // followed, the second adds an item to the map. A building's first time therefore takes
      // another path than its later ones.
      if (const Ref<Int64> last = entity->GetDynamicProperty<Int64>(Code::AUTOMATION_LAST_EXECUTE_TIME))
        last->SetValue(time);
      else
        entity->DynamicPropertyMap()->SetItem(Code::AUTOMATION_LAST_EXECUTE_TIME, Int64::New(time));
      transaction.Commit(false);
    });
    Step(2);
  }
  // Gives 0 when the building has no task.
  int64_t DueAt(Uid building) {
    return OnWorker([&] {
      Ref<AutomationTask> task;
      return State::IsEntityTaskExist(building, &task) ? task->ExecuteTime : 0;
    });
  }
};

TEST_F(BuildingTasks, AnInsectPlacedAtABuildingGivesItATaskAndMovingItReinitialisesBoth) {
  Hear(State::OnTaskCreated, "created");
  Hear(State::OnInsectEntityUidChanged, "moved");
  LogInAt(kServerNow - 1'000);
  // Only the field gets a task at the login; building 3 has a time but nobody to work there.
  EXPECT_THAT(Heard(), ElementsAre("created 2"));
  EXPECT_TRUE(State::IsEntityTaskExist(kFieldUid));
  EXPECT_FALSE(State::IsEntityTaskExist(3));
  EXPECT_GT(State::GetStartTime(kFieldUid), 0);

  PlaceInsect(12, 3);
  Step(2);
  EXPECT_THAT(Heard(), ElementsAre("created 3", "moved 12 0 3"));
  EXPECT_THAT(State::GetInsectListByEntityUid(3), testing::SizeIs(1));
  // Building 3 already has its task from insect 12, so the second insect brings "moved" without
  // another "created".
  PlaceInsect(11, 3);
  Step(2);
  EXPECT_THAT(Heard(), ElementsAre("moved 11 2 3"));
  EXPECT_THAT(State::GetInsectListByEntityUid(kFieldUid), IsEmpty());
  EXPECT_THAT(State::GetInsectListByEntityUid(3), testing::SizeIs(2));
}

// A kind of building that the workplace table leaves out is worked by nobody, whether its insect was there at the
// login or comes later.
TEST_F(BuildingTasks, ABuildingOfAKindWithoutAWorkplaceGetsNoTask) {
  constexpr Tid kBox = 11009;
  AddEntity(5, kBox, {{logic::DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME, Int64::New(kServerNow)}});
  AddEntity(6, kBox, {{logic::DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME, Int64::New(kServerNow)}});
  AddInsect(13, 5);
  Hear(State::OnTaskCreated, "created");
  LogInAt(kServerNow - 1'000);
  PlaceInsect(12, 6);
  Step(2);
  EXPECT_THAT(Heard(), ElementsAre("created 2"));
  EXPECT_FALSE(State::IsEntityTaskExist(5));
  EXPECT_FALSE(State::IsEntityTaskExist(6));
  // The insect is still listed at its building; it is only the task that the missing workplace
  // prevents.
  EXPECT_THAT(State::GetInsectListByEntityUid(6), testing::SizeIs(1));
}

TEST_F(BuildingTasks, ANewExecuteTimeMovesTheTaskAndABuildingGetsOneOnceItHasATime) {
  AddEntity(4, kField);  // never worked yet: no execute time
  AddInsect(13, 4);
  LogInAt(kServerNow - 1'000);
  EXPECT_EQ(DueAt(kFieldUid), kServerNow) << "missed work is not made up";
  EXPECT_FALSE(State::IsEntityTaskExist(4));

  SetExecuteTime(kFieldUid, kServerNow + 60'000);
  EXPECT_EQ(DueAt(kFieldUid), kServerNow + 60'000);
  // True while something listens for items added to the property map of building 4, which is how
  // its first execute time would be noticed. Read on the worker, where the map is changed.
  const auto waits = [this] {
    return OnWorker(
        [] { return !TarnwickManager::Instance()->GetEntity(4)->DynamicPropertyMap()->OnGenericItemAdd.Empty(); });
  };
  EXPECT_TRUE(waits()) << "for its time to appear";
  SetExecuteTime(4, kServerNow + 5'000);  // the time appears: from now on it is followed
  EXPECT_FALSE(waits()) << "the wait ends with it";
  SetExecuteTime(4, kServerNow + 7'000);
  EXPECT_EQ(DueAt(4), kServerNow + 7'000);
  SetExecuteTime(4, kServerNow + 9'000);
  EXPECT_EQ(DueAt(4), kServerNow + 9'000);
}

TEST_F(BuildingTasks, AStopByTheSchedulerLocksTheBuildingOutAndARefusedReinitDoesNot) {
  LogInAt(kServerNow - 1'000);
  Hear(State::OnTaskStopped, "stopped");
  Hear(State::OnEntityLockoutStateChanged, "lockout");
  Ref<AutomationTask> task;
  ASSERT_TRUE(State::IsEntityTaskExist(kFieldUid, &task));
  // Stopped through the scheduler, not by the state itself. The lockout is announced before the
  // stop, so a listener to "stopped" already finds the building locked.
  Scheduler().StopTask(task);
  EXPECT_THAT(Heard(), ElementsAre("lockout 2", "stopped 2"));
  EXPECT_TRUE(State::IsEntityLockout(kFieldUid));
  EXPECT_FALSE(State::IsEntityTaskExist(kFieldUid));

  // A new insect at the building lifts the lockout and creates a task again.
  PlaceInsect(12, kFieldUid);
  Step(2);
  EXPECT_FALSE(State::IsEntityLockout(kFieldUid));
  ASSERT_TRUE(State::IsEntityTaskExist(kFieldUid, &task));
  // A kind whose initTask returns false refuses every task.
  const Ref<AutomationTaskInfo> refusing = Make<AutomationTaskInfo>(
      AutomationTaskInfo::Kind{.tid = 9, .initTask = [](AutomationTask&, ParamMap&) { return false; }});
  // Drops the lines of the lockout's end, so that the check below sees only what the refused start
  // does: a stop without a lockout.
  Heard();
  State::ReInitTask(task, Now(), refusing);
  EXPECT_THAT(Heard(), ElementsAre("stopped 2"));
  EXPECT_FALSE(State::IsEntityLockout(kFieldUid));
  EXPECT_FALSE(State::IsEntityTaskExist(kFieldUid));
}

// An insect taken out of the pack leaves its building, and what later happens to it is no longer followed.
TEST_F(BuildingTasks, AnInsectTakenFromThePackLeavesItsBuildingAndIsFollowedNoMore) {
  LogInAt(kServerNow - 1'000);
  ASSERT_THAT(State::GetInsectListByEntityUid(kFieldUid), testing::SizeIs(1));
  Hear(State::OnInsectEntityUidChanged, "moved");
  const Ref<ResourceContainer> pack =
      ResourceManager::Instance()->GetResourceContainer(ResourceContainerCode::INSECT_PACK);
  // Fetched before the deletion; this reference keeps the insect's data alive so that it can still
  // be changed afterwards.
  const Ref<Resource> gone =
      ResourceManager::Instance()->GetResourceFromContainer(11, ResourceContainerCode::INSECT_PACK);
  OnWorker([&] {
    TransactionScope transaction;
    pack->DeleteByUid(11);
    transaction.Commit(false);
  });
  Step(2);
  EXPECT_THAT(State::GetInsectListByEntityUid(kFieldUid), IsEmpty());
  OnWorker([&] {
    TransactionScope transaction;
    // If the insect were still followed, this would be heard as a move and building 3, which has
    // an execute time, would get a task.
    logic::InsectDataOf(gone)->Members().WorkEntityUid->SetValue(3);
    transaction.Commit(false);
  });
  Step(2);
  EXPECT_THAT(Heard(), IsEmpty());
  EXPECT_THAT(State::GetInsectListByEntityUid(3), IsEmpty());
  EXPECT_FALSE(State::IsEntityTaskExist(3));
}

}  // namespace
}  // namespace project

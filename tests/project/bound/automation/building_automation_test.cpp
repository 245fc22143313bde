/*
 * Checks that automation facts about a building, mostly written on a worker thread, show in data
 * providers on the main thread once frames have been stepped. The first fixture drives
 * EntityAutomationState and the scheduler; the second sets up tasks, entities and unlock
 * properties by hand and moves them with pushed task states and direct EntityAutomationUnlock
 * events. The uid handed to a provider is a live Int64, so writing to it switches the provider to
 * another building.
 */
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/thread/thread_manager.h"
#include "project/bound/automation/automation_fixture.h"
#include "project/bound/automation/entities/entity_automation_unlock.h"
#include "project/common.h"
#include "rules/table/automation.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using State = EntityAutomationState;
using testing::Contains;
using testing::IsSupersetOf;

class BuildingAutomation : public AutomationTest {
 protected:
  // The work is passed on only when given, so a provider that needs just a building gets no
  // dpWorkTid. The uid is handed over as the object itself, which lets a test change it later.
  Ptr<DataProvider> Fact(std::string_view name, Ptr<Object> uid, Ptr<Object> work = nullptr) {
    if (work) return AddBound(name, {{"dpEntityUid", Given(uid)}, {"dpWorkTid", Given(work)}});
    return AddBound(name, {{"dpEntityUid", Given(uid)}});
  }
};

TEST_F(BuildingAutomation, WorkAndLockoutsSetOnTheWorkerShowOnTheMainThread) {
  LogInAt(std::nullopt);
  const Ref<Int64> uid = Int64::New(5);
  const auto work = Fact("DPEntityAutomationCurrentTaskTid", uid);
  const auto lockout = Fact("DPEntityAutomationLockoutState", uid);
  EXPECT_EQ(Shown<Int64>(work), 0) << "no work entry";
  EXPECT_EQ(Shown<Int64>(lockout), 0);

  // Records the thread that writes the value object. The subscription is to the value and not to
  // the provider, so a write made on the worker would show as a different id.
  std::thread::id wroteOn;
  const Subscription heard =
      Cast<Int64>(work->Value())->OnValueChanged.Subscribe([&](Ptr<Object>, const int64_t&, const int64_t&) {
        wroteOn = std::this_thread::get_id();
      });
  OnWorker([] {
    State::SetEntityWorkTid(5, 77);
    // Entity 6 gets its work while the provider watches 5; the change of uid at the end has to
    // find 78 in the stored state.
    State::SetEntityWorkTid(6, 78);
    State::MarkEntityLockout(5, EntityLockoutCode::NO_ENOUGH_AUTOMATION_BUBBLE);
  });
  // Read before Step(2), while both callbacks still wait for the main thread.
  EXPECT_THAT(ThreadManager::Instance()->Waiting(),
              IsSupersetOf({"callback DPEntityAutomationCurrentTaskTid.OnEntityWorkChanged",
                            "callback DPEntityAutomationLockoutState.LockoutStateChanged"}));
  Step(2);
  EXPECT_EQ(Shown<Int64>(work), 77);
  EXPECT_EQ(wroteOn, std::this_thread::get_id()) << "written on the main thread";
  EXPECT_EQ(Shown<Int64>(lockout), EntityLockoutCode::NO_ENOUGH_AUTOMATION_BUBBLE);

  OnWorker([] { State::RemoveEntityLockoutMark(5); });
  Step(2);
  EXPECT_EQ(Shown<Int64>(lockout), 0) << "cleared";
  // Nothing is written on the worker here: the change of uid alone makes the provider read again.
  uid->SetValue(6);
  Step();
  EXPECT_EQ(Shown<Int64>(work), 78);
}

TEST_F(BuildingAutomation, ExecuteCountsFollowTheirBuildingAndWorkAndStartTimesTheirBuilding) {
  LogInAt(std::nullopt);
  // Counts are kept by building and work: (5, kWork) is 1, (6, kWork) is 2 and (6, 9) is 1. The
  // providers are made afterwards, so their first values come from the stored state and not from
  // an event.
  OnWorker([] {
    State::PlusExecuteCount(5, kWork);
    State::PlusExecuteCount(6, kWork);
    State::PlusExecuteCount(6, kWork);
    State::PlusExecuteCount(6, 9);
  });
  Step(2);
  const Ref<Int64> uid = Int64::New(5);
  const auto count = Fact("DPEntityAutomationTaskExecuteCount", uid, Int64::New(kWork));
  const auto start = Fact("DPEntityAutomationTaskStartTime", uid);
  EXPECT_EQ(Shown<Int64>(count), 1);
  uid->SetValue(6);
  Step();
  EXPECT_EQ(Shown<Int64>(count), 2) << "the other building's count";

  // Neither increment touches (6, kWork), so the count shown must stay at 2.
  OnWorker([] {
    State::PlusExecuteCount(5, kWork);  // the old building
    State::PlusExecuteCount(6, 9);      // another work
    State::SetStartTime(6, 4321);
  });
  Step(2);
  EXPECT_EQ(Shown<Int64>(count), 2);
  EXPECT_EQ(Shown<Int64>(start), 4321);
  OnWorker([] {
    State::PlusExecuteCount(6, kWork);
    State::DelStartTime(6);
  });
  Step(2);
  EXPECT_EQ(Shown<Int64>(count), 3);
  EXPECT_EQ(Shown<Int64>(start), 0) << "a removed start time";
  // The reset names only the building, so a provider bound to one work has to react to it too.
  State::ClearExecuteCount(6);
  Step(2);
  EXPECT_EQ(Shown<Int64>(count), 0) << "a reset, whatever the work";
}

TEST_F(BuildingAutomation, ATaskIsShownWhileTheBuildingHasOne) {
  // The insect's work is on kFieldUid, so the login gives that building its task and
  // kAutomationUid none.
  AddInsect(11, kFieldUid);
  LogInAt(kServerNow - 1'000);
  const Ref<Int64> uid = Int64::New(kAutomationUid);
  const auto exists = Fact("DPIsEntityAutomationTaskExist", uid);
  EXPECT_FALSE(Shown<Boolean>(exists));
  uid->SetValue(kFieldUid);
  Step();
  EXPECT_TRUE(Shown<Boolean>(exists));
  Ref<AutomationTask> task;
  // An assertion, because StopTask below needs the task that this call fills in.
  ASSERT_TRUE(State::IsEntityTaskExist(kFieldUid, &task));
  OnWorker([&] { Scheduler().StopTask(task); });
  EXPECT_THAT(ThreadManager::Instance()->Waiting(), Contains("callback DPIsEntityAutomationTaskExist.OnTaskStopped"));
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(exists));
}

/// Sheds 5 and 6 wait on the unlock task 72 and are shown by task 71; hut 7 is shown at once; shed 8 is
/// of level 0.
class AutomationGates : public SingletonTest {
 protected:
  // The tables come first, since the Id calls look up names declared in them. Entities and held
  // tasks are set before LogIn, which brings them into the game.
  void SetUp() override {
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  71
  72
entity Shed = 40  infinitely
  static DisplayTask = 71
  static UnlockTask = 72
entity Hut = 41  infinitely
  static DisplayTask = 0
  static UnlockTask = 0
)",
                    {&TypeOf<EntityAutomationUnlock>()});
    const Ptr<SceneObject> root = SceneObject::Create("Automation");
    const Ptr<binding::DPEntity> shed = root->AddComponent<binding::DPEntity>();
    shed->entityTid = 40;
    const Ptr<binding::DPEntity> hut = root->AddComponent<binding::DPEntity>();
    hut->entityTid = 41;
    const Ptr<AutomationUnlockTaskStaticProps> props = root->AddComponent<AutomationUnlockTaskStaticProps>();
    // The items name static properties, not tasks: the shed's lead to 71 and 72, the hut's to 0,
    // which means no task to wait for.
    props->items = {{shed, 0, Id("Shed.DisplayTask"), Id("Shed.UnlockTask")},
                    {hut, 0, Id("Hut.DisplayTask"), Id("Hut.UnlockTask")}};
    for (const Uid uid : {5, 6}) LoggedInEntity(uid, 40).set_index(1);
    LoggedInEntity(7, 41).set_index(1);
    // The same kind as 5 and 6, with the same tasks. Only its index differs, which keeps it locked
    // after both tasks are over.
    LoggedInEntity(8, 40).set_index(0);
    Held(71, kStart);
    Held(72, kStart);
    LogIn();
    Step(2);
  }
  static Ptr<DataProvider> Fact(std::string_view name, Ptr<Object> uid) {
    return AddBound(name, {{"dpEntityUid", Given(uid)}});
  }
};

TEST_F(AutomationGates, UnlockingFollowsItsTaskForItsOwnBuildingOnly) {
  const Ref<Int64> five = Int64::New(5);
  const auto task = Fact("DPEntityAutomationUnlockTask", five);
  const auto available = Fact("DPIsEntityCanUnlockAutomation", five);
  const auto unlocked = Fact("DPIsEntityAutomationUnlocked", five);
  const auto shown = Fact("DPIsEntityDisplayAutomation", five);
  const auto hutShown = Fact("DPIsEntityDisplayAutomation", Int64::New(7));
  EXPECT_EQ(Shown<Int64>(task), 72);
  EXPECT_FALSE(Shown<Boolean>(available));
  EXPECT_FALSE(Shown<Boolean>(unlocked));
  EXPECT_FALSE(Shown<Boolean>(shown));
  EXPECT_TRUE(Shown<Boolean>(hutShown)) << "shown at once";

  // Shed 6 waits on the same tasks as 5, so only the uid carried by the event can keep the
  // providers of 5 unchanged.
  EntityAutomationUnlock::OnUnlocked(6);
  EntityAutomationUnlock::OnDisplayOpen(6);
  Step();
  EXPECT_FALSE(Shown<Boolean>(unlocked)) << "another building's event";
  EXPECT_FALSE(Shown<Boolean>(shown));

  Push(71, kOver);
  // kComplete makes the unlock available; kOver, pushed next, counts as claimed, which turns
  // unlocked on and available off.
  Push(72, kComplete);
  Step();
  EXPECT_TRUE(Shown<Boolean>(shown));
  EXPECT_TRUE(Shown<Boolean>(available));
  Push(72, kOver);
  Step();
  EXPECT_TRUE(Shown<Boolean>(unlocked));
  EXPECT_FALSE(Shown<Boolean>(available)) << "claimed";

  // Once true, a later event changes nothing, and another building starts from its own state.
  int changes = 0;
  const Subscription heard =
      Cast<Boolean>(unlocked->Value())->OnValueChanged.Subscribe([&](Ptr<Object>, const bool&, const bool&) {
        ++changes;
      });
  EntityAutomationUnlock::OnUnlocked(5);
  Step();
  EXPECT_EQ(changes, 0);
  // Four providers share this Int64, so one write moves them all to shed 8.
  five->SetValue(8);
  Step();
  EXPECT_FALSE(Shown<Boolean>(unlocked));
}

}  // namespace
}  // namespace project

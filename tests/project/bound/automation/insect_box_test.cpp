#include "project/bound/automation/insect_box.h"
#include "automation_fixture.h"
#include "base/system/fresh_start.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "rules/logic/insects/insect.h"

namespace project {
namespace {

using testing::ElementsAre;
using Code = logic::DynamicPropertyCode;

/// Boxes 11 and 13 stand in the scene, with a capsule for 4 each; 12 is put away, its capsule with it; 15 stands
/// there with a capsule that has no row, and so never receives insects. The 20 insects work nowhere yet.
class InsectBoxes : public AutomationTest {
 public:
  InsectBoxes() { moreSingletons = {&TypeOf<InsectBox>()}; }

  void AddBox(Uid uid, bool shown, Uid capsule) {
    AddEntity(uid, 11009,
              {{Code::SHOW_IN_SCENE, Boolean::New(shown)}, {Code::CAPSULE_RESOURCE_UID, Int64::New(capsule)}});
  }
  template <class T, class V>
  void Write(Uid entity, Tid property, V value) {
    OnWorker([&] {
      TransactionScope transaction;
      TarnwickManager::Instance()->GetEntity(entity)->GetDynamicProperty<T>(property)->SetValue(value);
      transaction.Commit(false);
    });
    Step(2);
  }

 protected:
  /// Where an insect already works when the game logs in; the others work nowhere.
  std::map<Uid, Uid> workAtLogin;

  void SetUp() override {
    AutomationTest::SetUp();
    for (Uid uid : {101, 103}) AddCapsule(uid, 50);
    AddCapsule(102, 50, ResourceContainerCode::CAPSULE_PACK);
    AddCapsule(105, 51);
    AddBox(11, true, 101);
    AddBox(12, false, 102);
    AddBox(13, true, 103);
    AddBox(15, true, 105);
    for (Uid insect = 201; insect <= 220; ++insect) AddInsect(insect, workAtLogin[insect]);
    LogInAt(kServerNow);
    ASSERT_TRUE(WaitUntil([] { return EntityAutomationState::Initialized(); }));
    Step(2);
  }
};

TEST_F(InsectBoxes, WorkingInsectsFillTheShownBoxesInUidOrder) {
  EXPECT_THAT(InsectBox::EnabledInsectBoxes(), ElementsAre(11, 13, 15));
  EXPECT_EQ(InsectBox::LastWorkingInsectBoxUid(), 0);
  EXPECT_FALSE(InsectBox::IsInsectBoxWorking(11));
  const std::vector<std::pair<int, Uid>> lastByCount = {{1, 11}, {4, 11}, {5, 13}, {8, 13}, {9, 13}, {20, 13}};
  int placed = 0;
  for (const auto& [count, last] : lastByCount) {
    while (placed < count) PlaceInsect(201 + placed++, kFieldUid);
    EXPECT_EQ(InsectBox::LastWorkingInsectBoxUid(), last) << count;
  }
  EXPECT_TRUE(InsectBox::IsInsectBoxWorking(13));
  EXPECT_FALSE(InsectBox::IsInsectBoxWorking(15));
}

// At login an insect counts as working only where its building has a task: the box has none.
class InsectBoxesAtLogin : public InsectBoxes {
 public:
  InsectBoxesAtLogin() { workAtLogin = {{201, kFieldUid}, {202, 13}, {203, kFieldUid}}; }
};

TEST_F(InsectBoxesAtLogin, OnlyTheInsectsOfABuildingWithATaskWork) {
  EXPECT_THAT(InsectBox::WorkingInsects(), testing::UnorderedElementsAre(201, 203));
}

TEST_F(InsectBoxes, AShownBoxTakesItsPlaceInUidOrderAndAHiddenOneLeaves) {
  for (Uid insect = 201; insect <= 205; ++insect) PlaceInsect(insect, kFieldUid);
  EXPECT_EQ(InsectBox::LastWorkingInsectBoxUid(), 13);
  int announced = 0;
  const Subscription hearing = InsectBox::OnWorkingInsectBoxChanged.Subscribe([&] { ++announced; });
  Write<Boolean>(12, Code::SHOW_IN_SCENE, true);
  EXPECT_THAT(InsectBox::EnabledInsectBoxes(), ElementsAre(11, 12, 13, 15));
  EXPECT_EQ(InsectBox::LastWorkingInsectBoxUid(), 12);
  EXPECT_EQ(announced, 1);
  Write<Boolean>(11, Code::SHOW_IN_SCENE, false);
  EXPECT_THAT(InsectBox::EnabledInsectBoxes(), ElementsAre(12, 13, 15));
  EXPECT_EQ(InsectBox::LastWorkingInsectBoxUid(), 13);
  // A capsule without a row gives the box no room.
  Write<Int64>(12, Code::CAPSULE_RESOURCE_UID, 105);
  EXPECT_EQ(InsectBox::LastWorkingInsectBoxUid(), 13);
  EXPECT_FALSE(InsectBox::IsInsectBoxWorking(15));
  EXPECT_EQ(announced, 3);
}

// The box arrives hidden and is shown before the main thread hears of it: it is found shown when it is heard of, and
// the showing, heard after, does not list it twice.
TEST_F(InsectBoxes, ABoxShownBeforeItsArrivalIsHeardIsListedOnce) {
  const Ref<Boolean> shown = Boolean::New(false);
  OnWorker([&] {
    {
      TransactionScope transaction;
      const Ref<Entity> box = Entity::New(16, 11009, 16, 0);
      box->DynamicPropertyMap()->SetItem(Code::SHOW_IN_SCENE, shown);
      TarnwickManager::Instance()->AddEntity(box);
      transaction.Commit(false);
    }
    TransactionScope transaction;
    shown->SetValue(true);
    transaction.Commit(false);
  });
  Step(2);
  EXPECT_THAT(InsectBox::EnabledInsectBoxes(), ElementsAre(11, 13, 15, 16));
}

TEST_F(InsectBoxes, ATaskStoppedOnTheWorkerIsAnnouncedOnTheMainThread) {
  for (Uid insect = 201; insect <= 203; ++insect) PlaceInsect(insect, kFieldUid);
  ASSERT_EQ(InsectBox::LastWorkingInsectBoxUid(), 11);
  std::vector<bool> onMain;
  const Subscription hearing = InsectBox::OnWorkingInsectBoxChanged.Subscribe(
      [&] { onMain.push_back(ThreadManager::Instance()->IsMainThread()); });
  Ref<AutomationTask> task;
  ASSERT_TRUE(EntityAutomationState::IsEntityTaskExist(kFieldUid, &task));
  OnWorker([&] { Scheduler().StopTask(task); });
  Step(2);
  EXPECT_THAT(onMain, ElementsAre(true));
  EXPECT_EQ(InsectBox::LastWorkingInsectBoxUid(), 0);
}

// A fresh start leaves no box working; a screen that outlives it hears so, and hears nothing when none worked.
TEST_F(InsectBoxes, AFreshStartSaysThatNoBoxWorksAnyMore) {
  PlaceInsect(201, kFieldUid);
  ASSERT_TRUE(InsectBox::IsInsectBoxWorking(11));
  int announced = 0;
  const Subscription hearing = InsectBox::OnWorkingInsectBoxChanged.Subscribe([&] { ++announced; });
  base::FreshStart::Raise();
  EXPECT_FALSE(InsectBox::IsInsectBoxWorking(11));
  EXPECT_EQ(announced, 1);
  base::FreshStart::Raise();
  EXPECT_EQ(announced, 1) << "none worked";
}

// A stop that finds no insect still at work changes no box, and says nothing.
TEST_F(InsectBoxes, AStopThatChangesNoWorkingInsectIsNotAnnounced) {
  PlaceInsect(201, kFieldUid);
  Ref<AutomationTask> task;
  ASSERT_TRUE(EntityAutomationState::IsEntityTaskExist(kFieldUid, &task));
  OnWorker([&] { Scheduler().StopTask(task); });
  Step(2);
  int announced = 0;
  const Subscription hearing = InsectBox::OnWorkingInsectBoxChanged.Subscribe([&] { ++announced; });
  OnWorker([&] { EntityAutomationState::OnTaskStopped.Raise(kFieldUid); });
  Step(2);
  EXPECT_EQ(announced, 0) << "its insect works no more";
}

}  // namespace
}  // namespace project

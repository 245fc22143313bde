/*
 * Checks three data providers that follow insects in a running automation game: the uids at a
 * building, the freeze of an insect's task, and whether a box runs. Each test binds a provider,
 * changes the game's state through the fixture, a manager or the worker, and reads the provider's
 * value again. Insects, boxes and capsules are added before the login in both fixtures. Some
 * checks look at object identity as well as value, because the providers' elements and values are
 * shared objects.
 */
#include "orvanta/resource/resource_manager.h"
#include "project/bound/automation/automation_fixture.h"
#include "project/bound/automation/insect_box.h"
#include "project/common.h"
#include "rules/logic/insects/insect.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

/// Insect 11 works at the field, 12 nowhere yet.
class InsectTasks : public AutomationTest {
 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    AddInsect(11, kFieldUid);
    AddInsect(12, 0);
    LogInAt(kServerNow - 1'000);
  }
  static std::vector<int64_t> Uids(Ptr<DataProvider> list) {
    std::vector<int64_t> uids;
    for (const Ref<Int64>& uid : *Cast<List<Int64>>(list->Value())) uids.push_back(uid->Value());
    return uids;
  }
};

TEST_F(InsectTasks, TheInsectsAtABuildingFollowTheirMoves) {
  const Ref<Int64> building = Int64::New(kFieldUid);
  const auto list = AddBound("DPInsectUidListByEntityUid", {{"dpEntityUid", Given(building)}});
  EXPECT_THAT(Uids(list), testing::ElementsAre(11));
  PlaceInsect(12, kFieldUid);
  EXPECT_THAT(Uids(list), testing::ElementsAre(11, 12));
  // Insect 12's element, at index 1 while 11 is still at the building. Once 11 moves to 3, the
  // same object must be found at index 0.
  const Ref<Int64> twelve = Cast<List<Int64>>(list->Value())->GetItem(1);
  PlaceInsect(11, 3);
  EXPECT_THAT(Uids(list), testing::ElementsAre(12));
  EXPECT_TRUE(Same(Cast<List<Int64>>(list->Value())->GetItem(0), twelve)) << "the insect that stays keeps its element";

  // The bound Int64 is changed in place, so the provider has to follow its value and not just its
  // first reading.
  building->SetValue(3);
  Step();
  EXPECT_THAT(Uids(list), testing::ElementsAre(11));
  building->SetValue(0);
  Step();
  EXPECT_THAT(Uids(list), testing::IsEmpty());
  // Insect 12 now has entity uid 0, which is also the uid asked for, and still must not be listed.
  PlaceInsect(12, 0);
  EXPECT_THAT(Uids(list), testing::IsEmpty()) << "uid 0 follows nothing";
}

TEST_F(InsectTasks, AFreezeShowsForTheInsectsOwnTaskOnly) {
  const auto frozen = AddBound("DPInsectAutomationTaskFreezing", {{"dpInsectRes", Given(Insect(11))}});
  EXPECT_FALSE(Shown<Boolean>(frozen)) << "no task of its own";
  const Ref<AutomationTask> own = AutomationTask::New(Insect(11), kWork);
  const Ref<AutomationTask> other = AutomationTask::New(Insect(12), kWork);
  // The event carries the task of insect 12, so the provider for 11 hears of it and has to leave
  // its value alone.
  OnWorker([&] { AutomationTaskManager::OnTaskFrozen(other); });
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(frozen));
  OnWorker([&] { AutomationTaskManager::OnTaskFrozen(own); });
  Step(2);
  EXPECT_TRUE(Shown<Boolean>(frozen));
  AutomationTaskManager::OnTaskUnfrozen(own);
  Step();
  EXPECT_FALSE(Shown<Boolean>(frozen));

  // A change of the insect starts it afresh, with a value of its own.
  const Ref<Object> before = frozen->Value();
  // Only the value inside the resource is replaced; the Resource object bound to the provider
  // stays the same.
  Insect(11)->SetValue(Resource::New(11, Insect(11)->Tid(), 2)->Value());
  Step();
  EXPECT_FALSE(Same(frozen->Value(), before));
}

/// Boxes 11 and 13 stand in the scene with room for 4 insects each; insects 201 to 205 work nowhere yet.
class RunningBoxes : public AutomationTest {
 protected:
  // Set in the constructor, which runs before SetUp, so the extra singleton is already named when
  // the base sets up the game.
  RunningBoxes() { moreSingletons = {&TypeOf<InsectBox>()}; }
  void SetUp() override {
    AutomationTest::SetUp();
    // Each pair is a box and the capsule it refers to by uid; the capsule is added first.
    for (const auto& [box, capsule] : {std::pair<Uid, Uid>{11, 101}, {13, 103}}) {
      AddCapsule(capsule, 50);
      AddEntity(box, 11009,
                {{logic::DynamicPropertyCode::SHOW_IN_SCENE, Boolean::New(true)},
                 {logic::DynamicPropertyCode::CAPSULE_RESOURCE_UID, Int64::New(capsule)}});
    }
    for (Uid insect = 201; insect <= 205; ++insect) AddInsect(insect, 0);
    LogInAt(kServerNow);
    ASSERT_TRUE(WaitUntil([] { return EntityAutomationState::Initialized(); }));
    Step(2);
  }
};

TEST_F(RunningBoxes, ABoxRunsOnceTheInsectsAtWorkFillTheBoxesBeforeIt) {
  const auto running =
      AddBound("DPInsectBoxIsRunning", {{"dpEntity", Given(TarnwickManager::Instance()->GetEntity(13))}});
  EXPECT_FALSE(Shown<Boolean>(running));
  // The first four insects fill box 11, so box 13 stays idle. The fifth finds no room there and
  // starts it: 5 is more than 4.
  for (Uid insect = 201; insect <= 205; ++insect) {
    const Ref<Resource> resource =
        ResourceManager::Instance()->GetResourceFromContainer(insect, ResourceContainerCode::INSECT_PACK);
    OnWorker([&] {
      // The change is committed inside the scope, on the worker; the steps after it let the
      // provider take it up.
      TransactionScope transaction;
      logic::InsectDataOf(resource)->Members().WorkEntityUid->SetValue(kFieldUid);
      transaction.Commit(false);
    });
    Step(2);
    EXPECT_EQ(Shown<Boolean>(running), insect == 205) << insect;
  }
}

}  // namespace
}  // namespace project

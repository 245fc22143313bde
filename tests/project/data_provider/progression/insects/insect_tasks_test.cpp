/*
 * Checks two bound providers against insects held in the pack: the list of insect uids at a
 * building, and whether an insect's own automation task is frozen. SetUp adds both insects before
 * the login; the tests then change data and step, so that a bound value is read after the change
 * has come through. The uid list is followed from both sides, when an insect moves and when the
 * building asked about changes.
 */
#include "orvanta/resource/resource_manager.h"
#include "project/automation/automation_fixture.h"
#include "project/logic/insects/insect.h"
#include "support/tarnwick/binding_test.h"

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
  static Ref<Resource> Insect(Uid uid) {
    return ResourceManager::Instance()->GetResourceFromContainer(uid, ResourceContainerCode::INSECT_PACK);
  }
  // Moves the insect by committing a new work entity uid on the worker; the steps must follow
  // before a bound list is read.
  void PlaceInsect(Uid insect, Uid building) {
    const Ref<Resource> resource = Insect(insect);
    OnWorker([&] {
      TransactionScope transaction;
      logic::InsectDataOf(resource)->Members().WorkEntityUid->SetValue(building);
      transaction.Commit(false);
    });
    Step(2);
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
  PlaceInsect(11, 3);
  EXPECT_THAT(Uids(list), testing::ElementsAre(12));

  // The same binding is asked about another building: insect 11 went to 3 above, so 12 gives way
  // to 11.
  building->SetValue(3);
  Step();
  EXPECT_THAT(Uids(list), testing::ElementsAre(11));
  building->SetValue(0);
  Step();
  EXPECT_THAT(Uids(list), testing::IsEmpty());
  PlaceInsect(12, 0);
  EXPECT_THAT(Uids(list), testing::IsEmpty()) << "uid 0 follows nothing";
}

TEST_F(InsectTasks, AFreezeShowsForTheInsectsOwnTaskOnly) {
  const auto frozen = AddBound("DPInsectAutomationTaskFreezing", {{"dpInsectRes", Given(Insect(11))}});
  EXPECT_FALSE(Shown<Boolean>(frozen)) << "no task of its own";
  const Ref<AutomationTask> own = AutomationTask::New(Insect(11), kWork);
  const Ref<AutomationTask> other = AutomationTask::New(Insect(12), kWork);
  // The other insect's task freezes first, so a provider that took up any freeze would already
  // turn true here.
  OnWorker([&] { AutomationTaskManager::OnTaskFrozen(other); });
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(frozen));
  OnWorker([&] { AutomationTaskManager::OnTaskFrozen(own); });
  Step(2);
  EXPECT_TRUE(Shown<Boolean>(frozen));
  AutomationTaskManager::OnTaskUnfrozen(own);
  Step();
  EXPECT_FALSE(Shown<Boolean>(frozen));
}

}  // namespace
}  // namespace project

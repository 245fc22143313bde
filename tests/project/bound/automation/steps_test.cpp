#include "automation_fixture.h"
#include "project/bound/automation/automation_steps.h"
#include "project/common.h"
#include "rules/table/automation.schema.h"
#include "rules/table/scenes.schema.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::Pair;
using Code = logic::DynamicPropertyCode;
using Result = StepResultInfo::ResultCode;
using AnimalMap = Dictionary<int64_t, DSAnimal>;

/// A farm whose animals eat from the capsule pack, here a storage: the cow eats feed of type 1, the goat type 2. An
/// animal's satiety level is empty up to 0, hungry to 30, normal to 70, and full above.
class FeedStep : public AutomationTest {
 public:
  static constexpr Tid kFeedWork = 100001007, kStorage = ResourceContainerCode::CAPSULE_PACK, kCow = 80, kGoat = 81;
  static constexpr Uid kFarmUid = 40;

  FeedStep() {
    extraContent = R"(
      table InsectWorkTypeTable
        100001007  resource_type_list=[5]
      table ResourceTable  db_type=9
        Hay = 60  type=[5]
        Clover = 61  type=[5]
        Corn = 62  type=[5]
        Stone = 63
      table FeedInfoTable
        60  type=1
        61  type=1
        62  type=2
        63  type=2
      table CultivateSatietyLevelTable
        CultivateSatietyLevelCode.EMPTY
        CultivateSatietyLevelCode.HUNGRY
        CultivateSatietyLevelCode.NORMAL
        CultivateSatietyLevelCode.FULL
      table CultivatePrimaryAnimalInfoTable
        80  eat_feed_type=[1]
          satiety_level=[CultivateSatietyLevelCode.EMPTY, CultivateSatietyLevelCode.HUNGRY, CultivateSatietyLevelCode.NORMAL, CultivateSatietyLevelCode.FULL]
          satiety_level_value=[0, 30, 70, 100]
        81  eat_feed_type=[2]
          satiety_level=[CultivateSatietyLevelCode.EMPTY, CultivateSatietyLevelCode.HUNGRY, CultivateSatietyLevelCode.NORMAL, CultivateSatietyLevelCode.FULL]
          satiety_level_value=[0, 30, 70, 100]
    )";
  }

  /// (uid, tid) in the storage, in this order.
  void Store(std::vector<std::pair<Uid, Tid>> stacks) {
    for (const auto& [uid, tid] : stacks) AddCapsule(uid, tid, kStorage);
  }
  /// Animals by slot: (kind, satiety).
  Ref<Entity> Farm(std::vector<std::pair<Tid, double>> animals) {
    const Ref<AnimalMap> map = AnimalMap::New();
    int64_t slot = 1;
    for (const auto& [kind, satiety] : animals) {
      const Ref<DSAnimal> animal = DSAnimal::New();
      animal->Members().Tid->SetValue(kind);
      animal->Members().SatietyValue->SetValue(satiety);
      map->SetItem(slot++, animal);
    }
    const Ref<Entity> farm = Entity::New(kFarmUid, 77, 1, 0);
    farm->DynamicPropertyMap()->SetItem(Code::CULTIVATE_SLOT_ANIMAL_MAP, map);
    return farm;
  }
  /// The step's result, and what it chose: (slot, feed uid).
  std::pair<Result, std::pair<int64_t, Uid>> Feed(Ref<Entity> farm, Tid storage = kStorage) {
    const Ref<AutomationTask> task = Make<AutomationTask>();
    task->SetTaskInfo(Make<AutomationTaskInfo>(AutomationTaskInfo::Kind{.tid = kFeedWork}));
    task->SetTempParam(ParamCode::Entity, farm);
    task->SetTempParam(ParamCode::ResContainerTid, storage);
    std::pair<Result, std::pair<int64_t, Uid>> outcome;
    OnWorker([&] {
      const Ref<StepResultInfo> result =
          AutomationStepInfo::GetInstance<AutomationStepCalculateFeedFoodAndAnimal>()->Run(*task, {});
      outcome.first = result->Result;
      if (const FreezeData* freeze = result->GetFreezeData()) frozenOn = *freeze;
      int64_t slot = 0;
      Ref<Dictionary<int64_t, Int64>> feed;
      if (task->TryGetParam(ParamCode::Index, slot) && task->TryGetParam(ParamCode::ResUidCountMap, feed))
        outcome.second = {slot, feed->Keys().front()};
    });
    return outcome;
  }

  FreezeData frozenOn;
};

TEST_F(FeedStep, TheHungriestIsFedTheFeedOfTheSmallestTid) {
  Store({{101, 61}, {102, 60}, {103, 60}, {104, 62}});
  LogInAt(std::nullopt);
  // Slots 2 and 3 are equally hungry: the first of them eats, the smallest tid, the first of equal tids.
  EXPECT_THAT(Feed(Farm({{kCow, 50}, {kCow, 10}, {kCow, 20}, {kCow, 100}})), Pair(Result::Success, Pair(2, 102)));
}

TEST_F(FeedStep, WhenTheHungriestFindsNothingTheFullestOfTheOthersEats) {
  Store({{101, 60}});
  LogInAt(std::nullopt);
  EXPECT_THAT(Feed(Farm({{kGoat, 5}, {kCow, 10}, {kCow, 60}})), Pair(Result::Success, Pair(3, 101)));
}

TEST_F(FeedStep, ItFreezesOnTheFarmOrTheStorageAndErrsWithoutAStorage) {
  Store({{101, 63}, {102, 62}});
  LogInAt(std::nullopt);
  EXPECT_EQ(Feed(Farm({{kCow, 100}, {kGoat, 90}})).first, Result::Failure);
  EXPECT_THAT(frozenOn, ElementsAre(Pair(FreezeType::Entity, kFarmUid)));
  EXPECT_EQ(Feed(Farm({{kCow, 10}})).first, Result::Failure);
  EXPECT_THAT(frozenOn, ElementsAre(Pair(FreezeType::ResContainer, kStorage)));
  // Stone is feed of the goat's type, but not what this work takes.
  EXPECT_THAT(Feed(Farm({{kGoat, 10}})), Pair(Result::Success, Pair(1, 102)));
  EXPECT_EQ(Feed(Farm({{kCow, 10}}), 4242).first, Result::Error);
}

TEST_F(FeedStep, AFirstFitWithoutAUidIsNoFeedEvenWithAnotherFitBehindIt) {
  Store({{0, 60}, {102, 61}});
  LogInAt(std::nullopt);
  EXPECT_EQ(Feed(Farm({{kCow, 10}})).first, Result::Failure);
  EXPECT_THAT(frozenOn, ElementsAre(Pair(FreezeType::ResContainer, kStorage)));
}

/// The collect check, beside the scenes' state that runs and records the range collections.
class CollectCheck : public FeedStep {
 public:
  CollectCheck() { moreSingletons.push_back(&TypeOf<FightPersistenceDataManager>()); }
};

TEST_F(CollectCheck, ItFollowsTheTasksRangeCollectionWhichHoldsTheSchedulerBack) {
  using Check = AutomationStepCollectResultCheck;
  using Outcome = Check::RangeCollectResult;
  LogInAt(std::nullopt);
  const Ptr<FightPersistenceDataManager> scenes = FightPersistenceDataManager::Instance();
  const Ref<AutomationTask> task = NewTask(Now());
  const auto run = [&] {
    Ref<StepResultInfo> result;
    OnWorker([&] {
      task->SetTempParam(ParamCode::ResContainerTid, int64_t{9});
      result = AutomationStepInfo::GetInstance<Check>()->Run(*task, {});
    });
    const FreezeData* freeze = result->GetFreezeData();
    return std::pair(result->Result, freeze ? *freeze : FreezeData());
  };
  const auto collect = [&](Tid container, bool pause) {
    scenes->CollectResourcesRange(SceneCode::SHIP, container, {}, 1, std::nullopt, std::nullopt, task.Get(), pause);
  };
  EXPECT_EQ(run().first, Result::Success) << "no collection yet";
  EXPECT_EQ(task->Step, 1u);

  pb::net_scene_get_info_back ship;
  OnWorker([&] { scenes->CacheSceneInfo(SceneCode::SHIP, ship); });
  collect(9, true);
  EXPECT_FALSE(Scheduler().IsPausing()) << "an empty ship ends the collection at once";
  EXPECT_THAT(run().second, ElementsAre(Pair(FreezeType::SceneResDrop, SceneCode::SHIP)));

  // Hay lying at the centre, for a container that does not exist: it cannot be taken.
  pb::scene_resource& hay = *ship.add_resources();
  hay.mutable_resource()->set_uid(70);
  hay.mutable_resource()->set_tid(60);
  hay.mutable_resource()->set_count(1);
  OnWorker([&] { scenes->CacheSceneInfo(SceneCode::SHIP, ship); });
  collect(99, true);
  EXPECT_TRUE(Scheduler().IsPausing()) << "until the capacity check answers";
  Settle();
  EXPECT_FALSE(Scheduler().IsPausing());
  TakeErrors();
  EXPECT_EQ(Check::GetRangeCollectionResult(task), Outcome::ContainerFulled);
  EXPECT_THAT(run().second,
              ElementsAre(Pair(FreezeType::ResContainer, 9), Pair(FreezeType::SceneResDrop, SceneCode::SHIP)));

  // Stopping the task forgets its outcome, and a collection still running for it ends without one.
  collect(99, false);
  EXPECT_FALSE(Scheduler().IsPausing());
  Scheduler().StopTask(task);
  EXPECT_EQ(Check::GetRangeCollectionResult(task), Outcome::Normal);
  Settle();
  TakeErrors();
  EXPECT_EQ(Check::GetRangeCollectionResult(task), Outcome::Normal);
}

}  // namespace
}  // namespace project

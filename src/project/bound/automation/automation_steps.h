// Steps of the animal farm's and the ship's collecting work.
#pragma once

#include "orvanta/resource/resource_container.h"
#include "project/bound/automation/automation_task.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "rules/table/insects.schema.h"

namespace project {

/// Chooses the animal to feed next and the feed from the storage: the hungriest first; if nothing there suits it,
/// the fullest of the others that are not full. Leaves ResUidCountMap (feed uid → 1) and Index (the slot).
class AutomationStepCalculateFeedFoodAndAnimal : public AutomationStepInfo {
  REFLECTED(AutomationStepCalculateFeedFoodAndAnimal);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override;
  /// The container's resources that the work may take, in the container's order.
  static std::vector<Ref<Resource>> GetResources(Ptr<const ResourceContainer> container,
                                                 const InsectWorkTypeTable& insectWorkTypeTable);
};

/// After insects have collected in a range of the ship scene: goes on, or waits for drops or for room.
class AutomationStepCollectResultCheck : public AutomationStepInfo {
  REFLECTED(AutomationStepCollectResultCheck);

 public:
  using RangeCollectResult = FightPersistenceDataManager::RangeCollectResult;

  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override;

  /// The outcome of the last range collection made for a task, as the scenes' state recorded it; Normal when there is
  /// none. Any thread.
  static RangeCollectResult GetRangeCollectionResult(Ptr<const AutomationTask> task);
};

}  // namespace project

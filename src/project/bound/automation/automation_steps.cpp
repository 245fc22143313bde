/*
 * Decides which animal of a farm is fed next and whether the ship's collecting can go on. The
 * feeding step pairs one animal that is not full with one stack of fitting feed and leaves both as
 * temporary parameters for the feeding flow. The collecting step reads the outcome that
 * FightPersistenceDataManager recorded for the task. Both end by moving the task on or by parking
 * it on what is lacking; missing rows or parameters make the feeding step return Error.
 */
#include "project/bound/automation/automation_steps.h"

#include "orvanta/resource/resource_manager.h"
#include "rules/logic/automation/satiety.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/animals.schema.h"
#include "rules/table/food.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/scenes.schema.h"
#include "tarnwick/data_structure/entity.h"

namespace project {
namespace {

using ResultCode = StepResultInfo::ResultCode;

using AnimalMap = Dictionary<int64_t, DSAnimal>;

struct Candidate {
  int64_t slot = 0;
  Ref<DSAnimal> animal;
  int64_t level = 0;
};

}  // namespace

DESCRIBE(AutomationStepCalculateFeedFoodAndAnimal, "Project.Runtime.Automation");
DESCRIBE(AutomationStepCollectResultCheck, "Project.Runtime.Automation");

std::vector<Ref<Resource>> AutomationStepCalculateFeedFoodAndAnimal::GetResources(
    Ptr<const ResourceContainer> container, const InsectWorkTypeTable& insectWorkTypeTable) {
  std::vector<Ref<Resource>> fitting;
  for (const Ref<Resource>& resource : container->Resources()) {
    if (!resource) continue;
    // The work's table admits a resource by its own tid or by one of its types; a tid in neither
    // the list nor ResourceTable is left out.
    bool fits = insectWorkTypeTable.resource_list.IndexOf(resource->Tid()) >= 0;
    if (!fits) {
      if (const auto row = ResourceTable::Get(resource->Tid())) {
        for (const int64_t type : row->type) fits = fits || insectWorkTypeTable.resource_type_list.IndexOf(type) >= 0;
      }
    }
    if (fits) fitting.push_back(resource);
  }
  return fitting;
}

Ref<StepResultInfo> AutomationStepCalculateFeedFoodAndAnimal::Run(AutomationTask& task, const Step&) {
  int64_t storageTid = 0;
  task.TryGetParam(ParamCode::ResContainerTid, storageTid);
  const Ref<ResourceContainer> storage = FindResourceContainer(storageTid);
  if (!storage) return StepResultInfo::Error();
  const auto workType = InsectWorkTypeTable::Get(task.TaskInfo()->GetTid());
  if (!workType) return StepResultInfo::Error();
  Ref<Entity> farm;
  if (!task.TryGetParam(ParamCode::Entity, farm) || !farm) return StepResultInfo::Error();

  std::vector<Candidate> candidates;
  if (const Ref<AnimalMap> animals =
          farm->GetDynamicProperty<AnimalMap>(logic::DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP)) {
    for (const auto& [slot, animal] : animals) {
      if (!animal) continue;
      const int64_t level = logic::SatietyLevelOf(*animal);
      // A level without a table row is passed over like a full animal, so neither can be chosen as
      // the hungriest.
      if (!CultivateSatietyLevelTable::Get(level) || level == CultivateSatietyLevelCode::FULL) continue;
      candidates.push_back({slot, animal, level});
    }
  }
  // Parked on the farm and not on the storage, since more feed would not help when no animal can
  // take it.
  if (candidates.empty()) return FrozenOn({{FreezeType::Entity, farm->Uid()}});

  // The hungriest, the first of equals.
  auto choice = std::ranges::min_element(candidates, {}, &Candidate::level);
  std::vector<Ref<Resource>> feeds = GetResources(storage, *workType);
  // Lower feed tids are used first; the stable sort keeps stacks of one tid in the container's
  // order.
  std::ranges::stable_sort(feeds, {}, [](const Ref<Resource>& each) { return each->Tid(); });
  while (true) {
    const auto kind = CultivatePrimaryAnimalInfoTable::Get(ValueOf(choice->animal->Value().Tid));
    if (!kind) return StepResultInfo::Error();
    const auto eats = [&](const Ref<Resource>& resource) {
      const auto feed = FeedInfoTable::Get(resource->Tid());
      return feed && kind->eat_feed_type.IndexOf(feed->type) >= 0;
    };
    // The feeding step names the stack by its uid, so a first fit without one leaves this animal without feed.
    if (const auto feed = std::ranges::find_if(feeds, eats); feed != feeds.end() && (*feed)->Uid() != 0) {
      const Ref<Dictionary<int64_t, Int64>> chosen = Dictionary<int64_t, Int64>::New();
      chosen->SetItem((*feed)->Uid(), 1);
      task.SetTempParam(ParamCode::ResUidCountMap, chosen);
      // This is the map's key, not a position among the candidates, from which some animals have
      // been left out.
      task.SetTempParam(ParamCode::Index, choice->slot);
      return MoveOn(task);
    }
    // Erasing invalidates the iterator, so choice is set again before the loop uses it. With
    // levels 2, 1, 3 the first choice is 1; if no feed suits it, 3 is tried next and then 2.
    candidates.erase(choice);
    if (candidates.empty()) return FrozenOn({{FreezeType::ResContainer, storageTid}});
    // Then the fullest of those left, not the next hungriest.
    choice =
        std::ranges::max_element(candidates, [](const Candidate& a, const Candidate& b) { return a.level < b.level; });
  }
}

Ref<StepResultInfo> AutomationStepCollectResultCheck::Run(AutomationTask& task, const Step&) {
  switch (GetRangeCollectionResult(&task)) {
    case RangeCollectResult::NoResource:
      return FrozenOn({{FreezeType::SceneResDrop, SceneCode::SHIP}});
    case RangeCollectResult::ContainerFulled: {
      int64_t storageTid = 0;
      task.TryGetParam(ParamCode::ResContainerTid, storageTid);
      return FrozenOn({{FreezeType::ResContainer, storageTid}, {FreezeType::SceneResDrop, SceneCode::SHIP}});
    }
    default:
      return MoveOn(task);
  }
}

AutomationStepCollectResultCheck::RangeCollectResult AutomationStepCollectResultCheck::GetRangeCollectionResult(
    Ptr<const AutomationTask> task) {
  // Without the scenes' manager the result is Normal, so Run moves the task on instead of parking
  // it.
  const Ptr<FightPersistenceDataManager> scenes = FightPersistenceDataManager::Instance();
  return scenes ? scenes->GetRangeCollectionResult(task.Get()) : RangeCollectResult::Normal;
}

}  // namespace project

// Opening up the map and the books. Counters carry it to the tasks that wait for it.
#include "rules/logic/base/common_steps.h"
#include "rules/table/counters.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/story.schema.h"

namespace rules::logic {
namespace {

/// Ticks off each resource of one type among those handed in as RESOURCES, and fails if there is none. It takes nothing
/// itself.
class UnlockByResource : public ComputeUnit {
 public:
  UnlockByResource(Tid resourceType, Tid counterType) : m_ResourceType(resourceType), m_CounterType(counterType) {}

 private:
  // Resources of other types are passed over without an error. Each match gets its own counter
  // entry under its TID, so several can be unlocked in one run.
  Status Run(ComputeUnitParam& param) override {
    bool found = false;
    for (const Ref<Resource>& resource : param.GetMemory<ResourceArray>(role::RESOURCES)) {
      if (!IsOfResourceType(resource->Tid(), m_ResourceType)) continue;
      // Without a counter manager nothing is recorded, but the resource still counts as found and
      // the step can succeed.
      if (const auto counters = TaskCounterManager::Instance())
        counters->SetMax(m_CounterType, 1, nullptr, {resource->Tid()});
      found = true;
    }
    return SucceedIf(found);
  }

  const Tid m_ResourceType;
  const Tid m_CounterType;
};

// Both units run the same code and differ only in the type they look for and the counter they
// raise.
ON_LOAD(UnlocksByResource) {
  DeclareUnit<UnlockByResource>("CUFBaseUnlockIsland", ComputeUnitCode::F_BASE_UNLOCK_ISLAND, ResourceTypeCode::COMPASS,
                                CounterTypeCode::COMMIT_COMPASS);
  DeclareUnit<UnlockByResource>("CUFWorldBookLock", ComputeUnitCode::F_WORLD_BOOK_UNLOCK, ResourceTypeCode::WORLD_BOOK,
                                CounterTypeCode::UNLOCK_WORLDBOOK);
}

// Records the area in a counter and finishes its unlock task. The step succeeds only if that task
// could be finished.
class CUFBaseUnlockIslandArea : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& area = RequireRow<IslandAreaTable>(param.GetMemory<Tid>(role::TID));
    Counters().SetMax(CounterTypeCode::UNLOCK_ISLAND_AREA, 1, nullptr, {area.tid});
    return SucceedIf(Tasks().Over(area.unlock_task));
  }
};
COMPUTE_UNIT(CUFBaseUnlockIslandArea, ComputeUnitCode::F_BASE_UNLOCK_ISLAND_AREA);

// Those whose reward has been claimed; other steps of the story book's flows write them.
constexpr Tid kClaimedStories = DynamicPropertyCode::STORY_BOOK_COMPLETED_STORY_LIST;
constexpr Tid kClaimedSeaAreas = DynamicPropertyCode::STORY_BOOK_COMPLETED_SEA_AREA_LIST;

// A check that changes nothing: the story must not be in the claimed list, and its unlock task
// must be over.
class CUFStoryBookStoryRewardAvailable : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& story = RequireRow<StoryBookStoryTable>(param.GetMemory<Tid>(role::STORY_TID));
    if (IsListedIn(param, kClaimedStories, story.tid)) return Fail();
    // A story with 0 for its unlock task never has a reward to claim.
    return SucceedIf(story.unlock_task != 0 && Tasks().IsOver(story.unlock_task));
  }
};
COMPUTE_UNIT(CUFStoryBookStoryRewardAvailable, ComputeUnitCode::F_STORY_BOOK_STORY_REWARD_AVAILABLE)
    .Uses({kClaimedStories});

class CUFStoryBookSeaAreaRewardAvailable : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& area = RequireRow<StoryBookSeaAreaInfoTable>(param.GetMemory<Tid>(role::SEA_AREA_TID));
    // Areas without stories are ruled out here, because all_of is true for an empty range and
    // would make their reward available at once.
    if (area.stories.empty() || IsListedIn(param, kClaimedSeaAreas, area.tid)) return Fail();
    const auto claimed = param.GetDynamicProperty<IdList>(kClaimedStories);
    // What counts is that each story's reward has been claimed, not just that the story is
    // unlocked. With stories 1, 2 and 3 and a claimed list of 1 and 3, the area has to wait for 2.
    return SucceedIf(std::ranges::all_of(area.stories, [&](Tid story) { return Holds(claimed, story); }));
  }
};
COMPUTE_UNIT(CUFStoryBookSeaAreaRewardAvailable, ComputeUnitCode::F_STORY_BOOK_SEA_AREA_REWARD_AVAILABLE)
    .Uses({kClaimedStories, kClaimedSeaAreas});

}  // namespace
}  // namespace rules::logic

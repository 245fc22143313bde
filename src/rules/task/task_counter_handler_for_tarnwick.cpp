/*
 * Listens to one event, the change of a dynamic property, and sorts it by property id. A level
 * change leads to a fresh look at the entities with the same tid, from which the lowest level, the
 * highest level and the number at or above a given level are taken. An island change sets a single
 * counter. Changes that come from the server or belong to visited entities are dropped first.
 */
#include "orvanta/task/counter/task_counter_manager.h"
#include "rules/base/visited_entities.h"
#include "rules/common.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/counters.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace rules {

/// Counts the levels that the player's entities reach and the islands the player reaches, from the client's own flows.
/// With a server the counts go out as requests. Worker thread.
class TaskCounterHandlerForTarnwick final : public SingletonOf<TaskCounterHandlerForTarnwick> {
  REFLECTED(TaskCounterHandlerForTarnwick);

 public:
  int32_t Priority() const override { return PriorityNextTo<TarnwickManager>(-1); }

 protected:
  void Initialize() override {
    if (!TarnwickManager::Instance()) return;
    m_Subscription =
        TarnwickManager::Instance()->DynamicPropertyChangeEvent.Subscribe(this, &Self::OnDynamicPropertyChange);
  }
  void Shutdown() override { m_Subscription = {}; }

 private:
  void OnDynamicPropertyChange(Ptr<Entity> entity, int64_t propertyId, const Any& value, bool fromServer) {
    // A change without an entity passes, because the island branch below does not need one; the
    // level branch checks for itself.
    if (fromServer || (entity && VisitedEntities::EntityUids.Contains(entity->Uid()))) return;
    const int64_t* number = value.TryGet<int64_t>();
    if (propertyId == tarnwick::table::DynamicPropertyCode::LEVEL) {
      if (entity && number) OnLevel(entity->Tid(), *number);
    } else if (propertyId == logic::DynamicPropertyCode::G_ISLAND && number) {
      TaskCounterManager::Instance()->SetMax(CounterTypeCode::REACH_ISLAND, 1, {}, {*number});
    }
  }

  // With two entities of this tid at levels 3 and 7, the lowest is 3 and the highest 7; two have
  // reached level 3 and one has reached level 5. The given level only bounds the loop below, while
  // the levels themselves are read from the entities.
  static void OnLevel(Tid entityTid, int64_t level) {
    std::vector<int64_t> levels;
    for (const Ref<Entity>& each : TarnwickManager::Instance()->GetEntities()->Values()) {
      if (each->Tid() != entityTid) continue;
      const Ref<Int64> held = each->GetDynamicProperty<Int64>(tarnwick::table::DynamicPropertyCode::LEVEL);
      // An entity without the property counts as level 0 and so pulls the lowest down.
      levels.push_back(held ? held->Value() : 0);
    }
    if (levels.empty()) return;
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    const auto [lowest, highest] = std::ranges::minmax(levels);
    counters->SetMax(CounterTypeCode::ENTITY_LEVEL_REACHED_MIN, lowest, {}, {entityTid});
    counters->SetMax(CounterTypeCode::ENTITY_LEVEL_REACHED_MAX, highest, {}, {entityTid});
    const auto bridge = TaskCounterManager::ExternalAction();
    // A level is small; the bound keeps a corrupt one from holding the worker.
    for (int64_t i = 0; bridge && i <= std::min(level, kHighestLevel); ++i) {
      // Levels for which the bridge knows no counter are skipped, which spares the counting and
      // the SetMax.
      if (bridge->GetCountersByType(CounterTypeCode::ENTITY_LEVEL_REACHED_COUNT, {entityTid, i}).empty()) continue;
      const auto reached = std::ranges::count_if(levels, [i](int64_t each) { return each >= i; });
      counters->SetMax(CounterTypeCode::ENTITY_LEVEL_REACHED_COUNT, reached, {}, {entityTid, i});
    }
  }

  static constexpr int64_t kHighestLevel = 100'000;

  Subscription m_Subscription;
};

DESCRIBE(TaskCounterHandlerForTarnwick, "Project.Task");

}  // namespace rules

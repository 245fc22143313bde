// What an automated animal farm can do next, read from its slots and the animals in them. Any thread: each read is
// locked by the value read.
#pragma once

#include "project/bound/automation/automation_task.h"
#include "rules/structure/records/creatures.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

struct AnimalFarm {
  using AnimalMap = Dictionary<int64_t, DSAnimal>;

  /// The farm's CULTIVATE_SLOT_ANIMAL_MAP; none when it has none.
  static Ref<AnimalMap> SlotsOf(Ptr<const Entity> farm);
  static bool IsHungry(const DSAnimal& animal);

  // `kinds` are the animal kinds that the player chose; none when there are none.
  static bool CanDoIncubate(Ptr<const Entity> farm, Ptr<const AnimalMap> animals);
  static bool CanDoFeed(Ptr<const AnimalMap> animals, const std::vector<int64_t>* kinds);
  static bool CanDoCollect(Ptr<const AnimalMap> animals, const std::vector<int64_t>* kinds);
  static bool CanDoAbandon(Ptr<const AnimalMap> animals, const std::vector<int64_t>* kinds);

  /// The work to switch the farm's task to: the first possible one in AutomationTaskOrderTable's order (incubate,
  /// feed, collect, abandon among equals). False, and 0, when there is none.
  static bool TryGetTaskInfoTid(const AutomationTask& task, Tid& tid);
};

}  // namespace project

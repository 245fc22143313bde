/*
 * Picks the inputs of a task's work and hands them to later steps through the task's parameters.
 * The single-resource steps share Choose, which gathers the fitting stacks of one container and
 * takes one of them; the derived steps vary the condition, the site data or the parameter that
 * receives the result. Choose reads ResContainerTid, so a step that sets it has to come first.
 * Missing data, such as a lost container or table row, mostly ends in an Error, while a search
 * that merely finds nothing parks the task on the container or machine concerned.
 */
#include "project/bound/automation/selection_steps.h"

#include <numeric>

#include "base/system/random.h"
#include "orvanta/resource/resource_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/insects.schema.h"
#include "rules/table/planting.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

/// The insect's work record; none when the task's object is no insect or has none.
Ref<DSInsectWorkData> WorkDataOf(const AutomationTask& task) {
  const Ptr<Resource> insect = task.GetAssociatedObject<Resource>();
  return insect ? As<DSInsectWorkData>(insect->GetExtra(logic::ResourcePropertyCode::INSECT_WORK_DATA)) : nullptr;
}

/// A formula of a queue, from its newest entry.
std::optional<Tid> NewestFormula(Ptr<const ICollectionList> queue) {
  if (!queue) return std::nullopt;
  // Entries that are not an Int64 are passed over: a queue of 5, 9, null yields 9.
  for (int index = queue->Count() - 1; index >= 0; --index)
    if (const Ref<Int64> formula = As<Int64>(queue->GetItem(index))) return formula->Value();
  return std::nullopt;
}

/// The order in which to visit `count` things: fresh and uniformly random each time.
std::vector<int32_t> Shuffled(int32_t count) {
  // A negative count gives an empty order instead of a huge allocation.
  std::vector<int32_t> order(static_cast<size_t>(std::max(count, 0)));
  std::iota(order.begin(), order.end(), 0);
  Random& random = Random::Shared();
  // A Fisher-Yates shuffle. The upper bound is exclusive, so for a count of 3 index 2 swaps with
  // one of 0 to 2, then index 1 with 0 or 1. An element must be able to stay in place, or the
  // orders would not be equally likely.
  for (int32_t index = count - 1; index > 0; --index) std::swap(order[index], order[random.Int32(0, index + 1)]);
  return order;
}

// Still picks a particular stack, but hands on its kind alone, so a later step cannot tell which
// stack it was.
class AutomationStepGetOneResourceTid final : public AutomationStepGetOneResource {
  REFLECTED(AutomationStepGetOneResourceTid);

 public:
  ParamType ChoiceParamType() const override { return ParamType::ResTid; }
};

// Hands on the exact stack, for work where two stacks of one kind are not interchangeable.
class AutomationStepGetOneResourceUid final : public AutomationStepGetOneResource {
  REFLECTED(AutomationStepGetOneResourceUid);

 public:
  ParamType ChoiceParamType() const override { return ParamType::ResUid; }
};

/// A seed that the field's kind takes, of no higher level than the field.
class AutomationStepGetPlantingSeed final : public AutomationStepGetOneResource {
  REFLECTED(AutomationStepGetPlantingSeed);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const Ref<Entity> field = EntityOf(task);
    const Ref<Int64> level = field ? field->GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::LEVEL) : nullptr;
    // A field without a level is an Error, not a field of level 0.
    if (!level) return StepResultInfo::Error();
    // The values follow the member order of Site, level first and tid second; both are plain
    // numbers, so a swap could go unnoticed.
    return Choose(task, {level->Value(), field->Tid()});
  }
  // Both table rows must exist. A field of level 3 takes a seed of level 3 but not of level 4, and
  // only if the seed's entity list names the field's tid.
  bool Condition(Ptr<Resource> resource, const Site& site) const override {
    const auto seed = SeedInfoTable::Get(resource->Tid());
    const auto row = ResourceTable::Get(resource->Tid());
    return seed && row && seed->entity.IndexOf(site.entityTid) >= 0 && row->level <= site.entityLevel;
  }
};

/// A watering can that still holds water.
class AutomationStepGetWaterTool final : public AutomationStepGetOneResource {
  REFLECTED(AutomationStepGetWaterTool);

 public:
  // The water is kept in the extra data of the single can, so the choice has to name the can
  // itself and not its kind.
  ParamType ChoiceParamType() const override { return ParamType::ResUid; }
  bool Condition(Ptr<Resource> resource, const Site&) const override {
    const Ref<Int64> soda = As<Int64>(resource->GetExtra(logic::ResourcePropertyCode::WATERINGCAN_SODA));
    return soda && soda->Value() > 0;
  }
};

/// The formula that the player set for the insect: the first of its list, 0 for none.
class AutomationStepGetFormulaFromPlayerSpecifiedList final : public AutomationStepInfo {
  REFLECTED(AutomationStepGetFormulaFromPlayerSpecifiedList);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const Ref<DSInsectWorkData> work = WorkDataOf(task);
    if (!work) return StepResultInfo::Error();
    const Ref<List<Int64>>& specified = work->Members().SpecifiedResourceTidList;
    const Ref<Int64> first = specified && specified->Count() > 0 ? specified->GetItem(0) : nullptr;
    // The 0 is written explicitly, so a formula left by an earlier pass cannot be mistaken for the
    // player's choice. An empty list is thus a valid outcome, and only a missing work record is an
    // Error.
    task.SetTempParam(ParamCode::FormulaTid, first ? first->Value() : int64_t{0});
    return MoveOn(task);
  }
};

/// The formula that the machine queued last, or else makes now, or else finished last.
class AutomationStepGetLastFormula final : public EntityStepInfo {
  REFLECTED(AutomationStepGetLastFormula);

 public:
  Ref<StepResultInfo> RunOn(AutomationTask& task, const Step&, Ptr<Entity> machine) override {
    std::optional<Tid> formula =
        NewestFormula(machine->GetDynamicProperty<ICollectionList>(tarnwick::DynamicPropertyCode::QUEUE_ALL_TASK));
    if (!formula && machine->Children()) {
      const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
      // The first child in order with a current task decides; the others are not asked. Children
      // that are null or no longer resolve to an entity are passed over.
      for (const Ref<Int64>& childUid : *machine->Children()) {
        const Ref<Entity> slot = logic && childUid ? logic->GetEntity(childUid->Value()) : nullptr;
        const Ref<Int64> current =
            slot ? slot->GetDynamicProperty<Int64>(tarnwick::DynamicPropertyCode::QUEUE_CURRENT_TASK) : nullptr;
        if (current) {
          formula = current->Value();
          break;
        }
      }
    }
    if (!formula)
      formula = NewestFormula(
          machine->GetDynamicProperty<ICollectionList>(tarnwick::DynamicPropertyCode::QUEUE_COMPLETED_TASK));
    // A machine that has never had a formula is no error: the task sleeps on the machine's entity.
    if (!formula) return FrozenOn({{FreezeType::Entity, machine->Uid()}});
    task.SetTempParam(ParamCode::FormulaTid, *formula);
    return MoveOn(task);
  }
};

/// The next storage to deliver to, taken at random from the task's collect list.
class AutomationStepSelectCollectContainer final : public AutomationStepInfo {
  REFLECTED(AutomationStepSelectCollectContainer);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const Ref<CollectContainerList> list = CollectContainerList::Of(task);
    if (!list || list->tids.empty()) return StepResultInfo::Error();
    // The upper bound is exclusive and the list is not empty here, so the index is always valid.
    const auto index = static_cast<size_t>(Random::Shared().Int64(0, static_cast<int64_t>(list->tids.size())));
    task.SetTempParam(ParamCode::ResContainerTid, list->tids[index]);
    // Taken off the list, so that a further visit draws from what is left: from 11, 12, 13, index
    // 1 delivers to 12 and leaves 11, 13. The tid has to be read before the erase shifts the
    // others down.
    list->tids.erase(list->tids.begin() + static_cast<std::ptrdiff_t>(index));
    return MoveOn(task);
  }
};

}  // namespace

DESCRIBE(AutomationStepGetOneResource, "Project.Runtime.Automation");
DESCRIBE(AutomationStepGetOneResourceTid, "Project.Runtime.Automation");
DESCRIBE(AutomationStepGetOneResourceUid, "Project.Runtime.Automation");
DESCRIBE(AutomationStepGetPlantingSeed, "Project.Runtime.Automation");
DESCRIBE(AutomationStepGetWaterTool, "Project.Runtime.Automation");
DESCRIBE(AutomationStepGetFormulaFromPlayerSpecifiedList, "Project.Runtime.Automation");
DESCRIBE(AutomationStepGetLastFormula, "Project.Runtime.Automation");
DESCRIBE(AutomationStepSelectResAndContainer, "Project.Runtime.Automation");
DESCRIBE(AutomationStepSelectCollectContainer, "Project.Runtime.Automation");

Ref<CollectContainerList> CollectContainerList::Of(const AutomationTask& task) {
  Ref<CollectContainerList> list;
  task.TryGetPersistentParam(ParamCode::CollectResContainerTidList, list);
  return list;
}

// One resource

Ref<StepResultInfo> AutomationStepGetOneResource::Run(AutomationTask& task, const Step&) { return Choose(task, {}); }

// Works in three stages: collect the candidates that the work type admits, let the player's list
// or chance pick one, then write it in the form that ChoiceParamType asks for.
Ref<StepResultInfo> AutomationStepGetOneResource::Choose(AutomationTask& task, const Site& site) {
  int64_t containerTid = 0;
  task.TryGetParam(ParamCode::ResContainerTid, containerTid);
  const Ref<ResourceContainer> container = FindResourceContainer(containerTid);
  const Ptr<AutomationTaskInfo> info = task.TaskInfo();
  if (!container || !info) return StepResultInfo::Error();
  const auto workType = InsectWorkTypeTable::Get(info->GetTid());
  if (!workType) return StepResultInfo::Error();

  // In container order, each once, at its first match.
  std::vector<Ref<Resource>> candidates;
  // A stack can match by tid and again by type; without this set it would be offered twice and
  // gain a double chance in the random draw.
  std::unordered_set<const Resource*> taken;
  const auto offer = [&](const Ref<Resource>& resource) {
    if (taken.insert(resource.Get()).second) candidates.push_back(resource);
  };
  const std::vector<Ref<Resource>> stacks = container->Resources()->Value();
  // Tid matches are gathered before type matches. If stack A fits by type and a later stack B by
  // tid, the candidates are B, A, which matters where the first match wins.
  if (!workType->resource_list.empty()) {
    for (const Ref<Resource>& resource : stacks)
      if (resource && workType->resource_list.IndexOf(resource->Tid()) >= 0 && Condition(resource, site))
        offer(resource);
  }
  if (!workType->resource_type_list.empty()) {
    for (const Ref<Resource>& resource : stacks) {
      if (!resource) continue;
      const auto row = ResourceTable::Get(resource->Tid());
      // One stack without a table row ends the whole step; it is not just skipped.
      if (!row) return StepResultInfo::Error();
      const bool typed =
          std::ranges::any_of(row->type, [&](int64_t type) { return workType->resource_type_list.IndexOf(type) >= 0; });
      if (typed && Condition(resource, site)) offer(resource);
    }
  }
  // A work type that lists neither tids nor types accepts whatever the container holds, and
  // Condition, meant for listed resources, is not asked.
  if (workType->resource_list.empty() && workType->resource_type_list.empty()) {
    for (const Ref<Resource>& resource : stacks)
      if (resource) offer(resource);
  }
  if (candidates.empty()) return FrozenOn({{FreezeType::ResContainer, containerTid}});

  const Ref<DSInsectWorkData> work = WorkDataOf(task);
  if (!work) return StepResultInfo::Error();
  std::vector<Tid> preferred;
  if (const Ref<List<Int64>>& specified = work->Members().SpecifiedResourceTidList) {
    // Tids without a table row are dropped. If none remains, the list counts as not set and the
    // choice is random.
    for (const Ref<Int64>& tid : *specified)
      if (tid && ResourceTable::Get(tid->Value())) preferred.push_back(tid->Value());
  }
  Ref<Resource> chosen;
  if (!preferred.empty()) {
    // The order of the candidates decides, not that of the player's list: with a list of 7, 5 and
    // candidates 5, 7, the 5 is chosen.
    const auto found = std::ranges::find_if(candidates, [&](const Ref<Resource>& each) {
      return std::ranges::find(preferred, each->Tid()) != preferred.end();
    });
    // The player's list is binding: other candidates do not stand in for it, and the task waits on
    // the container instead.
    if (found == candidates.end()) return FrozenOn({{FreezeType::ResContainer, containerTid}});
    chosen = *found;
  } else {
    chosen = candidates[static_cast<size_t>(Random::Shared().Int64(0, static_cast<int64_t>(candidates.size())))];
  }

  switch (ChoiceParamType()) {
    case ParamType::ResUidCountMap: {
      const Ref<Dictionary<int64_t, Int64>> map = Dictionary<int64_t, Int64>::New();
      map->SetItem(chosen->Uid(), 1);
      task.SetTempParam(ParamCode::ResUidCountMap, map);
      break;
    }
    case ParamType::ResUid:
      task.SetTempParam(ParamCode::ResUid, chosen->Uid());
      break;
    case ParamType::ResTid:
      task.SetTempParam(ParamCode::ResTid, chosen->Tid());
      break;
  }
  return MoveOn(task);
}

// A resource of several, from several containers

bool AutomationStepSelectResAndContainer::ResCheck(Ptr<Resource> resource, Ptr<const List<Int64>> resTidList) {
  return resTidList->IndexOfValue(resource->Tid()) >= 0;
}

Ref<StepResultInfo> AutomationStepSelectResAndContainer::OnFailed(AutomationTask&,
                                                                  Ptr<const List<Int64>> resContainerTidList) {
  Ref<StepResultInfo> result = StepResultInfo::Failure();
  for (const Ref<Int64>& tid : *resContainerTidList)
    if (tid) result->AddFreezeData(FreezeType::ResContainer, tid->Value());
  return result;
}

Ref<StepResultInfo> AutomationStepSelectResAndContainer::Run(AutomationTask& task, const Step&) {
  Ref<List<Int64>> containers, tids;
  // An empty list is ruled out here because OnFailed would then have no container to park the task
  // on.
  if (!task.TryGetParam(ParamCode::ResContainerTidList, containers) || !task.TryGetParam(ParamCode::ResTidList, tids) ||
      !containers || !tids || containers->Count() == 0 || tids->Count() == 0)
    return StepResultInfo::Error();
  // Containers are drawn first and stacks second, so the odds are even between containers, not
  // stacks: with one fitting stack in A and nine in B, the one in A is chosen half the time.
  for (const int32_t containerIndex : Shuffled(containers->Count())) {
    const Ref<Int64> containerTid = containers->GetItem(containerIndex);
    const Ref<ResourceContainer> container = containerTid ? FindResourceContainer(containerTid->Value()) : nullptr;
    // A container that cannot be found does not end the search, yet its tid is still among those
    // that OnFailed parks on.
    if (!container) continue;
    const std::vector<Ref<Resource>> stacks = container->Resources()->Value();
    for (const int32_t index : Shuffled(static_cast<int32_t>(stacks.size()))) {
      const Ref<Resource>& resource = stacks[static_cast<size_t>(index)];
      if (!resource || !ResCheck(resource, tids)) continue;
      // The three values describe the same stack and are set together, so that later steps find
      // the resource in the container named beside it.
      task.SetTempParam(ParamCode::ResTid, resource->Tid());
      task.SetTempParam(ParamCode::ResUid, resource->Uid());
      task.SetTempParam(ParamCode::ResContainerTid, containerTid->Value());
      return MoveOn(task);
    }
  }
  return OnFailed(task, containers);
}

}  // namespace project

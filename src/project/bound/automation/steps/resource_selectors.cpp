// What the buildings' works take from the player's storages: eggs and feed for a farm, seeds, watering tools and
// manure for a field. Each is the resource-and-storage choice with a check of its own and a lockout when nothing fits.
#include "orvanta/resource/resource.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/selection_steps.h"
#include "project/bound/automation/steps/animal_farm.h"
#include "project/bound/automation/steps/helpers.h"
#include "project/singletons/player_resource.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/animals.schema.h"
#include "rules/table/automation.schema.h"
#include "rules/table/food.schema.h"
#include "rules/table/planting.schema.h"
#include "rules/table/resource.schema.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;

/// What one choice learnt while it checked resources. The steps are shared and run on the worker one at a time, so
/// it lives beside the call, not in the step; each Run starts it afresh.
struct ChoiceNotes {
  bool anyRejectedByMatch = false;
  RowPtr<CultivateGearInfoTable> gear;
  std::unordered_set<int64_t> feedTypes;
};

ChoiceNotes& Notes() {
  thread_local ChoiceNotes notes;
  return notes;
}

bool IsListed(Ptr<const List<Int64>> list, int64_t tid) { return list && list->IndexOfValue(tid) >= 0; }

/// A building's resource choice: it marks the building when nothing fits, and errs when the chosen resource turns
/// out to be of no use.
class BuildingResourceChoice : public AutomationStepSelectResAndContainer {
 protected:
  /// The lockout when nothing fits.
  virtual Tid LockoutCode() const = 0;
  /// Whether the chosen resource's tid is of the kind the work uses.
  virtual bool IsOfUse(Tid resTid) const = 0;

  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override {
    Ref<StepResultInfo> result = AutomationStepSelectResAndContainer::Run(task, step);
    int64_t chosen = 0;
    if (!task.TryGetParam(ParamCode::ResTid, chosen) || IsOfUse(chosen)) return result;
    result->Recycle();
    return StepResultInfo::Error();
  }
  Ref<StepResultInfo> OnFailed(AutomationTask& task, Ptr<const List<Int64>> resContainerTidList) override {
    const Ref<Entity> building = step::EntityOf(task);
    if (!building) return StepResultInfo::Error();
    EntityAutomationState::MarkEntityLockout(building->Uid(), LockoutCode());
    return AutomationStepSelectResAndContainer::OnFailed(task, resContainerTidList);
  }
};

/// A listed egg that the farm's gear can incubate.
class AutomationStepAnimalFarmSelectEgg final : public BuildingResourceChoice {
  REFLECTED(AutomationStepAnimalFarmSelectEgg);

  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override {
    const Ref<Entity> farm = step::EntityOf(task);
    if (!farm) return StepResultInfo::Error();
    Notes() = {};
    Notes().gear =
        CultivateGearInfoTable::Get(ValueOf(step::PropertyOf<Int64>(farm, DynamicPropertyCode::CULTIVATE_GEAR_TID)));
    return BuildingResourceChoice::Run(task, step);
  }
  bool ResCheck(Ptr<Resource> resource, Ptr<const List<Int64>> resTidList) override {
    if (!AutomationStepSelectResAndContainer::ResCheck(resource, resTidList)) return false;
    const auto kind = CultivatePrimaryAnimalInfoTable::Get(resource->Tid());
    if (!kind) return false;
    if (kind->incubate_need_gear_type == 0) return true;
    if (Notes().gear && Notes().gear->type.Contains(kind->incubate_need_gear_type)) return true;
    Notes().anyRejectedByMatch = true;
    return false;
  }
  Tid LockoutCode() const override {
    return Notes().anyRejectedByMatch ? EntityLockoutCode::ANIMAL_FARM_EGG_GEAR_TYPE_NO_MATCH
                                      : EntityLockoutCode::ANIMAL_FARM_NO_EGG;
  }
  bool IsOfUse(Tid resTid) const override { return static_cast<bool>(CultivatePrimaryAnimalInfoTable::Get(resTid)); }
};
DESCRIBE(AutomationStepAnimalFarmSelectEgg, "Project.Runtime.Automation");

/// A listed feed that some animal of the farm eats; the hungry animal is chosen after it.
class AutomationStepAnimalFarmSelectFeed final : public BuildingResourceChoice {
  REFLECTED(AutomationStepAnimalFarmSelectFeed);

  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override {
    const Ref<Entity> farm = step::EntityOf(task);
    if (!farm) return StepResultInfo::Error();
    const Ref<AnimalFarm::AnimalMap> animals = AnimalFarm::SlotsOf(farm);
    if (!animals) return StepResultInfo::Error();
    Notes() = {};
    for (const auto& [slot, animal] : animals) {
      if (!animal) continue;
      if (const auto kind = CultivatePrimaryAnimalInfoTable::Get(ValueOf(animal->Value().Tid)))
        for (const int64_t type : kind->eat_feed_type) Notes().feedTypes.insert(type);
    }
    return BuildingResourceChoice::Run(task, step);
  }
  bool ResCheck(Ptr<Resource> resource, Ptr<const List<Int64>> resTidList) override {
    if (!AutomationStepSelectResAndContainer::ResCheck(resource, resTidList)) return false;
    const auto feed = FeedInfoTable::Get(resource->Tid());
    if (!feed) return false;
    if (Notes().feedTypes.contains(feed->type)) return true;
    Notes().anyRejectedByMatch = true;
    return false;
  }
  Tid LockoutCode() const override {
    return Notes().anyRejectedByMatch ? EntityLockoutCode::ANIMAL_FARM_FEED_TYPE_NO_MATCH
                                      : EntityLockoutCode::ANIMAL_FARM_NO_FEED;
  }
  bool IsOfUse(Tid resTid) const override { return static_cast<bool>(FeedInfoTable::Get(resTid)); }
};
DESCRIBE(AutomationStepAnimalFarmSelectFeed, "Project.Runtime.Automation");

/// A field's choice of a resource of one type.
class FieldResourceChoice : public BuildingResourceChoice {
 public:
  FieldResourceChoice(Tid resourceType, Tid lockout) : m_ResourceType(resourceType), m_Lockout(lockout) {}

 protected:
  Tid LockoutCode() const override { return m_Lockout; }
  bool IsOfUse(Tid resTid) const override {
    const auto row = ResourceTable::Get(resTid);
    return row && row->type.Contains(m_ResourceType);
  }

 private:
  const Tid m_ResourceType, m_Lockout;
};

/// The player lists base seeds: any star of a listed seed may be planted.
class AutomationStepFieldSelectSeed final : public FieldResourceChoice {
  REFLECTED(AutomationStepFieldSelectSeed);

 public:
  AutomationStepFieldSelectSeed()
      : FieldResourceChoice(ResourceTypeCode::SEED, EntityLockoutCode::FIELD_PLANT_NO_SEED) {}

  bool ResCheck(Ptr<Resource> resource, Ptr<const List<Int64>> resTidList) override {
    if (!SeedInfoTable::Get(resource->Tid())) return false;
    Tid base = 0;
    return IsListed(resTidList, ResourceStar::TryGetBaseStarResTid(resource->Tid(), base) ? base : resource->Tid());
  }
};
DESCRIBE(AutomationStepFieldSelectSeed, "Project.Runtime.Automation");

class AutomationStepFieldSelectWaterTool final : public FieldResourceChoice {
  REFLECTED(AutomationStepFieldSelectWaterTool);

 public:
  AutomationStepFieldSelectWaterTool()
      : FieldResourceChoice(ResourceTypeCode::WATERINGCAN, EntityLockoutCode::FIELD_WATER_NO_RESOURCE) {}
};
DESCRIBE(AutomationStepFieldSelectWaterTool, "Project.Runtime.Automation");

class AutomationStepFieldSelectManure final : public FieldResourceChoice {
  REFLECTED(AutomationStepFieldSelectManure);

 public:
  AutomationStepFieldSelectManure()
      : FieldResourceChoice(ResourceTypeCode::MANURE, EntityLockoutCode::FIELD_MANURE_NO_RESOURCE) {}
};
DESCRIBE(AutomationStepFieldSelectManure, "Project.Runtime.Automation");

}  // namespace
}  // namespace project

// The equipment toolbar, the materials-processing machine and the processing tables.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/resource/resource_manager.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/singletons/crafting/formulas.h"
#include "rules/table/container.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

/// The first toolbar slot below the equipment container's capacity that is empty or holds a tool that is gone; -1.
/// It is computed again on every change of the toolbar and of the equipment, a slot taken off the toolbar and a tool
/// put back included: left as it was, it would offer a later slot while an earlier one stands free, or a slot whose
/// tool has come back.
class DPIndexOfFirstAvailableToolbar : public WithSourceType<ComputedProvider<Int64>, Dictionary<int64_t, Int64>> {
  REFLECTED(DPIndexOfFirstAvailableToolbar);

  Input<Dictionary<int64_t, Int64>> dpToolBarMap;

  int64_t Compute() override {
    const Ref<ResourceContainer> equipment = FindResourceContainer(ResourceContainerCode::EQUIPMENT);
    if (!equipment) return -1;  // no slot to offer
    Track(equipment->Resources());
    const Ptr<Dictionary<int64_t, Int64>> slots = dpToolBarMap.Value();
    for (const auto& [slot, uid] : *slots) Track(uid);
    for (int64_t slot = 0; slot < equipment->Capacity(); ++slot) {
      const Ref<Int64> uid = slots->GetItem(slot);
      if (!equipment->SelectByUid(ValueOf(uid))) return slot;
    }
    return -1;
  }
};

DESCRIBE(DPIndexOfFirstAvailableToolbar, "Project.Tarnwick.DataProvider").Relied(FIELD(dpToolBarMap));

/// The resource whose durability has just run out.
class DPZeroDurabilityResourceUid : public DataProviderOf<Int64> {
  REFLECTED(DPZeroDurabilityResourceUid);

  Ref<Object> Initialize() override {
    Listen(FightPersistenceDataManager::OnDurabilityZero, [this](Uid uid) { Publish(uid); });
    return Int64::New(0);
  }
};

DESCRIBE(DPZeroDurabilityResourceUid, "Project.Tarnwick.DataProvider");

/// The conversion formulas studied for the materials-processing machine at its level, in the order studied.
class DPMaterialsProcessingStudiedFormulaList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPMaterialsProcessingStudiedFormulaList);

  void Dispose() override { RecycleElements(Result()); }

  EntityInput dpEntity;

  Ref<Object> Initialize() override {
    Ref<List<Int64>> value = List<Int64>::New();
    const Ptr<Entity> machine = dpEntity.Value();
    const Ref<Int64> level =
        As<Int64>(machine->DynamicPropertyMap()->GetItem(tarnwick::table::DynamicPropertyCode::LEVEL));
    if (!level) return value;
    m_EntityLevel = level->Value();
    for (const Tid formula : MaterialsProcessing::GetStudiedFormulasByEntityLevel(machine)) {
      value->AddItem(Int64::New(formula));
    }
    Listen(MaterialsProcessing::OnFormulaAdd, &Self::OnFormulaAdd);
    return value;
  }
  void OnFormulaAdd(std::pair<Tid, int64_t> studied) {
    if (studied.second == m_EntityLevel && Result()) Result()->AddItem(Int64::New(studied.first));
  }

  int64_t m_EntityLevel = 0;
};

DESCRIBE(DPMaterialsProcessingStudiedFormulaList, "Project.Tarnwick.DataProvider").Relied(FIELD(dpEntity));

/// How many whole runs of the input the source resources allow.
class DPProcessTableRemainTimesByInput : public ComputedProvider<Int64> {
  REFLECTED(DPProcessTableRemainTimesByInput);

  Input<List<Resource>> dataProvider;
  Input<List<Resource>> containerDataProvider;

  int64_t Compute() override {
    const Ptr<List<Resource>> input = dataProvider.Value();
    const Ptr<List<Resource>> source = containerDataProvider.Value();
    // Every stack's count is followed, also of one that joins the source later.
    for (const Ref<Resource>& stack : *source) Track(stack->Members().Count);
    if (input->Count() == 0) return 0;
    std::optional<int64_t> runs;
    for (const Ref<Resource>& wanted : *input) {
      int64_t available = 0;
      for (const Ref<Resource>& stack : *source) {
        if (stack->Tid() == wanted->Tid()) available += stack->Count();
      }
      const int64_t each = wanted->Count();
      runs = std::min(runs.value_or(std::numeric_limits<int64_t>::max()), each == 0 ? 0 : available / each);
    }
    return runs.value_or(0);
  }
};

DESCRIBE(DPProcessTableRemainTimesByInput, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Relied(FIELD(containerDataProvider));

}  // namespace project

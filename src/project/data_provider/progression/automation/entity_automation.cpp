// What the automation screens show of a building and of the insects that work there.
//
// TODO(automation): the nine per-building providers read EntityAutomationState's work, lockout, execute-count,
// start-time and task maps and EntityAutomationUnlock's unlock task and states, and follow their events, which the
// automation area has yet to give: DPEntityAutomationCurrentTaskTid, DPEntityAutomationLockoutState,
// DPEntityAutomationTaskExecuteCount, DPEntityAutomationTaskStartTime, DPEntityAutomationUnlockTask,
// DPIsEntityAutomationTaskExist, DPIsEntityAutomationUnlocked, DPIsEntityCanUnlockAutomation and
// DPIsEntityDisplayAutomation.
#include "orvanta/resource/resource_manager.h"
#include "project/logic/insects/insect.h"
#include "project/table/container.schema.h"
#include "tarnwick/data_rendering/base/data_provider_of.h"

namespace project {

/// Each owned insect's efficiency at a work place, by insect uid; an insect without one there is left out. The
/// values are the insects' own, so that a later change shows through. A new insect starts it afresh.
class DPAllInsectWorkEfficiency : public DataProviderOf<Dictionary<int64_t, Double>> {
  REFLECTED(DPAllInsectWorkEfficiency);

  Input<Int64> dpWorkPlaceTid;

  Ref<Object> Initialize() override {
    Watch(dpWorkPlaceTid);
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    const Ref<ResourceContainer> pack =
        resources ? resources->GetResourceContainer(ResourceContainerCode::INSECT_PACK) : nullptr;
    OrderedMap<int64_t, Ref<Double>> efficiencies;
    if (pack) {
      RegisterCollectionEvent(pack->Resources());
      for (const Ref<Resource>& insect : *pack->Resources()) {
        const Ref<DSInsectData> data = logic::InsectDataOf(insect);
        const Ref<Dictionary<int64_t, Double>> map = data ? data->Value().WorkEfficiencyMap : nullptr;
        if (const Ref<Double> efficiency = map ? map->GetItem(*dpWorkPlaceTid) : nullptr) {
          efficiencies.Set(insect->Uid(), efficiency);
        }
      }
    }
    Ref<Dictionary<int64_t, Double>> value = Dictionary<int64_t, Double>::New();
    ShareElements(*value, efficiencies);
    return value;
  }
  void OnValueChange() override { ReDoInitialize(); }
  void OnItemAdd() override { ReDoInitialize(); }
};

DESCRIBE(DPAllInsectWorkEfficiency, "Project.Tarnwick.DataProvider").Relied(FIELD(dpWorkPlaceTid));

}  // namespace project

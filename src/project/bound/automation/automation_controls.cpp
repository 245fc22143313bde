// The automation screens' figures: how far storage buildings are, and what a job costs in work points.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/data_structure/object.h"
#include "orvanta/thread/thread_manager.h"
#include "project/bound/automation/building_places.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/general/recalculating_control.h"
#include "project/common.h"
#include "rules/logic/automation/work_points.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/resource.schema.h"

namespace project {

/// The smallest and largest of some figures, written largest first; 0 and 0 for none.
struct Range {
  double min = std::numeric_limits<double>::max();
  double max = -std::numeric_limits<double>::max();
  bool any = false;

  void Add(double value) {
    min = std::min(min, value);
    max = std::max(max, value);
    any = true;
  }
  void Write(const Weak<DPStorageForDouble>& maxStorage, const Weak<DPStorageForDouble>& minStorage) const {
    maxStorage->SetValue(any ? max : 0.0);
    minStorage->SetValue(any ? min : 0.0);
  }
};

/// A figure of an id and a list, computed again when the id, the list or one of its first elements changes.
class AutomationListCalc : public RecalculatingControl {
  REFLECTED(AutomationListCalc);

 protected:
  void WatchIdAndList(const Input<Int64>& id, const Input<ICollectionList>& list) {
    Watch(id);
    WatchItems(list.Provider());
    for (const Ref<Object>& element : *list.Value()) RegisterChangeEvent(element);
    Calc();
  }
};

DESCRIBE(AutomationListCalc, "Project.Tarnwick.DataControl");

/// The nearest and farthest storage building from an automated building, in the ground plane.
class DCEntityAutomationBuildingDistanceCalcForStorageList : public AutomationListCalc {
  REFLECTED(DCEntityAutomationBuildingDistanceCalcForStorageList);

  Input<Int64> dpEntityUid;
  Input<ICollectionList> dpContainerList;
  Weak<DPStorageForDouble> dpDistanceMin;
  Weak<DPStorageForDouble> dpDistanceMax;

  void Initialize() override { WatchIdAndList(dpEntityUid, dpContainerList); }

  void Calc() override {
    Range distances;
    Ptr<BuildingLocator> building;
    if (BuildingLookup::TryGetBuildingLocatorByIdAndType(*dpEntityUid, BuildingDataTypeCode::ENTITY, building)) {
      for (const Ref<Object>& element : *dpContainerList.Value()) {
        const Ptr<Int64> container = As<Int64>(element);
        Ptr<BuildingLocator> storage;
        if (!container || !BuildingLookup::TryGetBuildingLocatorByIdAndType(
                              container->Value(), BuildingDataTypeCode::RESOURCE_CONTAINER, storage))
          continue;
        distances.Add(BuildingLookup::GetDistance(building->Uid, storage->Uid));
      }
    }
    distances.Write(dpDistanceMax, dpDistanceMin);
  }
};

DESCRIBE(DCEntityAutomationBuildingDistanceCalcForStorageList, "Project.Tarnwick.DataControl")
    .Relied(FIELD(dpEntityUid))
    .Relied(FIELD(dpContainerList))
    .Relied(FIELD(dpDistanceMin))
    .Relied(FIELD(dpDistanceMax));

/// The fewest and most work points that a kind of work costs over conversion formulas; those without a cost are left
/// out.
class DCEntityAutomationWorkPointCalcForConversionFormula : public AutomationListCalc {
  REFLECTED(DCEntityAutomationWorkPointCalcForConversionFormula);

  Input<Int64> dpWorkTid;
  Input<ICollectionList> dpFormulaList;
  Weak<DPStorageForDouble> dpPointMin;
  Weak<DPStorageForDouble> dpPointMax;

  void Initialize() override { WatchIdAndList(dpWorkTid, dpFormulaList); }

  void Calc() override {
    Range points;
    for (const Ref<Object>& formula : *dpFormulaList.Value()) {
      double point = 0;
      if (logic::CUFAutomationCalcWorkPointByResourceConversionFormula::TryGetPointByFormula(
              Cast<Int64>(formula)->Value(), *dpWorkTid, point))
        points.Add(point);
    }
    points.Write(dpPointMax, dpPointMin);
  }
};

DESCRIBE(DCEntityAutomationWorkPointCalcForConversionFormula, "Project.Tarnwick.DataControl")
    .Relied(FIELD(dpWorkTid))
    .Relied(FIELD(dpFormulaList))
    .Relied(FIELD(dpPointMin))
    .Relied(FIELD(dpPointMax));

/// The work points of the lowest and the highest resource level of a list: the highest level gives the maximum.
class DCEntityAutomationWorkPointCalcForResLevel : public AutomationListCalc {
  REFLECTED(DCEntityAutomationWorkPointCalcForResLevel);

  Input<Int64> dpWorkTid;
  Input<ICollectionList> dpResTidList;
  Weak<DPStorageForDouble> dpPointMin;
  Weak<DPStorageForDouble> dpPointMax;
  int64_t m_LevelMax = 0;
  int64_t m_LevelMin = 0;

  void Initialize() override { WatchIdAndList(dpWorkTid, dpResTidList); }

  void Calc() override {
    m_LevelMax = std::numeric_limits<int64_t>::min();
    m_LevelMin = std::numeric_limits<int64_t>::max();
    for (const Ref<Object>& tid : *dpResTidList.Value()) {
      if (const RowPtr<ResourceTable> row = ResourceTable::Get(Cast<Int64>(tid)->Value())) {
        m_LevelMax = std::max(m_LevelMax, row->level);
        m_LevelMin = std::min(m_LevelMin, row->level);
      }
    }
    double pointMax = 0, pointMin = 0;
    using Points = logic::CUFAutomationCalcWorkPointByResLevel;
    const bool found = m_LevelMax >= 0 && Points::TryGetPointByResLevel(m_LevelMax, *dpWorkTid, pointMax) &&
                       Points::TryGetPointByResLevel(m_LevelMin, *dpWorkTid, pointMin);
    dpPointMax->SetValue(found ? pointMax : 0.0);
    dpPointMin->SetValue(found ? pointMin : 0.0);
  }
};

DESCRIBE(DCEntityAutomationWorkPointCalcForResLevel, "Project.Tarnwick.DataControl")
    .Relied(FIELD(dpWorkTid))
    .Relied(FIELD(dpResTidList))
    .Relied(FIELD(dpPointMin))
    .Relied(FIELD(dpPointMax));

/// The running window of the entity's automated work in ms, and whether it has one. The window changes on the
/// worker; the storages are written on the main thread.
class DCEntityAutomationRunningTimeCalc : public DataControl {
  REFLECTED(DCEntityAutomationRunningTimeCalc);

 public:
  Input<Int64> dpEntityUid;
  Weak<DPStorageForInt64> dpStartTime, dpEndTime;
  Weak<DPStorageForBool> dpTimeExist;

 private:
  using RunningTime = EntityAutomationState::RunningTime;

  void Initialize() override {
    Watch(dpEntityUid);
    Refresh();
    m_OnChanged = EntityAutomationState::OnTaskRunningTimeChanged.Subscribe(this, &Self::OnTaskRunningTimeChanged);
  }
  void Dispose() override { m_OnChanged = {}; }
  void OnValueChange() override { Refresh(); }

  void Refresh() {
    const OrderedMap<Uid, RunningTime> windows = EntityAutomationState::TaskRunningTimeMap();
    const RunningTime* window = windows.Find(*dpEntityUid);
    Write(window != nullptr, window ? *window : RunningTime());
  }
  void OnTaskRunningTimeChanged(Uid entityUid, RunningTime time) {
    const Ptr<ThreadManager> threads = ThreadManager::Instance();
    if (!threads || threads->IsMainThread()) return Apply(entityUid, time);
    threads->DoInMainThread(
        this, [this, entityUid, time] { Apply(entityUid, time); },
        "DCEntityAutomationRunningTimeCalc.OnTaskRunningTimeChanged");
  }
  void Apply(Uid entityUid, RunningTime time) {
    if (!dpEntityUid.Value() || entityUid != *dpEntityUid) return;
    Write(time.first != 0 || time.second != 0, time);
  }
  void Write(bool exists, RunningTime time) {
    if (dpTimeExist) dpTimeExist->SetValue(exists);
    if (dpStartTime) dpStartTime->SetValue(time.first);
    if (dpEndTime) dpEndTime->SetValue(time.second);
  }

  Subscription m_OnChanged;
};

DESCRIBE(DCEntityAutomationRunningTimeCalc, "Project.Tarnwick.DataControl")
    .Relied(FIELD(dpEntityUid))
    .Relied(FIELD(dpStartTime))
    .Relied(FIELD(dpEndTime))
    .Relied(FIELD(dpTimeExist));

}  // namespace project

// The automation screens: where buildings are and what stands there, and what an insect can work at.
#include "project/bound/automation/building_places.h"

#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/automation/building_locator.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/general/auto_flush.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/logic/insects/insect.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/insect_talents.schema.h"
#include "rules/table/insects.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

double BuildingLookup::GetDistance(int64_t uid1, int64_t uid2) {
  if (uid1 == uid2) return 0;
  const auto& locators = BuildingLocator::BuildingLocatorMap();
  const Weak<BuildingLocator>* first = locators.Find(uid1);
  const Weak<BuildingLocator>* second = locators.Find(uid2);
  Vec3 a, b;
  if (!first || !second || !TryGetBuildingPosition(*first, a) || !TryGetBuildingPosition(*second, b)) return 0;
  const float dx = a.x - b.x, dy = a.y - b.y;
  return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

bool BuildingLookup::TryGetBuildingPosition(Ptr<const BuildingLocator> locator, Vec3& position) {
  position = {};
  if (!locator) return false;
  position = locator->BuildingInfo ? locator->BuildingInfo->BuildingPosition : locator->BuildingPosition;
  return true;
}

bool BuildingLookup::TryGetBuildingLocatorByIdAndType(int64_t buildingId, int64_t buildingType,
                                                      Ptr<BuildingLocator>& locator) {
  for (const auto& [uid, each] : BuildingLocator::BuildingLocatorMap()) {
    if (each && each->DataType == buildingType && each->Data == buildingId) {
      locator = each;
      return true;
    }
  }
  locator = nullptr;
  return false;
}

bool BuildingLookup::TryGetBuildingInfoByIdAndType(int64_t buildingId, int64_t buildingType, int& buildingIndex,
                                                   Ptr<BuildingInfo>& buildingInfo) {
  const auto& infos = BuildingInfo::BuildingInfoList();
  for (size_t index = 0; index < infos.size(); ++index) {
    if (infos[index] && infos[index]->DataType == buildingType && infos[index]->Data == buildingId) {
      buildingIndex = static_cast<int>(index);
      buildingInfo = infos[index];
      return true;
    }
  }
  buildingIndex = 0;
  buildingInfo = nullptr;
  return false;
}

/// Whether the automation bubbles fall short of what its work needs.
class DPAutomationBubbleNoEnough : public ComputedProvider<Boolean> {
  REFLECTED(DPAutomationBubbleNoEnough);

  void Subscribe() override { Listen(EntityAutomationState::OnBubbleNoEnoughStateChanged, &Self::Refresh); }
  bool Compute() override { return EntityAutomationState::BubbleNoEnough(); }
};

DESCRIBE(DPAutomationBubbleNoEnough, "Project.Tarnwick.DataProvider");

/// The bubbles that the automation's work under way has reserved.
class DPPreDeductBubbleTotalCount : public ComputedProvider<Int64> {
  REFLECTED(DPPreDeductBubbleTotalCount);

  void Subscribe() override {
    Listen(EntityAutomationState::OnPreDeductInfoAdded, &Self::Refresh,
           "DPPreDeductBubbleTotalCount.OnPreDeductChanged");
    Listen(EntityAutomationState::OnPreDeductInfoRemoved, &Self::Refresh,
           "DPPreDeductBubbleTotalCount.OnPreDeductChanged");
  }
  int64_t Compute() override { return EntityAutomationState::PreDeductBubble(); }
};

DESCRIBE(DPPreDeductBubbleTotalCount, "Project.Tarnwick.DataProvider");

/// How many of the reserved bubbles the work under way has used up by now: each reservation uses its bubbles up evenly
/// over its window. The reservations are kept as a schedule of segments, and a reading resumes where the last one
/// stood, so a tick costs the same however many reservations there are. Main thread.
class DPUsedPreDeductBubbleCount : public DataProviderOf<Int64, DPAutoFlushBase> {
  REFLECTED(DPUsedPreDeductBubbleCount);

 public:
  struct Point {
    /// Bubbles used up between this point's time and the next point's.
    int64_t Delta = 0;
    /// In ms, on the corrected clock.
    int64_t Time = 0;
  };

 private:
  using Info = EntityAutomationState::BubblePreDeductInfo;

  Ref<Object> Initialize() override {
    Listen(
        EntityAutomationState::OnPreDeductInfoAdded, [this](Uid, Info info) { OnChanged(info, 1); },
        "DPUsedPreDeductBubbleCount.OnPreDeductInfoAdded");
    Listen(
        EntityAutomationState::OnPreDeductInfoRemoved, [this](Uid, Info info) { OnChanged(info, -1); },
        "DPUsedPreDeductBubbleCount.OnPreDeductInfoRemoved");
    m_Points.clear();
    for (const auto& [uid, info] : EntityAutomationState::BubblePreDeductMap()) Add(info, 1);
    Rewind();
    return Int64::New(m_Points.empty() ? 0 : Reading());
  }
  void OnTimer(uint32_t) override {
    if (m_Points.empty()) return StopTimer();
    Publish(Reading());
  }
  void OnChanged(const Info& info, int64_t sign) {
    Add(info, sign);
    Rewind();
    if (m_Points.empty()) {
      StopTimer();
      return Publish(0);
    }
    Publish(Reading());
  }
  void Rewind() {
    m_Current = 0;
    m_StartValue = 0;
    if (m_Points.size() > 1) StartTimer();
  }

  /// The bubbles used up by now; stops polling once the walk reaches the last point.
  int64_t Reading() {
    const int64_t now = Time::NowMillisecond();
    while (m_Current + 1 < m_Points.size()) {
      const Point& current = m_Points[m_Current];
      const Point& next = m_Points[m_Current + 1];
      if (now <= next.Time) {
        const int64_t elapsed = std::max<int64_t>(now - current.Time, 0);
        return m_StartValue + elapsed * current.Delta / (next.Time - current.Time);
      }
      m_StartValue += current.Delta;
      ++m_Current;
    }
    StopTimer();
    return m_StartValue;
  }

  /// Adds (sign 1) or takes back (sign -1) a reservation's bubbles, spread over its window by the length of each
  /// segment; the rounding remainder goes to the segment that ends the window. A window of no length lasts 1 ms.
  void Add(const Info& info, int64_t sign) {
    const int64_t count = sign * info.Count;
    const int64_t duration = std::max<int64_t>(info.Duration, 1);
    const int64_t end = SaturatingAdd(info.StartTime, duration);
    const size_t first = PointAt(info.StartTime);
    const size_t last = PointAt(end);
    int64_t spread = 0;
    for (size_t i = first; i + 1 < last; ++i) {
      const int64_t length = m_Points[i + 1].Time - m_Points[i].Time;
      const int64_t share = RoundToInt64(static_cast<double>(count * length) / static_cast<double>(duration));
      m_Points[i].Delta += share;
      spread += share;
    }
    m_Points[last - 1].Delta += count - spread;
  }

  /// The index of the point at `time`, made if need be by splitting the segment that holds it by length.
  size_t PointAt(int64_t time) {
    const auto later = std::ranges::lower_bound(m_Points, time, {}, &Point::Time);
    const size_t index = static_cast<size_t>(later - m_Points.begin());
    if (later != m_Points.end() && later->Time == time) return index;
    Point made{.Delta = 0, .Time = time};
    if (later != m_Points.end() && index > 0) {
      Point& before = m_Points[index - 1];
      const int64_t kept = RoundToInt64(static_cast<double>((time - before.Time) * before.Delta) /
                                        static_cast<double>(later->Time - before.Time));
      made.Delta = before.Delta - kept;
      before.Delta = kept;
    }
    m_Points.insert(m_Points.begin() + static_cast<ptrdiff_t>(index), made);
    return index;
  }

  std::vector<Point> m_Points;
  size_t m_Current = 0;
  /// The bubbles used up before the current point.
  int64_t m_StartValue = 0;
};

DESCRIBE(DPUsedPreDeductBubbleCount, "Project.Tarnwick.DataProvider");

/// The distance between two building locators in the ground plane.
class DPBuildingDistanceByIndex : public ComputedProvider<Double> {
  REFLECTED(DPBuildingDistanceByIndex);

  Input<Int64> dpBuilding1Uid;
  Input<Int64> dpBuilding2Uid;

  double Compute() override { return BuildingLookup::GetDistance(*dpBuilding1Uid, *dpBuilding2Uid); }
};

DESCRIBE(DPBuildingDistanceByIndex, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpBuilding1Uid))
    .Relied(FIELD(dpBuilding2Uid));

/// The index in the scene's building list of the building; -1 when it is not there.
class DPBuildingIndexByBuildingIdAndType : public ComputedProvider<Int64> {
  REFLECTED(DPBuildingIndexByBuildingIdAndType);

  Input<Int64> dpBuildingId;
  Input<Int64> dpBuildingType;

  int64_t Compute() override {
    int index = 0;
    Ptr<BuildingInfo> info;
    return BuildingLookup::TryGetBuildingInfoByIdAndType(*dpBuildingId, *dpBuildingType, index, info) ? index : -1;
  }
  /// Another building or kind starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPBuildingIndexByBuildingIdAndType, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpBuildingId))
    .Relied(FIELD(dpBuildingType));

/// The uid of the building's locator; -1 when there is none.
class DPBuildingLocatorUidByBuildingIdAndType : public ComputedProvider<Int64> {
  REFLECTED(DPBuildingLocatorUidByBuildingIdAndType);

  Input<Int64> dpBuildingId;
  Input<Int64> dpBuildingType;

  int64_t Compute() override {
    Ptr<BuildingLocator> locator;
    return BuildingLookup::TryGetBuildingLocatorByIdAndType(*dpBuildingId, *dpBuildingType, locator) ? locator->Uid
                                                                                                     : -1;
  }
  /// Another building or kind starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPBuildingLocatorUidByBuildingIdAndType, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpBuildingId))
    .Relied(FIELD(dpBuildingType));

/// A building's level: an insect box's is its capsule's, any other's its LEVEL. None without one.
class DPBuildingLevelByEntity : public RebuiltProvider<Int64> {
  REFLECTED(DPBuildingLevelByEntity);

  Input<Entity> dpEntity;

  Ref<Object> Initialize() override {
    Watch(dpEntity);
    const Ptr<Entity> entity = dpEntity.Value();
    if (entity->Tid() == EntityCodeCode::INSECT_BOX) {
      const Ref<Int64> capsuleUid =
          Cast<Int64>(entity->DynamicPropertyMap()->GetItem(logic::DynamicPropertyCode::CAPSULE_RESOURCE_UID));
      RegisterChangeEvent(capsuleUid);
      const Ptr<ResourceManager> resources = ResourceManager::Instance();
      const Ref<Resource> capsule =
          resources ? resources->GetResourceFromContainer(ValueOf(capsuleUid), ResourceContainerCode::CAPSULE)
                    : nullptr;
      const RowPtr<InsectBoxInfoTable> box = InsectBoxInfoTable::Get(capsule ? capsule->Tid() : 0);
      return box ? Int64::New(box->level) : nullptr;
    }
    const Ref<Int64> level =
        Cast<Int64>(entity->DynamicPropertyMap()->GetItem(tarnwick::table::DynamicPropertyCode::LEVEL));
    RegisterChangeEvent(level);
    return level ? Int64::New(level->Value()) : nullptr;
  }
};

DESCRIBE(DPBuildingLevelByEntity, "Project.Tarnwick.DataProvider").Relied(FIELD(dpEntity));

/// The entity uid that a building info stands for; 0 for another kind of building.
class DPEntityUidByBuildingInfo : public DataProviderOf<Int64> {
  REFLECTED(DPEntityUidByBuildingInfo);

  Weak<BuildingInfo> buildingInfo;

  Ref<Object> Initialize() override {
    const bool entity = buildingInfo && buildingInfo->DataType == BuildingDataTypeCode::ENTITY;
    return Int64::New(entity ? buildingInfo->Data : 0);
  }
};

DESCRIBE(DPEntityUidByBuildingInfo, "Project.Tarnwick.DataProvider").Field(FIELD(buildingInfo));

/// The sprite id of the building at that place of the player's scene's building list; none outside the list. A
/// building without a sprite gives 0 here, and none from DPSpriteTidByBuildingIndex.
template <bool kNoneWithoutSprite>
class SpriteIdByBuildingIndex : public RebuiltProvider<Int64> {
 protected:
  Input<Int64> dpBuildingIndex;

 private:
  Ref<Object> Initialize() override {
    Watch(dpBuildingIndex);
    const int64_t index = *dpBuildingIndex;
    const auto& infos = BuildingInfo::BuildingInfoList();
    if (index < 0 || index >= std::ssize(infos)) return nullptr;
    const Ptr<BuildingInfo> info = infos[static_cast<size_t>(index)];
    const Ptr<SpriteAlive> sprite = info ? info->sprite.Get() : nullptr;
    if (!sprite) return kNoneWithoutSprite ? nullptr : Int64::New(0);
    return Int64::New(sprite->spriteId);
  }
};

class DPSpriteIdByBuildingInfoIndex : public SpriteIdByBuildingIndex<false> {
  REFLECTED(DPSpriteIdByBuildingInfoIndex);
};
class DPSpriteTidByBuildingIndex : public SpriteIdByBuildingIndex<true> {
  REFLECTED(DPSpriteTidByBuildingIndex);
};

DESCRIBE(DPSpriteIdByBuildingInfoIndex, "Project.Tarnwick.DataProvider").Relied(FIELD(dpBuildingIndex));
DESCRIBE(DPSpriteTidByBuildingIndex, "Project.Tarnwick.DataProvider").Relied(FIELD(dpBuildingIndex));

/// The insect's strength that belongs to its present work; none without one.
class DPInsectActiveStrengthTid : public RebuiltProvider<Int64> {
  REFLECTED(DPInsectActiveStrengthTid);

  Input<Resource> dpInsectRes;

  Ref<Object> Initialize() override {
    Watch(dpInsectRes);
    const Ref<DSInsectWorkData> work = logic::InsectWorkOf(dpInsectRes.Value());
    const Ref<DSInsectData> insect = logic::InsectDataOf(dpInsectRes.Value());
    if (!work || !insect) return nullptr;
    const DSInsectWorkDataData job = work->Value();
    RegisterChangeEvent(job.WorkTypeTid);
    const DSInsectDataData data = insect->Value();
    if (!data.StrengthTidList) return nullptr;
    for (const Ref<Int64>& strength : *data.StrengthTidList) {
      const RowPtr<InsectStrengthTable> row = InsectStrengthTable::Get(strength->Value());
      if ((row ? row->work : 0) == ValueOf(job.WorkTypeTid)) return Int64::New(strength->Value());
    }
    return nullptr;
  }
};

DESCRIBE(DPInsectActiveStrengthTid, "Project.Tarnwick.DataProvider").Relied(FIELD(dpInsectRes));

/// Every work type; the optional storage list holds, at the same index, whether the insect's chosen buildings allow it.
class DPInsectWorkTypeTidList : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPInsectWorkTypeTidList);

  Input<Resource> dpResource;
  Weak<DPStorageForList> dpStorageList;

  Ref<Object> Initialize() override {
    Watch(dpResource);
    const Ref<DSInsectWorkData> work = logic::InsectWorkOf(dpResource.Value());
    if (!work) return nullptr;
    const DSInsectWorkDataData job = work->Value();
    std::vector<int64_t> types;
    for (const InsectWorkTypeTable& row : InsectWorkTypeTable::Get()) types.push_back(row.tid);
    for (const auto& list : {job.WorkBuildingDataList, job.WorkBuildingTypeList}) {
      if (!list) continue;
      RegisterCollectionEvent(list);
      for (const Ref<Int64>& element : *list) RegisterChangeEvent(element);
    }
    if (dpStorageList) {
      dpStorageList->Clear();
      RegisterChangeEvent(job.WorkTypeTid);
      RegisterChangeEvent(job.LastExecuteTimeMs);
      const bool worked = ValueOf(job.LastExecuteTimeMs) >= 1;
      const Tid first = BuildingTid(job, 0), second = BuildingTid(job, 1);
      for (const InsectWorkTypeTable& row : InsectWorkTypeTable::Get()) {
        dpStorageList->Add(Boolean::New(worked || (Allows(row.entity_list_a, row.resource_container_list_a, first) &&
                                                   Allows(row.entity_list_b, row.resource_container_list_b, second))));
      }
    }
    return List<Int64>::New(types);
  }

  /// The kind of the chosen building: an entity's tid, or the container tid itself; 0 for none.
  static Tid BuildingTid(const DSInsectWorkDataData& job, int index) {
    if (!job.WorkBuildingDataList || index >= job.WorkBuildingDataList->Count()) return 0;
    const int64_t data = job.WorkBuildingDataList->GetItem(index)->Value();
    const bool entity = job.WorkBuildingTypeList && index < job.WorkBuildingTypeList->Count() &&
                        job.WorkBuildingTypeList->GetItem(index)->Value() == BuildingDataTypeCode::ENTITY;
    if (!entity) return data;
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    const Ref<Entity> building = manager ? manager->GetEntity(data) : nullptr;
    return building ? building->Tid() : 0;  // a building that is gone counts as none chosen
  }
  static bool Allows(const TableArray<int64_t>& entities, const TableArray<int64_t>& containers, Tid building) {
    return building == 0 || std::ranges::find(entities, building) != entities.end() ||
           std::ranges::find(containers, building) != containers.end();
  }
};

DESCRIBE(DPInsectWorkTypeTidList, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpResource))
    .Field(FIELD(dpStorageList));

/// Whether a work type needs its first (0) or second (1) building; true for an unknown work type.
class DPIsInsectWorkNeedBuilding : public RebuiltProvider<Boolean> {
  REFLECTED(DPIsInsectWorkNeedBuilding);

  Input<Int64> dpWorkTypeTid;
  Input<Int64> dpBuildingIndex;

  Ref<Object> Initialize() override {
    Watch(dpWorkTypeTid, dpBuildingIndex);
    const RowPtr<InsectWorkTypeTable> row = InsectWorkTypeTable::Get(*dpWorkTypeTid);
    if (!row) return Boolean::New(true);
    const int64_t index = *dpBuildingIndex;
    if (index == 0) return Boolean::New(!row->entity_list_a.empty() || !row->resource_container_list_a.empty());
    if (index == 1) return Boolean::New(!row->entity_list_b.empty() || !row->resource_container_list_b.empty());
    return nullptr;
  }
};

DESCRIBE(DPIsInsectWorkNeedBuilding, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpWorkTypeTid))
    .Relied(FIELD(dpBuildingIndex));

}  // namespace project

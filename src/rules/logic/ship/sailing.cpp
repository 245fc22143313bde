// Units that sail the ship from island to island. Positions are cells of the world map.
#include "rules/logic/base/common_steps.h"
#include "rules/table/islands.schema.h"
#include "rules/table/ships.schema.h"
#include "tarnwick/compute_unit/resource/timed_wait.h"

namespace rules::logic {
namespace {

/// A voyage: the flow waits here for as long as it takes.
class CUFBaseDrive : public CUResourceHandleInputTime {
  Status Run(ComputeUnitParam& param) override {
    return param.flowRunning->StartTime()->Value() < 1 ? SetSail(param) : SailOn(param);
  }

  Status SetSail(ComputeUnitParam& param) {
    const auto tid = param.GetMemory<Tid>(role::ISLAND);
    if (tid == 0) return Fail();
    const auto island = IslandTable::Get(tid);
    if (!island) return Refuse(role::ISLAND_NOT_EXIST, tid);
    const Vec2i target = PositionOf(*island, param.GetMemory<Vec2i>(role::POSITION));
    if (!MayVisit(param, *island, target)) return Refuse(role::ISLAND_UNLOCKED, tid, target);

    const Tid current = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::G_ISLAND));
    const Vec2i here =
        PositionOf(RequireRow<IslandTable>(current),
                   ValueOf(param.GetDynamicProperty<Vector2Int>(DynamicPropertyCode::G_ISLAND_POSITION)));
    if (tid == current && target == here) return Refuse(role::IN_ISLAND, tid, target);
    // The route is the client's: only a number will do, and one shorter than the straight line gives way to it.
    const auto route = param.GetMemory<double>(role::DISTANCE);
    if (!std::isfinite(route) || route == 0) return Refuse(role::CLIENT_PARAM_NOT_DOUBLE);
    const auto speed = param.GetMemory<double>(role::VELOCITY);
    if (!std::isfinite(speed) || speed <= 0) return Fail();

    // The client's route may go round obstacles, but cannot beat the straight line.
    param.flowRunning->Duration()->SetValue(CeilToInt64(std::max(StraightLine(here, target), route) / speed * 1000));
    param.SetDynamicProperty(DynamicPropertyCode::F_BASE_TARGET_ISLAND, tid);
    param.SetDynamicProperty(DynamicPropertyCode::F_BASE_TARGET_ISLAND_POSITION, target);

    const Status status = CUResourceHandleInputTime::Run(param);
    if (status == Success) Arrive(param, param.nowMillisecond);
    param.SetDynamicProperty(DynamicPropertyCode::G_DRIVE_START_TIME,
                             status == Success ? param.nowMillisecond : param.flowRunning->StartTime()->Value());
    return status;
  }

  Status SailOn(ComputeUnitParam& param) {
    const FlowRunning& record = *param.flowRunning;
    // Read before the wait, which forgets it when it ends: a voyage cut short ends when it arrives. An end recorded as
    // it would have been, in the future, would leave the next voyage, set out before that moment, looking moored.
    const int64_t skipped = record.SkipDuration()->Value();
    if (const Status status = CUResourceHandleInputTime::Run(param); status != Success) return status;

    const int64_t start = record.StartTime()->Value();
    const int64_t sailed = TarnwickBuffSettlement::CalcBuffEffectTime(param, tarnwick::BuffTypeCode::TIME_PASS, start,
                                                                      record.Duration()->Value());
    Arrive(param, start + sailed - skipped);
    return Success;
  }

  static void Arrive(ComputeUnitParam& param, int64_t time) {
    const auto& island =
        RequireRow<IslandTable>(ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::F_BASE_TARGET_ISLAND)));
    if (island.type == IslandTypeCode::RANDOM) {
      const auto position = param.GetDynamicProperty<Vector2Int>(DynamicPropertyCode::F_BASE_TARGET_ISLAND_POSITION);
      param.SetDynamicProperty(DynamicPropertyCode::G_ISLAND_POSITION, ValueOf(position));
    }
    param.SetDynamicProperty(DynamicPropertyCode::G_ISLAND,
                             island.type == IslandTypeCode::TRANSFER ? island.target_island : island.tid);
    param.SetDynamicProperty(DynamicPropertyCode::G_DRIVE_END_TIME, time);
  }

  static Vec2i PositionOf(const IslandTable& island, Vec2i ifRandom) {
    return island.type == IslandTypeCode::RANDOM ? ifRandom : island.position;
  }

  /// In single precision, as the server has it.
  static double StraightLine(Vec2i from, Vec2i to) {
    const auto x = static_cast<float>(from.x - to.x), y = static_cast<float>(from.y - to.y);
    return std::sqrt(x * x + y * y);
  }

  static bool MayVisit(const ComputeUnitParam& param, const IslandTable& island, Vec2i position) {
    if (island.shutdown != 0 && Tasks().IsCompleteOrOver(island.shutdown)) return false;
    if (island.type == IslandTypeCode::RANDOM) {
      const auto sightings =
          param.GetDynamicProperty<Dictionary<Tid, List<Vector2Int>>>(DynamicPropertyCode::F_BASE_RANDOM_ISLAND_MAP);
      const Ref<List<Vector2Int>> positions = sightings ? sightings->GetItem(island.tid) : nullptr;
      return positions && positions->GetItemIndexByValue(position) >= 0;
    }
    const auto isMet = [](Tid task) { return task == 0 || Tasks().IsCompleteOrOver(task); };
    const auto area = IslandAreaTable::Get(island.island_area);
    return isMet(island.condition) && (!area || isMet(area->unlock_task));
  }
};
COMPUTE_UNIT(CUFBaseDrive, ComputeUnitCode::F_BASE_DRIVE)
    .Uses({DynamicPropertyCode::G_ISLAND, DynamicPropertyCode::G_ISLAND_POSITION,
           DynamicPropertyCode::G_DRIVE_START_TIME, DynamicPropertyCode::G_DRIVE_END_TIME,
           DynamicPropertyCode::F_BASE_RANDOM_ISLAND_MAP, DynamicPropertyCode::F_BASE_TARGET_ISLAND,
           DynamicPropertyCode::F_BASE_TARGET_ISLAND_POSITION});

ON_LOAD(DriveCancel) { DeclareUnit<EmptyStep>("CUFBaseDriveCancel", ComputeUnitCode::F_BASE_DRIVE_CANCEL); }

/// The main ship's, in cells a second.
class CUFBaseGetDriveSpeed : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto kind = param.RequireStaticValue<Tid>(role::SHIP_ENTITY_TID);
    for (const Ref<Entity>& part : TarnwickManager::Instance()->EntitiesOfKind(kind)) {
      const auto ship =
          ShipMainInfoTable::Get(ValueOf(part->GetDynamicProperty<Int64>(DynamicPropertyCode::F_SHIP_TID)));
      if (!ship) continue;
      param.SetMemory(role::SPEED, ship->drive_speed / 100.0);
      return Success;
    }
    return Fail();
  }
};
COMPUTE_UNIT(CUFBaseGetDriveSpeed, ComputeUnitCode::F_BASE_GET_DRIVE_SPEED);

class CUFBaseLeaveFirstSeaAreaCheck : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto hornBlown = param.RequireStaticValue<Tid>(role::USE_HORN);
    const auto hasLeft = param.RequireStaticValue<Tid>(role::HAVE_LEAVED);
    return SucceedIf(Tasks().IsOver(hornBlown) && !Tasks().IsOver(hasLeft));
  }
};
COMPUTE_UNIT(CUFBaseLeaveFirstSeaAreaCheck, ComputeUnitCode::F_BASE_LEAVE_FIRST_SEA_AREA_CHECK);

}  // namespace
}  // namespace rules::logic

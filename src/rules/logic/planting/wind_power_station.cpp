// A station lists the plots that it serves, and each of those names its station.
#include "rules/logic/base/game_unit.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/planting.schema.h"
#include "tarnwick/compute_unit/buff/buff_units.h"

namespace rules::logic {
namespace {

// Writes to the plot's own map, because the entity of the step is the station. A stationUid of 0
// marks the plot as free, which is how the binding step reads it.
void SetStationOf(const ComputeUnitParam& param, const Entity& plot, Uid stationUid) {
  plot.DynamicPropertyMap()->SetItem(param.DynamicPropertyId(DynamicPropertyCode::PLANTING_BINDING_WIND_POWER_STATION),
                                     stationUid);
}

}  // namespace

// Ties plots to the station from both sides: the station's list gets the plot's uid, and the plot
// gets the station's. Later steps on a plot find their station through the second of these.
class CUFWindPowerStationBindPlantingEntity : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto uids = param.GetMemory<std::vector<Uid>>(role::PLANTING_ENTITY_UID_LIST);
    // An empty request succeeds before the limit is read, so it does so even on a station that has
    // none.
    if (uids.empty()) return Success;
    const auto limit = param.GetStaticValue<int64_t>(role::COUNT_LIMIT);
    if (!limit) return Refuse(role::INVILID_PARAM);
    // The list is made with the first plot that joins it, and not by a refusal.
    const auto served =
        param.GetDynamicProperty<List<Int64>>(DynamicPropertyCode::WIND_POWER_STATION_BINDING_PLANTING_LIST);
    // The whole request is weighed before the first plot is bound. With 3 plots served and a limit
    // of 5, two more pass and three are refused.
    if ((served ? served->Count() : 0) + std::ssize(uids) > *limit) return Refuse(role::OVER_COUNT_LIMIT);

    for (const Uid uid : uids) {
      const Ref<Entity> plot = TarnwickManager::Instance()->GetEntity(uid);
      if (!plot) return Refuse(role::INVILID_PARAM);
      // A plot bound to this same station is refused too. As each plot is marked before the next
      // is looked at, a uid that is listed twice is refused at its second turn.
      if (ValueOf(param.GetDynamicProperty<Int64>(plot, DynamicPropertyCode::PLANTING_BINDING_WIND_POWER_STATION)) != 0)
        return Refuse(role::TARGET_BINDED);
      param.GetOrCreateDynamicProperty<List<Int64>>(DynamicPropertyCode::WIND_POWER_STATION_BINDING_PLANTING_LIST)
          ->AddItem(Int64::New(uid));
      SetStationOf(param, *plot, param.entity->Uid());
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFWindPowerStationBindPlantingEntity, ComputeUnitCode::F_WIND_POWER_STATION_BIND_PLANTING_ENTITY)
    .Uses({DynamicPropertyCode::WIND_POWER_STATION_BINDING_PLANTING_LIST});

/// The plots keep the wind buffs that they have.
class CUFWindPowerStationUnbindPlantingEntity : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto served =
        param.GetDynamicProperty<List<Int64>>(DynamicPropertyCode::WIND_POWER_STATION_BINDING_PLANTING_LIST);
    // The list comes into being with the first bound plot, so without one there is nothing to
    // undo, and the uids are not even looked at.
    if (!served) return Success;
    for (const Uid uid : param.GetMemory<std::vector<Uid>>(role::PLANTING_ENTITY_UID_LIST)) {
      const Ref<Entity> plot = TarnwickManager::Instance()->GetEntity(uid);
      if (!plot) return Refuse(role::INVILID_PARAM);
      served->DelItem(served->GetItemIndexByValue(uid));
      // With its station back at 0, the plot can be bound again.
      SetStationOf(param, *plot, 0);
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFWindPowerStationUnbindPlantingEntity, ComputeUnitCode::F_WIND_POWER_STATION_UNBIND_PLANTING_ENTITY)
    .Uses({DynamicPropertyCode::WIND_POWER_STATION_BINDING_PLANTING_LIST});

/// Adds a percentage of the maximum.
class CUFWindPowerStationPowerAdd : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto percentage = param.RequireStaticValue<int64_t>(role::ADD_PERCENTAGE);
    const auto most = param.RequireStaticValue<double>(role::MAX_POWER);
    const Ref<Double> power = param.GetOrCreateDynamicProperty<Double>(DynamicPropertyCode::WIND_POWER_STATION_POWER);
    // The share is taken of the maximum, not of the present power, and the sum stops at the
    // maximum. With a maximum of 200, 10 percent adds 20, so 150 becomes 170 and 190 becomes 200.
    // The maximum is a double, so the division by 100 keeps fractions.
    power->SetValue(std::min(most * percentage / 100 + power->Value(), most));
    return Success;
  }
};
COMPUTE_UNIT(CUFWindPowerStationPowerAdd, ComputeUnitCode::F_WIND_POWER_STATION_POWER_ADD)
    .Uses({DynamicPropertyCode::WIND_POWER_STATION_POWER});

// Pays a seed's cost out of the power that CUFWindPowerStationPowerAdd stores, either in full or
// not at all.
class CUFWindPowerStationPowerConsume : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto seed = SeedWindInfoTable::Get(param.GetMemory<Tid>(role::SEED_TID));
    if (!seed) return Refuse(role::SEED_TID_INVALID);
    const Ref<Double> power = param.GetDynamicProperty<Double>(DynamicPropertyCode::WIND_POWER_STATION_POWER);
    // A station that has never stored power counts as short of it, even for a seed that costs
    // nothing. Power equal to the cost is enough and leaves 0.
    if (!power || power->Value() < seed->cost_wind_power) return Refuse(role::WIND_POWER_NOT_ENOUGH);
    power->SetValue(power->Value() - seed->cost_wind_power);
    return Success;
  }
};
COMPUTE_UNIT(CUFWindPowerStationPowerConsume, ComputeUnitCode::F_WIND_POWER_STATION_POWER_CONSUME)
    .Uses({DynamicPropertyCode::WIND_POWER_STATION_POWER});

/// On a plot: the buff for how far its station's wind is from what the seed prefers.
class CUFPlantingWindLevelBuffAdd : public CUBuffAdd {
 public:
 private:
  // The order of the checks matters, since each makes the next lookup possible: Station reads
  // through the station's uid, WindLevel through the station, and BuffTides through the wind level
  // and the seed's row without testing them again.
  Status Run(ComputeUnitParam& param) override {
    const Tid seedTid = SeedTid(param);
    if (!SeedWindInfoTable::Get(seedTid)) return Refuse(role::SEED_TID_INVALID, seedTid);
    const Ref<Int64> stationUid = StationUid(param);
    if (!stationUid) return Refuse(role::NOT_BIND_STATION);
    // A plot that was unbound still has the property, with 0 in it. It therefore passes the test
    // above, and this lookup decides.
    if (!Station(param)) return Refuse(role::BINDING_STATION_ENTITY_NOT_EXIST, stationUid->Value());
    if (!WindLevel(param)) return Refuse(role::STATION_WIND_LEVEL_NOT_INITIALIZE);
    // A difference that no row lists is a success without a buff, and the base step is not run.
    return BuffTides(param).empty() ? Success : CUBuffAdd::Run(param);
  }

  // Relies on the checks in Run. The difference keeps its sign: wind 3 for a preference of 5 gives
  // -2, and wind 7 gives 2, so too little and too much can have different buffs. The first row
  // that matches decides.
  std::vector<Tid> BuffTides(ComputeUnitParam& param) const override {
    const int64_t difference = WindLevel(param)->Value() - SeedWindInfoTable::Get(SeedTid(param))->preference_level;
    for (const WindLevelDifferenceBuffTable& row : WindLevelDifferenceBuffTable::Get()) {
      if (row.difference == difference) return {row.buff};
    }
    return {};
  }

  static Tid SeedTid(const ComputeUnitParam& param) { return param.GetMemory<Tid>(role::SEED_TID); }
  static Ref<Int64> StationUid(const ComputeUnitParam& param) {
    return param.GetDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_BINDING_WIND_POWER_STATION);
  }
  static Ref<Entity> Station(const ComputeUnitParam& param) {
    return TarnwickManager::Instance()->GetEntity(StationUid(param)->Value());
  }
  // The level belongs to the station, so it is read from that entity and not from the plot on
  // which the step runs.
  static Ref<Int64> WindLevel(const ComputeUnitParam& param) {
    return param.GetDynamicProperty<Int64>(Station(param), DynamicPropertyCode::WIND_POWER_STATION_WIND_LEVEL);
  }
};
COMPUTE_UNIT(CUFPlantingWindLevelBuffAdd, ComputeUnitCode::F_PLANTING_WIND_LEVEL_BUFF_ADD)
    .Uses({DynamicPropertyCode::PLANTING_BINDING_WIND_POWER_STATION});

}  // namespace rules::logic

// Animals and insects. creature.proto says what the members mean.
#pragma once

#include "rules/common.h"
#include "rules/structure/state_record.h"

namespace rules {

/// One animal in a cultivation slot.
struct DSAnimalData {
  // Int64 members need int64 fields; an int32 field would be refused as unmirrored.
  Ref<Int64> Slot, Uid, Tid, Owner;
  Ref<Double> IncubateValue;
  Ref<Int64> BirthTime, Life, LifeInit;
  Ref<Double> OutputValue, SatietyValue, SatietyValueResume;
  Ref<Int64> State;
  Ref<Dictionary<int64_t, Int64>> OutputTidCountMap;
  // Positions run from 0 for Slot to 12 for OutputTidCountMap, so a member added in the middle
  // shifts all that follow and needs its field at the same place in the message.
  RECORD_FIELDS(Slot, Uid, Tid, Owner, IncubateValue, BirthTime, Life, LifeInit, OutputValue, SatietyValue,
                SatietyValueResume, State, OutputTidCountMap)
};
STATE_RECORD(DSAnimal, animal);

/// An insect is a resource; this is its extra INSECT_DATA: its traits and its energy.
struct DSInsectDataData {
  // The name is that of the record, DSInsectData, with Data added as for the other structs here.
  // Double members need double fields, not float.
  Ref<Double> ProportionOfResidualEnergy;
  Ref<Boolean> IsSleeping;
  Ref<Int64> SleepTime, InsectBoxCapsuleTid;
  Ref<Double> MaxEnergyCoefficient, EnergySpentCoefficient, WorkTimeCoefficient;
  Ref<Double> MoveSpeedCoefficient, WorkEfficiencyCoefficient, AttackCoefficient;
  // Read as a whole from a repeated field; an empty field gives an empty list, not an error.
  Ref<List<Int64>> StrengthTidList;
  Ref<Boolean> EnableTalent;
  Ref<Double> MoveSpeed, WorkEfficiency;
  Ref<Int64> WorkEntityUid;
  // Comes last, at position 15, and mirrors a map with double values.
  Ref<Dictionary<int64_t, Double>> WorkEfficiencyMap;
  RECORD_FIELDS(ProportionOfResidualEnergy, IsSleeping, SleepTime, InsectBoxCapsuleTid, MaxEnergyCoefficient,
                EnergySpentCoefficient, WorkTimeCoefficient, MoveSpeedCoefficient, WorkEfficiencyCoefficient,
                AttackCoefficient, StrengthTidList, EnableTalent, MoveSpeed, WorkEfficiency, WorkEntityUid,
                WorkEfficiencyMap)
};
STATE_RECORD(DSInsectData, insect_data);

/// Its extra INSECT_WORK_DATA: what it works at.
struct DSInsectWorkDataData {
  // The message is separate from that of DSInsectData, so the positions start again at 0.
  Ref<Int64> WorkTypeTid;
  Ref<List<Int64>> WorkBuildingDataList, WorkBuildingTypeList;
  Ref<List<Double>> WorkBuildingDistanceList;
  Ref<Int64> LastExecuteTimeMs;
  Ref<List<Int64>> SpecifiedResourceTidList;
  Ref<Double> WorkTimeOffsetCoefficient, EnergySpentOffsetCoefficient, AttackOffsetCoefficient;
  // WorkBuildingDistanceList, at position 3, is the one list of doubles; the other three hold
  // int64 values.
  RECORD_FIELDS(WorkTypeTid, WorkBuildingDataList, WorkBuildingTypeList, WorkBuildingDistanceList, LastExecuteTimeMs,
                SpecifiedResourceTidList, WorkTimeOffsetCoefficient, EnergySpentOffsetCoefficient,
                AttackOffsetCoefficient)
};
STATE_RECORD(DSInsectWorkData, insect_work_data);

}  // namespace rules

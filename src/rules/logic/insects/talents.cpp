// A strength is one insect's bonus for one type of work. A talent belongs to its kind, and acts through buffs.
#include "rules/extension/random_extension.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/insect_talents.schema.h"

namespace rules::logic {
namespace {

/// The roll is in hundredths, from 0.01 to 1.
bool RollChance(double probability) {
  return RandomExtension::NextDouble(Random::Shared(), 0, 1, 2, RandomExtension::IncludeMax) <= probability;
}

/// None when the insect's talent is not enabled, or its kind has none.
RowPtr<InsectTalentTable> EnabledTalentOf(Ptr<const Resource> insect) {
  if (!RequireInsectData(insect).EnableTalent->Value()) return nullptr;
  const Tid talent = RequireRow<InsectTalentInfoTable>(insect->Tid()).talent;
  return talent == 0 ? nullptr : &RequireRow<InsectTalentTable>(talent);
}

/// The tids of the entity's buffs that give way to one of `added`.
std::vector<Tid> ReplacedBuffs(const Entity& entity, TableArray<Tid> added,
                               const std::function<bool(Tid, Tid)>& clash) {
  std::vector<Tid> replaced;
  for (const Ref<Buff>& buff : entity.BuffList()) {
    const Tid carried = buff->Tid()->Value();
    if (std::ranges::any_of(added, [&](Tid tid) { return clash(tid, carried); })) replaced.push_back(carried);
  }
  return replaced;
}

/// Rolls the strengths for the present work. Of two of a type that take effect, the later holds.
class CUFInsectBoxProcessInsectStrength : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> insect = RequireInsect(param, role::INSECT);
    const DSInsectDataData& data = RequireInsectData(insect);
    const DSInsectWorkDataData& work = RequireInsectWork(insect);
    work.AttackOffsetCoefficient->SetValue(0);
    work.EnergySpentOffsetCoefficient->SetValue(0);
    work.WorkTimeOffsetCoefficient->SetValue(0);
    for (const Tid tid : ToPlain(data.StrengthTidList)) {
      const auto strength = InsectStrengthTable::Get(tid);
      if (strength && strength->work == work.WorkTypeTid->Value()) Apply(*strength, work);
    }
    return Success;
  }

  static void Apply(const InsectStrengthTable& strength, const DSInsectWorkDataData& work) {
    const TableArray<double> values = strength.values;
    const auto reduceByChance = [&](Double& offset) {
      if (values.size() == 2 && RollChance(values[0])) offset.SetValue(-values[1]);
    };
    switch (strength.type) {
      case InsectStrengthTypeCode::PROBABILITY_REDUCE_ENERGY_SPENT:
        return reduceByChance(*work.EnergySpentOffsetCoefficient);
      case InsectStrengthTypeCode::PROBABILITY_REDUCE_WORK_TIME:
        return reduceByChance(*work.WorkTimeOffsetCoefficient);
      case InsectStrengthTypeCode::INCREASE_ATTACK:
        if (values.size() == 1) work.AttackOffsetCoefficient->SetValue(values[0]);
    }
  }
};
COMPUTE_UNIT(CUFInsectBoxProcessInsectStrength, ComputeUnitCode::F_INSECT_BOX_PROCESS_INSECT_STRENGTH);

/// Rolls the talent. Its buffs replace those of the same condition, even if that is 0.
class CUFInsectBoxProcessInsectTalent : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> insect = RequireInsect(param, role::INSECT);
    const auto types = param.RequireStaticValue<std::vector<Tid>>(role::TALENT_TYPE_LIMIT_LIST);
    const auto talent = EnabledTalentOf(insect);
    const bool takesEffect = talent && std::ranges::count(types, talent->type) > 0 &&
                             (talent->probability >= 1 || RollChance(talent->probability));
    const TableArray<Tid> added = takesEffect ? talent->associated_buff_list : TableArray<Tid>();
    const auto sameCondition = [](Tid a, Tid b) {
      return RequireRow<TwBuffTable>(a).condition == RequireRow<TwBuffTable>(b).condition;
    };
    param.SetMemory(role::BUFF_TID_ADD_LIST, added);
    param.SetMemory(role::BUFF_TID_DEL_LIST, ReplacedBuffs(*param.entity, added, sameCondition));
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectBoxProcessInsectTalent, ComputeUnitCode::F_INSECT_BOX_PROCESS_INSECT_TALENT);

/// Runs the talent's flows of appointment or recall on the insect's work buildings, if it suits the work.
class CUFInsectBoxExecuteFlowsForTalent : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> insect = RequireInsect(param, role::INSECT);
    const auto talent = EnabledTalentOf(insect);
    if (!talent) return Success;
    const DSInsectWorkDataData& work = RequireInsectWork(insect);
    const auto type = InsectTalentTypeTable::Get(talent->type);
    if (!type || type->work != work.WorkTypeTid->Value()) return Success;

    const auto appoint = param.RequireStaticValue<bool>(role::IS_APPOINT);
    const TableArray<Tid> flows = appoint ? talent->appoint_flow_tid : talent->recall_flow_tid;
    for (int index = 0; index < flows.Count(); ++index) {
      const Ref<Entity> building = EntityInSlot(work, ToInt32(talent->execute_flow_building_index[index]));
      if (!building || RequireRow<EntityFlowTable>(flows[index]).entityTid != building->Tid()) return Fail();
      if (!Do(building->Uid(), flows[index], param, RequestNaming(talent->tid))) return Fail();
    }
    return Success;
  }

  static Ref<Entity> EntityInSlot(const DSInsectWorkDataData& work, int slot) {
    if (ValueOf(work.WorkBuildingTypeList->GetItem(slot)) != BuildingDataTypeCode::ENTITY) return nullptr;
    return TarnwickManager::Instance()->GetEntity(ValueOf(work.WorkBuildingDataList->GetItem(slot)));
  }

  static RequestParams RequestNaming(Tid talent) {
    ICodec* codec = GetExternalAction<ICodec>();
    return {
        {ComputeUnitCode::F_GET_INSECT_TALENT_BUFF, {codec ? codec->EncodeServer(Int64::New(talent)) : std::string()}}};
  }
};
COMPUTE_UNIT(CUFInsectBoxExecuteFlowsForTalent, ComputeUnitCode::F_INSECT_BOX_EXECUTE_FLOWS_FOR_TALENT);

/// A step of those flows. The talent's buffs replace themselves, and those of the same condition unless that is 0.
class CUFGetInsectTalentBuff : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const TableArray<Tid> added =
        RequireRow<InsectTalentTable>(param.RequireRequestParam<Int64>()->Value()).attach_buff_list;
    const auto clash = [catalogue = GetExternalAction<IBuff>()](Tid a, Tid b) {
      const int64_t condition = catalogue ? catalogue->GetBuffCondition(a) : 0;
      return a == b || (condition != 0 && condition == catalogue->GetBuffCondition(b));
    };
    param.SetMemory(role::ADD_BUFF_TID_LIST, added);
    param.SetMemory(role::DEL_BUFF_TID_LIST, ReplacedBuffs(*param.entity, added, clash));
    return Success;
  }
};
COMPUTE_UNIT(CUFGetInsectTalentBuff, ComputeUnitCode::F_GET_INSECT_TALENT_BUFF).TakesRequestParam();

}  // namespace
}  // namespace rules::logic

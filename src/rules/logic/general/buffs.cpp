// Buffs chosen by a list of tids from memory, or by their conditions.
#include "rules/logic/base/game_unit.h"
#include "rules/table/buffs.schema.h"
#include "tarnwick/compute_unit/buff/buff_units.h"

namespace rules::logic {
namespace {

// Supplies only the list of buffs, taken from IDS in memory; adding them is left to CUBuffAdd.
class CUBuffAddByTidesMemory : public CUBuffAdd {
  std::vector<Tid> BuffTides(ComputeUnitParam& param) const override {
    return param.GetMemory<std::vector<Tid>>(role::IDS);
  }
};
COMPUTE_UNIT(CUBuffAddByTidesMemory, ComputeUnitCode::BUFF_ADD_BY_TIDES_MEMORY);

// Works in two stages: the selector reads the unit's static CONDITIONS once for a run, and the
// test that it returns keeps a copy of them and is asked for one buff at a time.
CUBuff::Selector ByConditions() {
  return [](const ComputeUnitParam& param) -> CUBuff::Test {
    return [conditions = param.RequireStaticValue<std::vector<int64_t>>(role::CONDITIONS)](Tid buffTid) {
      IBuff* catalogue = GetExternalAction<IBuff>();
      // Without a catalogue a buff counts as having condition 0, so it is chosen only if 0 is
      // among the conditions.
      return std::ranges::count(conditions, catalogue ? catalogue->GetBuffCondition(buffTid) : 0) > 0;
    };
  };
}

/// "CUBuffRemoveByTidesMemory" is BUFF_REMOVE_BY_TIDES_MEMORY.
ON_LOAD(ChosenBuffUnits) {
  const auto codes = ComputeUnitCode::Numbers();
  // Each way of choosing is declared for removing, abandoning and extracting, which makes six
  // units. The code is looked up by the built name, so a new entry needs matching codes.
  for (const auto& [by, select] :
       {std::pair("TidesMemory", CUBuff::ByTides(role::IDS)), {"Conditions", ByConditions()}}) {
    DeclareNamed<CUBuffRemove>(codes, Format("CUBuffRemoveBy{0}", by), select);
    DeclareNamed<CUBuffAbandon>(codes, Format("CUBuffAbandonBy{0}", by), select);
    DeclareNamed<CUBuffExtract>(codes, Format("CUBuffExtractBy{0}", by), select, role::LEVEL);
  }
}

/// Makes buffs apply to a flow that is already waiting on each of some other entities.
class CUBuffExtractByConditionForRunningFlow : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto condition = Read<int64_t>(param, role::ID);
    const auto flowTid = Read<Tid>(param, role::FLOW);
    const auto level = Read<int64_t>(param, role::LEVEL);
    for (const Uid uid : Read<std::vector<Uid>>(param, role::UID_LIST)) {
      const Ref<Entity> entity = TarnwickManager::Instance()->GetEntity(uid);
      if (!entity) return Fail();
      const Ref<FlowRunning> record = entity->FlowRunningMap()->GetItem(flowTid);
      // An entity on which the flow is not running is passed over, while an unknown uid fails the
      // step.
      if (record) Attach(*record, *AncestorAt(entity, level), condition);
    }
    return Success;
  }

  // Level 1 or less is the entity itself, 2 its parent, 3 the parent of that. If the chain is
  // shorter, the topmost entity found is used.
  static Ref<Entity> AncestorAt(Ref<Entity> entity, int64_t level) {
    for (; level > 1; --level) {
      const Ref<Entity> parent = TarnwickManager::Instance()->GetEntity(entity->Parent());
      if (!parent) break;
      entity = parent;
    }
    return entity;
  }

  static void Attach(FlowRunning& record, const Entity& source, int64_t condition) {
    for (int index = source.BuffList()->Count() - 1; index >= 0; --index) {
      const RowPtr<TwBuffTable> row = TwBuffTable::Get(source.BuffList()->GetItem(index)->Tid()->Value());
      // The buff is recorded with the uid of the ancestor that holds it, not of the entity whose
      // flow is waiting.
      if (row && row->condition == condition) record.AddBuff(source.Uid(), row->tid);
    }
  }
};
COMPUTE_UNIT(CUBuffExtractByConditionForRunningFlow, ComputeUnitCode::BUFF_EXTRACT_BY_CONDITION_FOR_RUNNING_FLOW);

}  // namespace
}  // namespace rules::logic

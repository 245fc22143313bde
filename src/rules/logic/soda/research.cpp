// Soda technologies come in lines of levels. The research building lists the present level of each unlocked line, and
// carries its buffs.
#include "orvanta/time/time.h"
#include "rules/logic/base/buff_list.h"
#include "rules/logic/base/game_unit.h"
#include "rules/table/counters.schema.h"
#include "rules/table/soda_making.schema.h"
#include "rules/zendik_sdk/reporter/soda_reporters.h"

namespace rules::logic {
namespace {

constexpr Tid kUnlockListId = DynamicPropertyCode::SODA_RESEARCH_UNLOCK_LIST;

/// None for a buff without a life, which is not given.
Ref<Buff> GiveResearchBuff(const Entity& entity, Tid buffTid, int64_t now) {
  const int64_t life = LifeOfBuff(buffTid);
  if (life == 0) return nullptr;
  Ref<Buff> buff = Buff::New(buffTid, now, life);
  entity.BuffList()->AddItem(buff);
  return buff;
}

void CountLevelReached(const SodaTechnologyTable& level) {
  Counters().SetMax(CounterTypeCode::SODA_TECH_LEVEL_REACHED, level.level, {}, {level.tech_type});
}

/// Unlocks the lines that ask for nothing, and fills the preserve.
class CUFSodaResearchInitialize : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto most = param.RequireStaticValue<int64_t>(role::PRESERVE_AMOUNT_MAX);
    const auto unlocked = param.GetOrCreateDynamicProperty<List<Int64>>(kUnlockListId);
    for (const SodaTechnologyTable& level : SodaTechnologyTable::Get()) {
      if (level.condition != 0 || !level.front.empty() || !level.utensil_type.empty()) continue;
      unlocked->AddItem(Int64::New(level.tid));
      for (const Tid buffTid : level.buff) {
        if (Ref<Buff> buff = GiveResearchBuff(*param.entity, buffTid, param.nowMillisecond))
          param.buffMap[param.entity->Uid()].push_back(std::move(buff));
      }
      CountLevelReached(level);
    }
    param.SetDynamicProperty(DynamicPropertyCode::SODA_PRESERVE_AMOUNT, most);
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaResearchInitialize, ComputeUnitCode::F_SODA_RESEARCH_INITIALIZE)
    .Uses({kUnlockListId, DynamicPropertyCode::SODA_PRESERVE_AMOUNT});

/// The client names a line's first level to unlock it, or its present level to go on to the next.
class CUFSodaResearchUnlock : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& named = RequireRow<SodaTechnologyTable>(param.RequireRequestParam<Int64>()->Value());
    const auto unlocked = param.GetOrCreateDynamicProperty<List<Int64>>(kUnlockListId);
    const int position = unlocked->GetItemIndexByValue(named.tid);
    const bool upgrading = position >= 0;
    if (!upgrading && (!named.front.empty() || IsPast(named, *unlocked))) return Fail();
    const RowPtr<SodaTechnologyTable> reached = upgrading ? SodaTechnologyTable::Get(named.next) : &named;
    if (!reached || (reached->condition != 0 && !Tasks().IsOver(reached->condition))) return Fail();

    if (upgrading) unlocked->DelItem(position);
    unlocked->AddItem(Int64::New(reached->tid));
    for (const Tid buffTid : named.buff) RemoveNewestBuff(*param.entity, buffTid);
    for (const Tid buffTid : reached->buff) GiveResearchBuff(*param.entity, buffTid, param.nowMillisecond);
    if (upgrading && named.input != 0)
      CUResourcePackageParse::HandleByPackageTid(param, named.input, /*toResource=*/false);

    param.SetMemory(role::UTENSIL_TYPE_MAP, UtensilLevels(*reached));
    param.SetMemory(role::TECHNOLOGY_TID, reached->tid);
    CountLevelReached(*reached);
    ReportOnSuccess<SodaResearchEventReporter>({.lastAbilityId = upgrading ? named.tid : 0,
                                                .lastAbilityLevel = upgrading ? named.level : 0,
                                                .abilityId = reached->tid,
                                                .abilityLevel = reached->level});
    return Success;
  }

  /// Whether the line is at a later level. Unlocking it again would give its buffs twice.
  static bool IsPast(const SodaTechnologyTable& first, const List<Int64>& unlocked) {
    OrderedSet<Tid> seen;
    for (auto level = SodaTechnologyTable::Get(first.next); level && seen.Add(level->tid);
         level = SodaTechnologyTable::Get(level->next)) {
      if (unlocked.GetItemIndexByValue(level->tid) >= 0) return true;
    }
    return false;
  }

  /// Another line may have given the same buff.
  static void RemoveNewestBuff(const Entity& entity, Tid buffTid) {
    bool removed = false;
    RemoveBuffs(entity,
                [&](const Buff& buff) { return buff.Tid()->Value() == buffTid && !std::exchange(removed, true); });
  }

  static CountMap UtensilLevels(const SodaTechnologyTable& level) {
    CountMap levels;
    for (int index = 0; index < level.utensil_type.Count(); ++index) {
      if (level.utensil_level[index] >= 1) levels.Add(level.utensil_type[index], level.utensil_level[index]);
    }
    return levels;
  }
};
COMPUTE_UNIT(CUFSodaResearchUnlock, ComputeUnitCode::F_SODA_RESEARCH_UNLOCK).Uses({kUnlockListId}).TakesRequestParam();

/// Replaces the preceding level's buffs with this one's, on the kinds of entity that either level names.
class CUFSodaResearchBuffAdd : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& level = RequireRow<SodaTechnologyTable>(param.GetMemory<Tid>(role::TECHNOLOGY_TID));
    if (level.buff_target_entities.empty()) return Success;
    const RowPtr<SodaTechnologyTable> preceding =
        level.front.empty() ? nullptr : SodaTechnologyTable::Get(level.front[0]);

    OrderedSet<Tid> kinds;
    for (const Tid kind : level.buff_target_entities) kinds.Add(kind);
    for (const Tid kind : preceding ? preceding->buff_target_entities : TableArray<Tid>()) kinds.Add(kind);
    const int64_t now = Time::NowMillisecond();
    // In the order of the entities, whatever the order of their kinds.
    for (const auto& [uid, entity] : *TarnwickManager::Instance()->GetEntities()) {
      if (!kinds.Contains(entity->Tid())) continue;
      if (preceding)
        RemoveBuffs(*entity, [&](const Buff& buff) { return preceding->buff.Contains(buff.Tid()->Value()); });
      for (const Tid buffTid : level.buff) {
        if (!entity->FindBuff(buffTid)) GiveResearchBuff(*entity, buffTid, now);
      }
    }
    param.SetMemory(role::TARGET_ENTITIES, level.buff_target_entities);
    return Success;
  }
};
COMPUTE_UNIT(CUFSodaResearchBuffAdd, ComputeUnitCode::F_SODA_RESEARCH_BUFF_ADD);

}  // namespace
}  // namespace rules::logic

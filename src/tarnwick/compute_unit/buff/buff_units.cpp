/*
 * Puts buffs on an entity, takes them off, and makes them apply to a running flow or stop applying
 * to it. A Selector reads a step's operands and gives a Test on tids, which the remove, extract
 * and abandon units run over their lists. Extraction leaves two records, tids in the running
 * flow's BuffMap and copies of the buffs in param.buffMap, and abandoning has to prune both. The
 * units are declared on load, those that choose buffs by an operand from one table.
 */
#include "tarnwick/compute_unit/buff/buff_units.h"

#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

/// Deletes the elements that pass the test, the last first.
template <class T, class Test>
void DeleteWhere(List<T>& list, Test test) {
  // Going backwards, a deletion can't shift an element that is still to be tested.
  for (int index = list.Count() - 1; index >= 0; --index) {
    if (test(*list.GetItem(index))) list.DelItem(index);
  }
}

// Settlement runs once, after the last deletion, and also when no buff passed the test.
void RemoveBuffs(ComputeUnitParam& param, const CUBuff::Test& test) {
  DeleteWhere(*param.entity->BuffList(), [&](const Buff& buff) { return test(buff.Tid()->Value()); });
  TarnwickBuffSettlement::Settlement(param);
}

// The returned test owns its tids, so it stays valid after the operand that they were read from is
// gone.
CUBuff::Test IsAmong(std::vector<Tid> tids) {
  return [tids = std::move(tids)](Tid tid) { return std::ranges::count(tids, tid) > 0; };
}

// The operand and the catalogue are fetched once, when the step makes its test; after that each
// tid costs one catalogue call. Without a catalogue no buff matches.
CUBuff::Selector ByCatalogue(int64_t (IBuff::*attribute)(Tid), Role operand) {
  return [=](const ComputeUnitParam& param) -> CUBuff::Test {
    return [attribute, wanted = param.Read<int64_t>(param.Slot(operand)), catalogue = GetExternalAction<IBuff>()](
               Tid tid) { return catalogue && (catalogue->*attribute)(tid) == wanted; };
  };
}

}  // namespace

ComputeUnit::Status CUBuffAdd::Run(ComputeUnitParam& param) {
  const std::vector<Tid> added = BuffTides(param);
  // Removal comes before the check for presence below, so a tid that is in both lists is taken off
  // and put on afresh rather than refused with BUFF_EXIST.
  if (std::vector<Tid> removed = RemoveBuffTides(param); !removed.empty())
    RemoveBuffs(param, IsAmong(std::move(removed)));
  for (Tid tid : added) {
    if (param.entity->FindBuff(tid)) return Refuse(role::BUFF_EXIST);
    const int64_t life = Require(GetExternalAction<IBuff>(), "buff catalogue")->GetBuffLife(tid);
    // A life of 0 is how the catalogue says that it doesn't know the tid.
    if (life == 0) return Refuse(role::BUFF_NOT_EXIST);
    param.entity->BuffList()->AddItem(Buff::New(tid, param.nowMillisecond, life));
  }
  TarnwickBuffSettlement::Settlement(param);
  return Success;
}

CUBuff::Selector CUBuff::ByTid(Role tid) {
  return [=](const ComputeUnitParam& param) { return IsAmong({param.Read<Tid>(param.Slot(tid))}); };
}

CUBuff::Selector CUBuff::ByTides(Role tids) {
  return [=](const ComputeUnitParam& param) { return IsAmong(param.Read<std::vector<Tid>>(param.Slot(tids))); };
}

CUBuff::Selector CUBuff::ByGroup(Role group) { return ByCatalogue(&IBuff::GetBuffGroup, group); }

CUBuff::Selector CUBuff::ByType(Role type) { return ByCatalogue(&IBuff::GetBuffType, type); }

CUBuff::Selector CUBuff::ByCondition(Role condition) { return ByCatalogue(&IBuff::GetBuffCondition, condition); }

CUBuff::Selector CUBuff::All() {
  return [](const ComputeUnitParam&) -> Test { return [](Tid) { return true; }; };
}

ComputeUnit::Status CUBuffRemove::Run(ComputeUnitParam& param) {
  RemoveBuffs(param, Predicate(param));
  return Success;
}

ComputeUnit::Status CUBuffExtract::Run(ComputeUnitParam& param) {
  const Test test = Predicate(param);
  const TarnwickManager& manager = *TarnwickManager::Instance();
  Ref<Entity> source = param.entity;
  // Climbs one parent for each level above 1: a level of 3 takes two steps, and 1 or less stays at
  // the flow's own entity. If the ancestors run out sooner, the topmost one found is used.
  for (int64_t level = param.Read<int64_t>(param.Slot(m_EntityLevel)); level > 1; --level) {
    const Ref<Entity> parent = manager.GetEntity(source->Parent());
    if (!parent) break;
    source = parent;
  }
  Extract(param, *source, test);
  // Goes one step down only: what the owned entities own in turn is left out. Uids that no longer
  // lead to an entity are skipped.
  for (const Ref<Int64>& uid : source->Entities()) {
    if (Ref<Entity> owned = manager.GetEntity(uid->Value())) Extract(param, *owned, test);
  }
  return Success;
}

// Notes each matching tid in the running flow and gathers copies, so that the life correction is
// handed the copies and not the entity's own buffs. The copies then go into param.buffMap under
// the entity's uid.
void CUBuffExtract::Extract(ComputeUnitParam& param, const Entity& entity, const Test& test) {
  Buffs copies;
  for (int index = entity.BuffList()->Count() - 1; index >= 0; --index) {
    const Ref<Buff> buff = entity.BuffList()->GetItem(index);
    if (!test(buff->Tid()->Value())) continue;
    param.flowRunning->AddBuff(entity.Uid(), buff->Tid()->Value());
    copies.push_back(Buff::New()->CopyForm(buff));
  }
  TarnwickBuffSettlement::LifeCorrected(param, copies);
  // No entry is made for an empty result. TryAdd fails if an earlier step has already extracted
  // from this entity, and then the two lists are merged below.
  if (copies.empty() || param.buffMap.TryAdd(entity.Uid(), copies)) return;

  Buffs& applying = param.buffMap.At(entity.Uid());
  for (const Ref<Buff>& copy : copies) {
    const auto hasItsTid = [&](const Ref<Buff>& buff) { return buff->Tid()->Value() == copy->Tid()->Value(); };
    // What already applies wins over a new copy with the same tid: if the entry holds 5 and the
    // copies are 5 and 7, only 7 is added.
    if (std::ranges::none_of(applying, hasItsTid)) applying.push_back(copy);
  }
}

ComputeUnit::Status CUBuffAbandon::Run(ComputeUnitParam& param) {
  const Test test = Predicate(param);
  const auto& recorded = param.flowRunning->BuffMap();
  for (const auto& [uid, tids] : recorded) {
    const Ref<Entity> entity = TarnwickManager::Instance()->GetEntity(uid);
    if (entity)
      DeleteWhere(*tids, [&](const Int64& tid) { return entity->FindBuff(tid.Value()) && test(tid.Value()); });
    if (!entity || tids->Count() == 0) recorded->DelItem(uid);
  }

  for (auto& [uid, buffs] : param.buffMap) {
    std::erase_if(buffs, [&](const Ref<Buff>& buff) { return test(buff->Tid()->Value()); });
  }
  // Emptied entries go in a pass of their own, since removing them inside the loop above would
  // disturb its iteration.
  param.buffMap.RemoveIf([](const auto& entry) { return entry.second.empty(); });
  return Success;
}

namespace {

/// Adds the buff or the buffs that the static value ID or IDS names; and may replace those that it names for the level
/// below.
template <class Tids, bool replacesLastLevel>
class AddConfiguredBuffs : public CUBuffAdd {
  std::vector<Tid> BuffTides(ComputeUnitParam& param) const override { return Configured(param, {}); }
  std::vector<Tid> RemoveBuffTides(ComputeUnitParam& param) const override {
    // At level 1 there is no level below whose buffs could be replaced.
    if (!replacesLastLevel || ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::LEVEL)) <= 1) return {};
    // The offset shifts the level only for this lookup: at level 3 it reads the value configured
    // for level 2, while the property itself stays 3.
    return Configured(param, {{param.DynamicPropertyId(DynamicPropertyCode::LEVEL), -1}});
  }

  std::vector<Tid> Configured(const ComputeUnitParam& param, const PropertyOffsets& offset) const {
    if constexpr (std::is_same_v<Tids, Tid>) {
      const Tid tid = *Require(param.GetStaticValue<Tid>(role::ID, offset), "buff tid");
      // A tid of 0 means no buff at this level, so the unit succeeds without adding one.
      return tid == 0 ? std::vector<Tid>() : std::vector<Tid>{tid};
    } else {
      return *Require(param.GetStaticValue<Tids>(role::IDS, offset), "buff tid");
    }
  }
};

/// How the buffs to act on are chosen: "CUBuffRemoveByTid" is BUFF_REMOVE_BY_TID, and reads its static value ID.
struct Choice {
  std::string_view name;
  CUBuff::Selector (*select)(Role);
  Role operand;
};
// Each row yields three units: "Tid" gives CUBuffRemoveByTid, CUBuffExtractByTid and
// CUBuffAbandonByTid. The code is found by that name, so a new row needs matching codes in
// ComputeUnitCode.
const Choice kChoices[] = {{"Tid", &CUBuff::ByTid, role::ID},
                           {"Tides", &CUBuff::ByTides, role::IDS},
                           {"Group", &CUBuff::ByGroup, role::ID},
                           {"Type", &CUBuff::ByType, role::ID},
                           {"Condition", &CUBuff::ByCondition, role::ID}};

ON_LOAD(BuffUnits) {
  const auto codes = ComputeUnitCode::Numbers();
  DeclareNamed<AddConfiguredBuffs<Tid, false>>(codes, "CUBuffAddByTid");
  DeclareNamed<AddConfiguredBuffs<std::vector<Tid>, false>>(codes, "CUBuffAddByTides");
  // The variants that replace the last level read LEVEL, and a unit sees only the properties that
  // it declares.
  DeclareNamed<AddConfiguredBuffs<Tid, true>>(codes, "CUBuffAddByTidForRemoveLastLevel")
      .Uses({DynamicPropertyCode::LEVEL});
  DeclareNamed<AddConfiguredBuffs<std::vector<Tid>, true>>(codes, "CUBuffAddByTidesForRemoveLastLevel")
      .Uses({DynamicPropertyCode::LEVEL});
  for (const Choice& choice : kChoices) {
    DeclareNamed<CUBuffRemove>(codes, Format("CUBuffRemoveBy{0}", choice.name), choice.select(choice.operand));
    DeclareNamed<CUBuffExtract>(codes, Format("CUBuffExtractBy{0}", choice.name), choice.select(choice.operand),
                                role::LEVEL);
    DeclareNamed<CUBuffAbandon>(codes, Format("CUBuffAbandonBy{0}", choice.name), choice.select(choice.operand));
  }
  // Takes no operand, so it doesn't fit the table.
  DeclareNamed<CUBuffAbandon>(codes, "CUBuffAbandonAll", CUBuff::All());
}

}  // namespace
}  // namespace tarnwick

#include "tarnwick/compute_unit/buff/buff_units.h"

#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

/// Deletes the elements that pass the test, the last first.
template <class T, class Test>
void DeleteWhere(List<T>& list, Test test) {
  for (int index = list.Count() - 1; index >= 0; --index) {
    if (test(*list.GetItem(index))) list.DelItem(index);
  }
}

void RemoveBuffs(ComputeUnitParam& param, const CUBuff::Test& test) {
  DeleteWhere(*param.entity->BuffList(), [&](const Buff& buff) { return test(buff.Tid()->Value()); });
  TarnwickBuffSettlement::Settlement(param);
}

CUBuff::Test IsAmong(std::vector<Tid> tids) {
  return [tids = std::move(tids)](Tid tid) { return std::ranges::count(tids, tid) > 0; };
}

CUBuff::Selector ByCatalogue(int64_t (IBuff::*attribute)(Tid), Operand operand) {
  return [=](const ComputeUnitParam& param) -> CUBuff::Test {
    return [attribute, wanted = param.Read<int64_t>(operand), catalogue = GetExternalAction<IBuff>()](Tid tid) {
      return catalogue && (catalogue->*attribute)(tid) == wanted;
    };
  };
}

}  // namespace

ComputeUnit::Status CUBuffAdd::Run(ComputeUnitParam& param) {
  const std::vector<Tid> added = BuffTides(param);
  if (std::vector<Tid> removed = RemoveBuffTides(param); !removed.empty())
    RemoveBuffs(param, IsAmong(std::move(removed)));
  for (Tid tid : added) {
    if (param.entity->FindBuff(tid)) return Fail(m_ErrorCodeExist);
    const int64_t life = Require(GetExternalAction<IBuff>(), "buff catalogue")->GetBuffLife(tid);
    if (life == 0) return Fail(m_ErrorCodeNotExist);
    param.entity->BuffList()->AddItem(Buff::New(tid, param.nowMillisecond, life));
  }
  TarnwickBuffSettlement::Settlement(param);
  return Success;
}

CUBuff::Selector CUBuff::ByTid(Operand tid) {
  return [=](const ComputeUnitParam& param) { return IsAmong({param.Read<Tid>(tid)}); };
}

CUBuff::Selector CUBuff::ByTides(Operand tids) {
  return [=](const ComputeUnitParam& param) { return IsAmong(param.Read<std::vector<Tid>>(tids)); };
}

CUBuff::Selector CUBuff::ByGroup(Operand group) { return ByCatalogue(&IBuff::GetBuffGroup, group); }

CUBuff::Selector CUBuff::ByType(Operand type) { return ByCatalogue(&IBuff::GetBuffType, type); }

CUBuff::Selector CUBuff::ByCondition(Operand condition) { return ByCatalogue(&IBuff::GetBuffCondition, condition); }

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
  for (int64_t level = param.Read<int64_t>(m_EntityLevel); level > 1; --level) {
    const Ref<Entity> parent = manager.GetEntity(source->Parent());
    if (!parent) break;
    source = parent;
  }
  Extract(param, *source, test);
  for (const Ref<Int64>& uid : source->Entities()) {
    if (Ref<Entity> owned = manager.GetEntity(uid->Value())) Extract(param, *owned, test);
  }
  return Success;
}

void CUBuffExtract::Extract(ComputeUnitParam& param, const Entity& entity, const Test& test) {
  Buffs copies;
  for (int index = entity.BuffList()->Count() - 1; index >= 0; --index) {
    const Ref<Buff> buff = entity.BuffList()->GetItem(index);
    if (!test(buff->Tid()->Value())) continue;
    param.flowRunning->AddBuff(entity.Uid(), buff->Tid()->Value());
    copies.push_back(Buff::New()->CopyForm(buff));
  }
  TarnwickBuffSettlement::LifeCorrected(param, copies);
  if (copies.empty() || param.buffMap.TryAdd(entity.Uid(), copies)) return;

  Buffs& applying = param.buffMap.At(entity.Uid());
  for (const Ref<Buff>& copy : copies) {
    const auto hasItsTid = [&](const Ref<Buff>& buff) { return buff->Tid()->Value() == copy->Tid()->Value(); };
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
  param.buffMap.RemoveIf([](const auto& entry) { return entry.second.empty(); });
  return Success;
}

namespace {

/// Adds the buff or the buffs that a static value names; and may replace those that it names for the level below.
template <class Tids, bool replacesLastLevel>
class AddConfiguredBuffs : public CUBuffAdd {
 public:
  AddConfiguredBuffs(int64_t slot, int64_t notExist, int64_t exist) : CUBuffAdd(notExist, exist), m_Slot(slot) {}

 private:
  std::vector<Tid> BuffTides(ComputeUnitParam& param) const override { return Configured(param, {}); }
  std::vector<Tid> RemoveBuffTides(ComputeUnitParam& param) const override {
    if (!replacesLastLevel || ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::LEVEL)) <= 1) return {};
    return Configured(param, {{param.DynamicPropertyId(DynamicPropertyCode::LEVEL), -1}});
  }

  std::vector<Tid> Configured(const ComputeUnitParam& param, const PropertyOffsets& offset) const {
    const Tids tids = *Require(param.GetStaticValue<Tids>(m_Slot, offset), "buff tid");
    if constexpr (std::is_same_v<Tids, Tid>) {
      return tids == 0 ? std::vector<Tid>() : std::vector<Tid>{tids};
    } else {
      return tids;
    }
  }

  int64_t m_Slot;
};

ON_LOAD(BuffUnits) {
  using Code = ComputeUnitCode;

  DeclareUnit<AddConfiguredBuffs<Tid, false>>("CUBuffAddByTid", Code::BUFF_ADD_BY_TID, PropertyCode::BUFF_ADD_BY_TID_ID,
                                              ErrorCode::BUFF_ADD_BY_TID_BUFF_NOT_EXIST,
                                              ErrorCode::BUFF_ADD_BY_TID_BUFF_EXIST);
  DeclareUnit<AddConfiguredBuffs<std::vector<Tid>, false>>(
      "CUBuffAddByTides", Code::BUFF_ADD_BY_TIDES, PropertyCode::BUFF_ADD_BY_TIDES_IDS,
      ErrorCode::BUFF_ADD_BY_TIDES_BUFF_NOT_EXIST, ErrorCode::BUFF_ADD_BY_TIDES_BUFF_EXIST);
  DeclareUnit<AddConfiguredBuffs<Tid, true>>("CUBuffAddByTidForRemoveLastLevel",
                                             Code::BUFF_ADD_BY_TID_FOR_REMOVE_LAST_LEVEL,
                                             PropertyCode::BUFF_ADD_BY_TID_FOR_REMOVE_LAST_LEVEL_ID,
                                             ErrorCode::BUFF_ADD_BY_TID_FOR_REMOVE_LAST_LEVEL_BUFF_NOT_EXIST,
                                             ErrorCode::BUFF_ADD_BY_TID_FOR_REMOVE_LAST_LEVEL_BUFF_EXIST)
      .Uses({DynamicPropertyCode::LEVEL});
  DeclareUnit<AddConfiguredBuffs<std::vector<Tid>, true>>(
      "CUBuffAddByTidesForRemoveLastLevel", Code::BUFF_ADD_BY_TIDES_FOR_REMOVE_LAST_LEVEL,
      PropertyCode::BUFF_ADD_BY_TIDES_FOR_REMOVE_LAST_LEVEL_IDS,
      ErrorCode::BUFF_ADD_BY_TIDES_FOR_REMOVE_LAST_LEVEL_BUFF_NOT_EXIST,
      ErrorCode::BUFF_ADD_BY_TIDES_FOR_REMOVE_LAST_LEVEL_BUFF_EXIST)
      .Uses({DynamicPropertyCode::LEVEL});
  DeclareUnit<CUBuffRemove>("CUBuffRemoveByTid", Code::BUFF_REMOVE_BY_TID,
                            CUBuff::ByTid(Operand::Static(PropertyCode::BUFF_REMOVE_BY_TID_ID)));
  DeclareUnit<CUBuffRemove>("CUBuffRemoveByTides", Code::BUFF_REMOVE_BY_TIDES,
                            CUBuff::ByTides(Operand::Static(PropertyCode::BUFF_REMOVE_BY_TIDES_IDS)));
  DeclareUnit<CUBuffRemove>("CUBuffRemoveByGroup", Code::BUFF_REMOVE_BY_GROUP,
                            CUBuff::ByGroup(Operand::Static(PropertyCode::BUFF_REMOVE_BY_GROUP_ID)));
  DeclareUnit<CUBuffRemove>("CUBuffRemoveByType", Code::BUFF_REMOVE_BY_TYPE,
                            CUBuff::ByType(Operand::Static(PropertyCode::BUFF_REMOVE_BY_TYPE_ID)));
  DeclareUnit<CUBuffRemove>("CUBuffRemoveByCondition", Code::BUFF_REMOVE_BY_CONDITION,
                            CUBuff::ByCondition(Operand::Static(PropertyCode::BUFF_REMOVE_BY_CONDITION_ID)));
  DeclareUnit<CUBuffExtract>("CUBuffExtractByTid", Code::BUFF_EXTRACT_BY_TID,
                             CUBuff::ByTid(Operand::Static(PropertyCode::BUFF_EXTRACT_BY_TID_ID)),
                             Operand::Static(PropertyCode::BUFF_EXTRACT_BY_TID_LEVEL));
  DeclareUnit<CUBuffExtract>("CUBuffExtractByTides", Code::BUFF_EXTRACT_BY_TIDES,
                             CUBuff::ByTides(Operand::Static(PropertyCode::BUFF_EXTRACT_BY_TIDES_IDS)),
                             Operand::Static(PropertyCode::BUFF_EXTRACT_BY_TIDES_LEVEL));
  DeclareUnit<CUBuffExtract>("CUBuffExtractByGroup", Code::BUFF_EXTRACT_BY_GROUP,
                             CUBuff::ByGroup(Operand::Static(PropertyCode::BUFF_EXTRACT_BY_GROUP_ID)),
                             Operand::Static(PropertyCode::BUFF_EXTRACT_BY_GROUP_LEVEL));
  DeclareUnit<CUBuffExtract>("CUBuffExtractByType", Code::BUFF_EXTRACT_BY_TYPE,
                             CUBuff::ByType(Operand::Static(PropertyCode::BUFF_EXTRACT_BY_TYPE_ID)),
                             Operand::Static(PropertyCode::BUFF_EXTRACT_BY_TYPE_LEVEL));
  DeclareUnit<CUBuffExtract>("CUBuffExtractByCondition", Code::BUFF_EXTRACT_BY_CONDITION,
                             CUBuff::ByCondition(Operand::Static(PropertyCode::BUFF_EXTRACT_BY_CONDITION_ID)),
                             Operand::Static(PropertyCode::BUFF_EXTRACT_BY_CONDITION_LEVEL));
  DeclareUnit<CUBuffAbandon>("CUBuffAbandonByTid", Code::BUFF_ABANDON_BY_TID,
                             CUBuff::ByTid(Operand::Static(PropertyCode::BUFF_ABANDON_BY_TID_ID)));
  DeclareUnit<CUBuffAbandon>("CUBuffAbandonByTides", Code::BUFF_ABANDON_BY_TIDES,
                             CUBuff::ByTides(Operand::Static(PropertyCode::BUFF_ABANDON_BY_TIDES_IDS)));
  DeclareUnit<CUBuffAbandon>("CUBuffAbandonByGroup", Code::BUFF_ABANDON_BY_GROUP,
                             CUBuff::ByGroup(Operand::Static(PropertyCode::BUFF_ABANDON_BY_GROUP_ID)));
  DeclareUnit<CUBuffAbandon>("CUBuffAbandonByType", Code::BUFF_ABANDON_BY_TYPE,
                             CUBuff::ByType(Operand::Static(PropertyCode::BUFF_ABANDON_BY_TYPE_ID)));
  DeclareUnit<CUBuffAbandon>("CUBuffAbandonByCondition", Code::BUFF_ABANDON_BY_CONDITION,
                             CUBuff::ByCondition(Operand::Static(PropertyCode::BUFF_ABANDON_BY_CONDITION_ID)));
  DeclareUnit<CUBuffAbandon>("CUBuffAbandonAll", Code::BUFF_ABANDON_ALL, CUBuff::All());
}

}  // namespace
}  // namespace tarnwick

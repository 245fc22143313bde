/*
 * Implements the three records of the logic data: buffs, the state of a running flow, and
 * entities. Buffs do their time arithmetic with saturating sums, so that an endless life does not
 * overflow. A flow record notes only buff tids by entity, and leaves finding the buffs to a
 * function that is set from outside. Entities get their plain key numbers at creation.
 */
#include "orvanta/data_structure/id_list.h"
#include "tarnwick/data_structure/entity.h"

// The headers declare these instantiations extern, so their code has to be generated here, once.
template class orvanta::RecordOf<tarnwick::Buff, tarnwick::BuffData>;
template class orvanta::RecordOf<tarnwick::FlowRunning, tarnwick::FlowRunningData>;
template class orvanta::RecordOf<tarnwick::Entity, tarnwick::EntityData>;
template class orvanta::List<tarnwick::Buff>;
template class orvanta::Dictionary<int64_t, tarnwick::FlowRunning>;
template class orvanta::Dictionary<int64_t, tarnwick::Entity>;

namespace tarnwick {

DESCRIBE(Buff, "Tarnwick.DataStructure");
DESCRIBE(FlowRunning, "Tarnwick.DataStructure");
DESCRIBE(Entity, "Tarnwick.DataStructure");

namespace {

constinit std::atomic<FlowRunning::BuffFinder> s_BuffFinder = nullptr;

}  // namespace

ON_LOAD(LogicCollections) {
  TypeOf<List<Buff>>();
  TypeOf<List<List<Buff>>>();
  TypeOf<List<Entity>>();
  TypeOf<Dictionary<int64_t, FlowRunning>>();
  TypeOf<EntityMap>();
}

// Buff.

Ref<Buff> Buff::New(int64_t tid, int64_t startTime, int64_t life) {
  Ref<Buff> buff = New();
  buff->Tid()->SetValue(tid);
  buff->StartTime()->SetValue(startTime);
  buff->Life()->SetValue(life);
  return buff;
}

int64_t Buff::EndTime() const { return SaturatingAdd(StartTime()->Value(), Life()->Value()); }

Ref<Buff> Buff::CopyForm(Ptr<const Buff> buff) {
  SetValue(buff->Value());
  return this;
}

void Buff::Reset(int64_t startTime) {
  const int64_t life = Life()->Value();
  // The life must be worked out before StartTime is overwritten. A buff with start 1000 and life
  // 500, reset at 1200, keeps 300 and still ends at 1500. Reset at 2000, min caps the elapsed time
  // at 500, so the life becomes 0 and not negative.
  Life()->SetValue(SaturatingAdd(life, -std::min(startTime - StartTime()->Value(), life)));
  StartTime()->SetValue(startTime);
}

bool Buff::CheckLife(int64_t startTime, bool critical) const {
  // With an end of 1500, the time 1500 passes only if critical; 1499 passes either way.
  return critical ? startTime <= EndTime() : startTime < EndTime();
}

int64_t Buff::CalcEffectTime(int64_t startTime, int64_t duration) const {
  return Overlap(StartTime()->Value(), Life()->Value(), startTime, duration);
}

int64_t Buff::Overlap(int64_t startA, int64_t lengthA, int64_t startB, int64_t lengthB) {
  const int64_t start = std::max(startA, startB);
  const int64_t end = std::min(SaturatingAdd(startA, lengthA), SaturatingAdd(startB, lengthB));
  // Spans 1000 + 500 and 1200 + 1000 share 1200 to 1500, which is 300. Spans that only touch or
  // lie apart give 0.
  return end > start ? SaturatingAdd(end, -start) : 0;
}

// FlowRunning.

void FlowRunning::AddBuff(Uid entityUid, Tid buffTid) {
  Ref<List<Int64>> tids = BuffMap()->GetItem(entityUid);
  // The new list goes into the map first; the tid is then added to that same list.
  if (!tids) BuffMap()->SetItem(entityUid, tids = List<Int64>::New());
  AddIfAbsent(*tids, buffTid);
}

Buffs FlowRunning::GetBuffList(int64_t buffType) const {
  // Loaded once, so that the null check and the call see the same pointer.
  const BuffFinder finder = s_BuffFinder.load();
  return finder ? finder(*this, buffType) : Buffs{};
}

void FlowRunning::SetBuffFinder(BuffFinder finder) { s_BuffFinder = finder; }

void FlowRunning::ResetPass() {
  // StashResourceList is left out on purpose of the loop, whose passes it must survive.
  ResourceTidList()->Clear();
  ResourceTidCountMap()->Clear();
  ResourceList()->Clear();
  BuffMap()->Clear();
}

void FlowRunning::ResetFully() {
  // ComputeUnitIndex and StashResourceList keep their contents even here.
  for (Ptr<Int64> number : {StartTime(), Duration(), SkipDuration(), LoopDuration(), LoopTimes(), ResourceTime()}) {
    number->SetValue(0);
  }
  ResetPass();
}

// Entity.

Ref<Entity> Entity::New(int64_t uid, int64_t tid, int64_t index, int64_t parent) {
  Ref<Entity> entity = New();
  entity->Set(&EntityData::Uid, uid);
  entity->Set(&EntityData::Tid, tid);
  entity->Set(&EntityData::Index, index);
  entity->Set(&EntityData::Parent, parent);
  return entity;
}

int Entity::IndexOfBuff(int64_t buffTid) const {
  return BuffList()->GetItemIndexWhere([&](const Ref<Buff>& buff) { return buff->Tid()->Value() == buffTid; });
}

void Entity::OnKeyMismatch(const EntityData& own, const EntityData& source) {
  // This only logs; nothing here stops the copy.
  Log::Error("两个Entity的Uid[{0}, {1}]、Tid[{2}, {3}]、Index[{4}, {5}]、Parent[{6}, {7}]不同却进行复制操作", own.Uid,
             source.Uid, own.Tid, source.Tid, own.Index, source.Index, own.Parent, source.Parent);
}

void Entity::Prepare() {
  RecordOf::Prepare();
  // A record that is prepared again must not keep the place it had in the map before.
  m_Arrival = 0;
}

}  // namespace tarnwick

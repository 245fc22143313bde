/*
 * Works out what buffs do to amounts, velocities and waits, and folds running time buffs into the
 * waits of flows. A buff's type, group, style, rounding and value come from the host's IBuff
 * catalogue. One BuffReckoning serves one calculation, since it carries the rounding from buff to
 * buff. A wait first loses its fixed reductions in CalcRealDuration and is then shortened by the
 * gains of CalcAdditionTime; work values take that corrected wait as their window and hand it to
 * WorkReckoning. Subclasses, picked by group, can adjust the time steps and the settlement.
 */
#include "tarnwick/runtime/tarnwick_buff_settlement.h"

#include "base/text/text.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/compute_unit_param.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace tarnwick {

DESCRIBE(TarnwickBuffSettlement, "Tarnwick");

namespace {

using BuffMath = TarnwickBuffSettlement;
using BuffDecimal = IBuff::BuffDecimal;

constexpr double kMillisecondsPerHour = 3'600'000;

// False without a catalogue, so the filters by type then find no buffs.
bool HasBuffType(Tid buffTid, int64_t buffType) {
  IBuff* catalogue = GetExternalAction<IBuff>();
  return catalogue && catalogue->GetBuffType(buffTid) == buffType;
}

/// The settlement of the buff's group, or none.
Ptr<TarnwickBuffSettlement> GetSettlement(Ptr<const Buff> buff) {
  // Made on the first call and shared by all threads from then on; a subclass registered later is
  // not found. Never destroyed, so a pointer handed out stays valid even while the program exits.
  [[clang::no_destroy]] static const auto all = [] {
    std::vector<Ref<TarnwickBuffSettlement>> settlements;
    for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<TarnwickBuffSettlement>())) {
      if (!type->IsAbstract()) settlements.push_back(Cast<TarnwickBuffSettlement>(type->Create()));
    }
    return settlements;
  }();
  IBuff* catalogue = GetExternalAction<IBuff>();
  if (!catalogue) return nullptr;
  const int64_t group = catalogue->GetBuffGroup(buff->Tid()->Value());
  const auto found = std::ranges::find(all, group, [](const auto& settlement) { return settlement->Group(); });
  return found == all.end() ? nullptr : found->Get();
}

// The default changes nothing. With 50,000 per million and no fixed part, On(200) is 200 * 1.05 =
// 210.
struct BuffEffect {
  /// `value` with the effect on it.
  double On(double value) const { return fixed + value * (static_cast<double>(perMillion) / BuffMath::MILLION + 1); }

  int64_t perMillion = 0;
  double fixed = 0;
};

/// One calculation. Each buff's value is rounded in its own way, and the result in that of the last one used.
class BuffReckoning {
 public:
  /// `together` are the buffs to name if they disagree on the rounding.
  BuffEffect Use(Tid buffTid, const Buffs& together) {
    return Use(buffTid, [&] {
      std::vector<Tid> tids;
      for (const Ref<Buff>& buff : together) tids.push_back(buff->Tid()->Value());
      return tids;
    });
  }
  /// The same, with the tids of those buffs, asked for only if they disagree.
  BuffEffect Use(Tid buffTid, const std::function<std::vector<Tid>()>& together) {
    if (!m_Catalogue) return {};
    // Has to come first: it makes this buff's rounding the current one, which HandleStyle then
    // applies to the buff's value.
    CheckDecimal(buffTid, together);
    return HandleStyle(buffTid);
  }

  // Rounds the magnitude and then puts the sign back, so Ceil moves away from zero: 2.1 becomes 3
  // and -2.1 becomes -3. Until a buff has been used no rounding is set, and the magnitude goes to
  // ToInt64 as it is.
  int64_t HandleDecimal(double value) const {
    double magnitude = std::abs(value);
    if (m_Decimal == BuffDecimal::Ceil) magnitude = std::ceil(magnitude);
    if (m_Decimal == BuffDecimal::Round) magnitude = RoundHalfEven(magnitude);
    return value >= 0 ? ToInt64(magnitude) : -ToInt64(magnitude);
  }

  template <class T>
  T ResultAs(double value) const {
    // Integer results are rounded; a double keeps its fraction.
    if constexpr (std::is_integral_v<T>) return HandleDecimal(value);
    return value;
  }

 private:
  void CheckDecimal(Tid buffTid, const std::function<std::vector<Tid>()>& together) {
    const BuffDecimal decimal = m_Catalogue->GetBuffDecimal(buffTid);
    // The exchange stores the new rounding even if it differs, and value_or lets the first buff
    // agree with itself. A disagreement is only logged: the calculation goes on with the newer
    // rounding.
    if (std::exchange(m_Decimal, decimal).value_or(decimal) == decimal) return;
    const int64_t type = m_Catalogue->GetBuffType(buffTid);
    std::vector<Tid> tids = together();
    // The list can hold buffs of other types, as when CalcBuffEffectValue passes all buffs of an
    // entity; those are not part of the disagreement.
    std::erase_if(tids, [&](Tid tid) { return !HasBuffType(tid, type); });
    Log::Error("同时生效的Buff[{0}][{1}]的小数处理方式不一样！", type, Join(tids, ", "));
  }

  // Brings the relative styles to parts per million, so that effects can be added up: 250 per ten
  // thousand is 250 * 100 = 25,000, and 5 per hundred is 5 * 10,000 = 50,000. The value is rounded
  // before it is scaled; FixedFloat alone uses it unrounded.
  BuffEffect HandleStyle(Tid buffTid) const {
    const double value = m_Catalogue->GetBuffValue(buffTid);
    const int64_t whole = HandleDecimal(value);
    switch (m_Catalogue->GetBuffStyle(buffTid)) {
      case IBuff::BuffStyle::PerMillion:
        return {.perMillion = whole};
      case IBuff::BuffStyle::PerTenThousand:
        return {.perMillion = SaturatingMultiply(whole, BuffMath::HUNDRED)};
      case IBuff::BuffStyle::PerHundred:
        return {.perMillion = SaturatingMultiply(whole, BuffMath::TEN_THOUSAND)};
      case IBuff::BuffStyle::FixedInt:
        return {.fixed = static_cast<double>(whole)};
      case IBuff::BuffStyle::FixedFloat:
        return {.fixed = value};
    }
    throw Error(Format("Buff [{0}] has an unknown style", buffTid));
  }

  IBuff* const m_Catalogue = GetExternalAction<IBuff>();
  std::optional<BuffDecimal> m_Decimal;
};

/// The time that the relative buffs gain over a window.
int64_t CalcAdditionTime(Ptr<Entity> entity, const Buffs& buffs, int64_t startTime, int64_t duration,
                         BuffReckoning& reckoning) {
  double total = 0;
  for (const Ref<Buff>& buff : buffs) {
    if (!buff->CheckLife(startTime, false)) continue;
    const BuffEffect effect = reckoning.Use(buff->Tid()->Value(), buffs);
    // If CalcEffectTime gives 60,000 ms, a buff of 500,000 per million gains 30,000 ms. A fixed
    // buff has perMillion 0 and gains nothing, unless the settlement of its group says otherwise.
    const double gain =
        static_cast<double>(buff->CalcEffectTime(startTime, duration)) * effect.perMillion / BuffMath::MILLION;
    const Ptr<TarnwickBuffSettlement> settlement = GetSettlement(buff);
    total += settlement ? settlement->TimeAdditionCorrected(entity, buff, gain) : gain;
  }
  // Summed as doubles and rounded once, so the fractions of single buffs are not lost on the way.
  return reckoning.HandleDecimal(total);
}

/// Of a wait that has begun, under the time buffs among these.
int64_t CorrectedWait(Ptr<Entity> entity, const BuffsByEntity& buffMap, int64_t startTime, int64_t duration) {
  return BuffMath::CalcBuffEffectTime(entity, BuffMath::CalcBuffList(buffMap, BuffTypeCode::TIME_PASS), startTime,
                                      duration);
}

/// Whether the flow has buffs, and is in a wait that is not over.
bool WaitsUnderBuffs(const FlowRunning& record, int64_t now) {
  const int64_t start = record.StartTime()->Value(), duration = record.Duration()->Value();
  // The end itself no longer counts as waiting: with start 1000 and duration 500, the flow waits
  // at 1499 but not at 1500. A start or duration below 1 means that there is no wait.
  return record.BuffMap()->Count() > 0 && start >= 1 && duration >= 1 && now < SaturatingAdd(start, duration);
}

/// Adds up the work of a window, a stretch at a time: first those under buffs, earliest first, and then the rest.
class WorkReckoning {
 public:
  // Copies start and life out of the buffs, because working the stretches cuts and moves them
  // while the buffs must stay as they are. The body reads m_Buffs, as `buffs` has been moved from.
  WorkReckoning(Buffs buffs, int64_t startTime, int64_t window, double velocity, double maxValue)
      : m_Buffs(std::move(buffs)), m_StartTime(startTime), m_Window(window), m_Velocity(velocity), m_Max(maxValue) {
    for (const Ref<Buff>& buff : m_Buffs) {
      m_Spans.push_back({buff->Tid()->Value(), buff->StartTime()->Value(), buff->Life()->Value()});
    }
  }

  /// `duration` is the window before time buffs; it is kept if there are no other buffs, and no cap is met.
  template <class T>
  BuffMath::Work<T> Total(int64_t duration) {
    while (!m_Spans.empty()) WorkEarliest();
    // The rest of the window runs at the plain velocity, unless the cap is met or the window used
    // up. m_Spans is empty by now either way, so m_Buffs has to tell whether there were buffs at
    // all.
    if (m_Buffs.empty() || (m_Work < m_Max && m_Consumed < m_Window)) {
      const int64_t rest = m_Window - m_Consumed;
      Add(m_Velocity, rest, rest);
    }
    return {m_Reckoning.ResultAs<T>(m_Work), m_Buffs.empty() && !m_Capped ? duration : m_Consumed};
  }

 private:
  /// What is left of a buff.
  struct Span {
    // Moves the start and keeps the end: start 0 and life 50, skipped by 20, become start 20 and
    // life 30.
    void Skip(int64_t time) {
      start = SaturatingAdd(start, time);
      life -= time;
    }

    Tid tid;
    int64_t start;
    int64_t life;
  };

  // Takes one step through the overlaps. Stretches 0 to 50 and 20 to 80 are worked as 0 to 20
  // alone, 20 to 50 together and 50 to 80 alone, one call for each.
  void WorkEarliest() {
    // Sorted anew on each call, since Skip has moved starts in between. Descending order puts the
    // stretch to work at the back, where it can be popped.
    std::ranges::stable_sort(m_Spans, std::greater(),
                             [](const Span& span) { return std::pair(span.start, span.life); });
    // `first` and `second` point into m_Spans, which WorkAlone and WorkTogether can shorten or
    // clear, so neither may be read after such a call.
    Span& first = m_Spans.back();
    const Span* second = m_Spans.size() > 1 ? &first - 1 : nullptr;
    if (!second || second->start >= SaturatingAdd(first.start, first.life)) {
      // Named among the others if its rounding disagrees, and gone once worked.
      WorkAlone(first, 0);
      // WorkAlone may have met the cap and cleared the list, and pop_back on an empty vector is
      // undefined.
      if (!m_Spans.empty()) m_Spans.pop_back();
    } else if (second->start > first.start) {
      // What remains of the first stretch now starts level with the second, so the next call works
      // them together.
      const Span head{first.tid, first.start, second->start - first.start};
      first.Skip(head.life);
      // A head that ends by the start of the window lies outside it and is merely cut away.
      if (second->start > m_StartTime) WorkAlone(head, std::max<int64_t>(head.start - m_StartTime, 0));
    } else {
      WorkTogether(first);
    }
  }

  /// `span` is a copy: Add may let go of every stretch.
  void WorkAlone(const Span span, int64_t timeBefore) {
    const int64_t time = TimeInWindow(span);
    Add(m_Reckoning.Use(span.tid, Left()).On(m_Velocity), time, time + timeBefore);
  }

  /// All that start with the shortest one, for as long as that lasts. One that ends with it is gone before the next
  /// is looked at.
  void WorkTogether(const Span shortest) {
    // Each buff adds its own difference from the plain velocity, so they do not compound: +10% and
    // +20% on 100 give 100 + 10 + 20 = 130, not 132.
    double velocity = m_Velocity;
    // Stretches with the same start lie side by side at the back. Walking down the indexes, an
    // erase shifts only those already handled.
    for (size_t index = m_Spans.size(); index-- > 0 && m_Spans[index].start == shortest.start;) {
      velocity += m_Reckoning.Use(m_Spans[index].tid, Left()).On(m_Velocity) - m_Velocity;
      m_Spans[index].Skip(shortest.life);
      if (m_Spans[index].life < 1) m_Spans.erase(m_Spans.begin() + static_cast<ptrdiff_t>(index));
    }
    Add(velocity, TimeInWindow(shortest), TimeInWindow(shortest));
  }

  /// The tids of the stretches still to be worked, in their order.
  std::function<std::vector<Tid>()> Left() const {
    return [this] {
      std::vector<Tid> tids;
      for (const Span& span : m_Spans) tids.push_back(span.tid);
      return tids;
    };
  }

  int64_t TimeInWindow(const Span& span) const { return Buff::Overlap(span.start, span.life, m_StartTime, m_Window); }

  // Takes back the time spent beyond the cap. At 100 per hour for 7,200,000 ms with a cap of 150,
  // the work is 200; the 50 too many are 1,800,000 ms, which leaves 5,400,000 ms consumed and the
  // work at 150.
  void Add(double velocity, int64_t timeWorked, int64_t timeConsumed) {
    m_Work += velocity * static_cast<double>(timeWorked) / kMillisecondsPerHour;
    m_Consumed += timeConsumed;
    if (m_Work <= m_Max) return;
    // A velocity of 0 has no time to give back and would divide by zero.
    if (velocity != 0) m_Consumed -= ToInt64((m_Work - m_Max) * 3600 * 1000 / velocity);
    m_Work = m_Max;
    m_Capped = true;
    // Ends the loop in Total, as nothing more can be worked.
    m_Spans.clear();
  }

  const Buffs m_Buffs;
  const int64_t m_StartTime;
  const int64_t m_Window;
  const double m_Velocity;
  const double m_Max;
  BuffReckoning m_Reckoning;
  /// The earliest, and of those the shortest, is last.
  std::vector<Span> m_Spans;
  double m_Work = 0;
  int64_t m_Consumed = 0;
  bool m_Capped = false;
};

}  // namespace

// Collecting.

Buffs TarnwickBuffSettlement::CalcBuffList(const BuffsByEntity& buffMap, int64_t buffType) {
  // Keeps the order of the map, which matters where the last buff used decides the rounding.
  Buffs found;
  for (const auto& [uid, buffs] : buffMap) {
    for (const Ref<Buff>& buff : buffs) {
      if (HasBuffType(buff->Tid()->Value(), buffType)) found.push_back(buff);
    }
  }
  return found;
}

BuffsByEntity TarnwickBuffSettlement::BuffsOf(Ptr<const FlowRunning> record) {
  BuffsByEntity buffMap;
  for (const auto& [uid, tids] : record->BuffMap()) {
    const Ref<Entity> entity = TarnwickManager::Instance()->GetEntity(uid);
    if (!entity) continue;
    for (const Ref<Int64>& tid : tids) {
      // The key is created only when a buff is found, so an entity whose buffs are all gone does
      // not appear in the result.
      if (Ref<Buff> buff = entity->FindBuff(tid->Value())) buffMap[uid].push_back(std::move(buff));
    }
  }
  return buffMap;
}

// Values.

template <class T>
T TarnwickBuffSettlement::CalcBuffEffectValue(const ComputeUnitParam& param, int64_t buffType, T value) {
  // Without a record, start and duration are passed as 0, and `now` is then not limited to the end
  // of a wait.
  const Ref<FlowRunning>& record = param.flowRunning;
  return CalcBuffEffectValue(param.nowMillisecond, param.entity, param.buffMap,
                             record ? record->StartTime()->Value() : 0, record ? record->Duration()->Value() : 0,
                             buffType, value);
}

template <class T>
T TarnwickBuffSettlement::CalcBuffEffectValue(int64_t now, Ptr<Entity> entity, const BuffsByEntity& buffMap,
                                              int64_t startTime, int64_t duration, int64_t buffType, T value) {
  if (buffMap.Empty()) return value;
  if (startTime > 0 && duration > 0) {
    // With start 1000, a corrected wait of 500 and `now` at 5000, the buffs are judged at 1500, so
    // one that ran out at 3000 still counts.
    now = std::min(now, SaturatingAdd(startTime, CorrectedWait(entity, buffMap, startTime, duration)));
  }
  BuffReckoning reckoning;
  const auto base = static_cast<double>(value);
  double result = base;
  for (const auto& [uid, buffs] : buffMap) {
    for (const Ref<Buff>& buff : buffs) {
      if (!HasBuffType(buff->Tid()->Value(), buffType) || !buff->CheckLife(now, true)) continue;
      const BuffEffect effect = reckoning.Use(buff->Tid()->Value(), buffs);
      // Taken from `base` and not from `result`, so the order of the buffs does not change the
      // sum: 10% and 20% on 100 give 130.
      result += effect.fixed + static_cast<double>(effect.perMillion) * base / MILLION;
    }
  }
  return reckoning.ResultAs<T>(result);
}

template <class T>
T TarnwickBuffSettlement::CalcBuffEffectWorkValue(ComputeUnitParam& param, int64_t buffType, T velocity,
                                                  std::type_identity_t<T> maxValue) {
  const Ref<FlowRunning>& record = param.flowRunning;
  if (!record) return 0;
  const Work<T> work = CalcBuffEffectWorkValue(param.entity, param.buffMap, record->StartTime()->Value(),
                                               record->Duration()->Value(), buffType, velocity, maxValue);
  // Overwrites the record's duration, so a second call would start from the corrected time instead
  // of the original one.
  record->Duration()->SetValue(work.duration);
  return work.value;
}

template <class T>
TarnwickBuffSettlement::Work<T> TarnwickBuffSettlement::CalcBuffEffectWorkValue(Ptr<Entity> entity,
                                                                                const BuffsByEntity& buffMap,
                                                                                int64_t startTime, int64_t duration,
                                                                                int64_t buffType, T velocity,
                                                                                std::type_identity_t<T> maxValue) {
  // Time buffs shorten the window first; the buffs of `buffType` then change the velocity inside
  // it. Without a started wait the duration is used as given.
  const int64_t window = startTime > 0 && duration > 0 ? CorrectedWait(entity, buffMap, startTime, duration) : duration;
  Buffs buffs = CalcBuffList(buffMap, buffType);
  std::erase_if(buffs, [&](const Ref<Buff>& buff) { return !buff->CheckLife(startTime, true); });
  Work<T> work = WorkReckoning(std::move(buffs), startTime, window, velocity, maxValue).Total<T>(duration);
  work.value = std::min(work.value, maxValue);
  return work;
}

#define TARNWICK_BUFF_CALCULATIONS(T)                                                                                  \
  template T BuffMath::CalcBuffEffectValue(const ComputeUnitParam&, int64_t, T);                                       \
  template T BuffMath::CalcBuffEffectValue(int64_t, Ptr<Entity>, const BuffsByEntity&, int64_t, int64_t, int64_t, T);  \
  template T BuffMath::CalcBuffEffectWorkValue<T>(ComputeUnitParam&, int64_t, T, T);                                   \
  template BuffMath::Work<T> BuffMath::CalcBuffEffectWorkValue<T>(Ptr<Entity>, const BuffsByEntity&, int64_t, int64_t, \
                                                                  int64_t, T, T)
// The templates are defined in this file, so callers elsewhere link to these instantiations;
// another T needs its own line here.
TARNWICK_BUFF_CALCULATIONS(int64_t);
TARNWICK_BUFF_CALCULATIONS(double);
#undef TARNWICK_BUFF_CALCULATIONS

// Times.

int64_t TarnwickBuffSettlement::CalcBuffEffectTime(const ComputeUnitParam& param, int64_t buffType, int64_t startTime,
                                                   int64_t duration) {
  if (param.buffMap.Empty()) return duration;
  return CalcBuffEffectTime(param.entity, CalcBuffList(param.buffMap, buffType), startTime, duration);
}

int64_t TarnwickBuffSettlement::CalcBuffEffectTime(Ptr<Entity> entity, const Buffs& buffList, int64_t startTime,
                                                   int64_t duration) {
  const int64_t real = CalcRealDuration(entity, buffList, startTime, duration);
  // Fixed reductions can use up the whole wait and more, and such a wait is over at once.
  if (real <= 0) return 0;
  BuffReckoning reckoning;
  const auto gain = static_cast<double>(CalcAdditionTime(entity, buffList, startTime, real, reckoning));
  if (gain == 0) return real;
  const auto time = static_cast<double>(real);
  // Equals time * time / (time + gain): a wait of 60,000 ms that would gain 30,000 ms takes 60,000
  // * 60,000 / 90,000 = 40,000 ms.
  return std::max<int64_t>(reckoning.HandleDecimal(time - gain / (time + gain) * time), 0);
}

// The opposite view of CalcBuffEffectTime: 60,000 ms passed with a gain of 30,000 ms count as
// 90,000 ms of progress.
int64_t TarnwickBuffSettlement::CalcRealPassTime(Ptr<Entity> entity, const Buffs& buffList, int64_t startTime,
                                                 int64_t passTime) {
  BuffReckoning reckoning;
  return SaturatingAdd(passTime, CalcAdditionTime(entity, buffList, startTime, passTime, reckoning));
}

int64_t TarnwickBuffSettlement::CalcRealDuration(Ptr<Entity> entity, const Buffs& buffList, int64_t startTime,
                                                 int64_t duration) {
  if (buffList.empty()) return duration;
  BuffReckoning reckoning;
  const auto whole = static_cast<double>(duration);
  double left = whole;
  for (const Ref<Buff>& buff : buffList) {
    if (!buff->CheckLife(startTime, false)) continue;
    const double fixed = reckoning.Use(buff->Tid()->Value(), buffList).fixed;
    const Ptr<TarnwickBuffSettlement> settlement = GetSettlement(buff);
    // The settlement is given the whole duration, not what is left, so the buffs before it do not
    // affect its reduction. The result can fall below zero, which CalcBuffEffectTime turns into 0.
    left -= settlement ? settlement->TimeDurationCorrected(entity, buff, whole, fixed) : fixed;
  }
  return reckoning.HandleDecimal(left);
}

// Settling.

void TarnwickBuffSettlement::LifeCorrected(ComputeUnitParam& param, Buffs& buffList) {
  for (Ref<Buff>& buff : buffList) {
    // A second reference to the same buff: changes made in place stay, while a replacement that is
    // null or has a life below 1 is dropped and the entry kept.
    Ref<Buff> corrected = buff;
    if (const Ptr<TarnwickBuffSettlement> settlement = GetSettlement(buff)) settlement->LifeCorrected(param, corrected);
    if (corrected && corrected->Life()->Value() >= 1) buff = corrected;
  }
}

void TarnwickBuffSettlement::Settlement(ComputeUnitParam& param) {
  if (!param.entity) return;
  for (const auto& [flowTid, record] : param.entity->FlowRunningMap()) {
    if (!WaitsUnderBuffs(*record, param.nowMillisecond)) continue;

    std::unordered_set<Tid> seen;
    std::vector<Ref<Entity>> sources;
    Buffs copies;
    for (const auto& [uid, buffs] : BuffsOf(record)) {
      for (const Ref<Buff>& buff : buffs) {
        const Tid tid = buff->Tid()->Value();
        // A tid counts once for each flow, even if several entities supply it; the first one met
        // is used.
        if (!HasBuffType(tid, BuffTypeCode::TIME_PASS) || !seen.insert(tid).second) continue;
        // Kept in step with `copies`, so an index means the same buff in both. BuffsOf lists only
        // uids whose entity it found, which the unchecked use of `sources` below relies on.
        sources.push_back(TarnwickManager::Instance()->GetEntity(uid));
        // Corrections and settlements work on a copy, so the entity's buff does not change before
        // the write-back below.
        copies.push_back(Buff::New()->CopyForm(buff));
      }
    }
    LifeCorrected(param, copies);
    const Ref<Int64>& duration = record->Duration();
    // Has to come before the loop below, whose settlements may change the start and life that this
    // reads; by default they reset the copy to `now`.
    duration->SetValue(CalcBuffEffectTime(param.entity, copies, record->StartTime()->Value(), duration->Value()));

    // Last to first, so if corrections gave two copies of one entity the same tid, the one nearer
    // the front is written last and stays.
    for (size_t index = copies.size(); index-- > 0;) {
      const Ptr<TarnwickBuffSettlement> settlement = GetSettlement(copies[index]);
      // A buff whose group has no settlement still shortens the wait, but is neither reset nor
      // written back.
      if (!settlement) continue;
      settlement->Settlement(param, copies[index], param.nowMillisecond);
      // A correction may have put another buff in the copy's place: the entity's buff of that tid takes it.
      if (const Ref<Buff> held = sources[index]->FindBuff(copies[index]->Tid()->Value())) held->CopyForm(copies[index]);
    }
  }
}

void TarnwickBuffSettlement::RemoveAllExpireBuff(ComputeUnitParam& param) {
  const Ref<Entity>& entity = param.entity;
  if (!entity || entity->BuffList()->Count() == 0) return;
  // Held by tid, so an expired buff stays as long as a waiting flow names its tid.
  std::unordered_set<Tid> needed;
  for (const auto& [flowTid, record] : entity->FlowRunningMap()) {
    // Null if the flow uses none of this entity's own buffs; buffs from other entities are not
    // looked at here.
    const Ref<List<Int64>> tids = record->BuffMap()->GetItem(entity->Uid());
    if (!tids || !WaitsUnderBuffs(*record, param.nowMillisecond)) continue;
    for (const Ref<Int64>& tid : tids) needed.insert(tid->Value());
  }
  // Runs backwards, because removing an item moves up those after it.
  for (int index = entity->BuffList()->Count() - 1; index >= 0; --index) {
    const Ref<Buff> buff = entity->BuffList()->GetItem(index);
    if (!needed.contains(buff->Tid()->Value()) && !buff->CheckLife(param.nowMillisecond, false)) {
      entity->BuffList()->DelItem(index);
    }
  }
}

}  // namespace tarnwick

#pragma once

#include "orvanta/data_structure/observables.h"
#include "tarnwick/common.h"

namespace tarnwick {

struct BuffData {
  Ref<Int64> Tid, StartTime, Life;
  RECORD_FIELDS(Tid, StartTime, Life)
};

/// A timed modifier on an entity. What its kind does is the host's to say: see IBuff. Times are milliseconds on the
/// server's clock.
class Buff final : public RecordOf<Buff, BuffData> {
  REFLECTED(Buff);

 public:
  using RecordOf::New;
  static Ref<Buff> New(int64_t tid, int64_t startTime, int64_t life);

  const Ref<Int64>& Tid() const { return Members().Tid; }
  const Ref<Int64>& StartTime() const { return Members().StartTime; }
  /// How long it lasts. This hides the count of uses, Object::Life.
  const Ref<Int64>& Life() const { return Members().Life; }
  /// Saturates, so that an unlimited buff never ends.
  int64_t EndTime() const;

  /// Takes the other buff's three numbers.
  Ref<Buff> CopyForm(Ptr<const Buff> buff);
  /// Restarts it with what is left of its life at `startTime`.
  void Reset(int64_t startTime);
  /// Whether it has not ended by that time. The very moment of its end counts only if `critical`.
  bool CheckLife(int64_t startTime, bool critical) const;
  /// For how much of the window it is in force.
  int64_t CalcEffectTime(int64_t startTime, int64_t duration) const;

  /// The time that two spans have in common.
  static int64_t Overlap(int64_t startA, int64_t lengthA, int64_t startB, int64_t lengthB);
};

using Buffs = std::vector<Ref<Buff>>;
/// The buffs that apply to a run, by the entity that carries them.
using BuffsByEntity = OrderedMap<Uid, Buffs>;

/// The element of an item event.
inline Ref<Buff> GetBuff(const Reference& reference) { return reference.Get<Ref<Buff>>(); }

}  // namespace tarnwick

extern template class orvanta::RecordOf<tarnwick::Buff, tarnwick::BuffData>;
extern template class orvanta::List<tarnwick::Buff>;

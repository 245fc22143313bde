#pragma once

#include "tarnwick/data_structure/entity.h"

namespace tarnwick {

class ComputeUnitParam;

/// The arithmetic of buffs, and the base of what the game does differently for one group of them. Every described
/// subclass is found and created once. Times are milliseconds, velocities per hour. What takes no step context only
/// reads, and is for any thread.
class TarnwickBuffSettlement : public Reflected {
  REFLECTED(TarnwickBuffSettlement);

 public:
  static constexpr int64_t HUNDRED = 100;
  static constexpr int64_t TEN_THOUSAND = 10'000;
  static constexpr int64_t MILLION = 1'000'000;

  /// An amount of work, and how long it took.
  template <class T>
  struct Work {
    T value;
    int64_t duration;
  };

  virtual int64_t Group() const = 0;
  /// The fixed time that the buff takes off a duration.
  virtual double TimeDurationCorrected(Ptr<Entity> entity, Ptr<Buff> buff, double duration, double addition) {
    return addition;
  }
  /// The time that a flow gains by the buff.
  virtual double TimeAdditionCorrected(Ptr<Entity> entity, Ptr<Buff> buff, double additionValue) {
    return additionValue;
  }
  /// May change or replace a copy of a buff before it is used.
  virtual void LifeCorrected(ComputeUnitParam& param, Ref<Buff>& buff) {}
  virtual void Settlement(ComputeUnitParam& param, Ref<Buff>& buff, int64_t now) { buff->Reset(now); }

  static void LifeCorrected(ComputeUnitParam& param, Buffs& buffList);
  /// After the entity's buffs have changed: works its time buffs so far into the durations of its waiting flows.
  static void Settlement(ComputeUnitParam& param);
  /// Except those that one of the entity's unfinished waits still counts on.
  static void RemoveAllExpireBuff(ComputeUnitParam& param);

  // A quantity under the buffs of a type. Relative buffs add up, and do not compound. A wait that is over by `now` is
  // judged at its end. T is int64_t or double, here and below.
  template <class T>
  static T CalcBuffEffectValue(const ComputeUnitParam& param, int64_t buffType, T value);
  template <class T>
  static T CalcBuffEffectValue(int64_t now, Ptr<Entity> entity, const BuffsByEntity& buffMap, int64_t startTime,
                               int64_t duration, int64_t buffType, T value);

  /// The work done during the run's wait, whose Duration becomes the time that it took. 0 without a record.
  template <class T>
  static T CalcBuffEffectWorkValue(ComputeUnitParam& param, int64_t buffType, T velocity,
                                   std::type_identity_t<T> maxValue);
  /// The work done in a window, at a velocity that the buffs change while they last. It ends early at `maxValue`.
  template <class T>
  static Work<T> CalcBuffEffectWorkValue(Ptr<Entity> entity, const BuffsByEntity& buffMap, int64_t startTime,
                                         int64_t duration, int64_t buffType, T velocity,
                                         std::type_identity_t<T> maxValue);

  /// How long a wait really takes under time buffs.
  static int64_t CalcBuffEffectTime(const ComputeUnitParam& param, int64_t buffType, int64_t startTime,
                                    int64_t duration);
  static int64_t CalcBuffEffectTime(Ptr<Entity> entity, const Buffs& buffList, int64_t startTime, int64_t duration);
  /// The time passed, with what the buffs have gained in it.
  static int64_t CalcRealPassTime(Ptr<Entity> entity, const Buffs& buffList, int64_t startTime, int64_t passTime);
  /// The duration less the buffs' fixed reductions.
  static int64_t CalcRealDuration(Ptr<Entity> entity, const Buffs& buffList, int64_t startTime, int64_t duration);

  /// The buffs of one type.
  static Buffs CalcBuffList(const BuffsByEntity& buffMap, int64_t buffType);
  /// The buffs that a record names and that still exist; of an entity's buffs with one tid, the oldest.
  static BuffsByEntity BuffsOf(Ptr<const FlowRunning> record);
};

}  // namespace tarnwick

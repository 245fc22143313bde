#pragma once

#include "binding/base/data_provider_of.h"
#include "project/bound/general/pulse.h"
#include "project/common.h"

namespace project {

/// Pulses once for each change of a number, or each rise or fall.
class DDNumberChanged : public DataDecoratorOf<Boolean, Int64, Double> {
  REFLECTED(DDNumberChanged);

 public:
  enum class ChangeType : int32_t { All, Add, Sub };

 private:
  binding::Input<> dpNumber;
  ChangeType changeType = ChangeType::All;

  Ref<Object> Initialize() override {
    Watch(dpNumber);
    return Boolean::New(false);
  }

  void OnEachValueChange(const ValueChange& change) override {
    if (Counts(change.oldValue, change.value)) Pulse(Result());
  }

  bool Counts(const Reference& before, const Reference& after) const {
    if (changeType == ChangeType::All) return true;
    const int sign = Direction(before, after);
    return changeType == ChangeType::Add ? sign > 0 : sign < 0;
  }

  /// 1 for a rise, -1 for a fall, 0 otherwise; only between two numbers of one kind.
  static int Direction(const Reference& before, const Reference& after) {
    if (after.Is<int64_t>() && before.Is<int64_t>()) return Sign(after.int64Value(), before.int64Value());
    if (after.Is<double>() && before.Is<double>()) return Sign(after.doubleValue(), before.doubleValue());
    return 0;
  }
  template <class T>
  static int Sign(T after, T before) {
    return after > before ? 1 : after < before ? -1 : 0;
  }
};

}  // namespace project

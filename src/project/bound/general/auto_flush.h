#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"

namespace project {

/// The base of providers whose value moves with time alone, between changes of their inputs: it owns at most one
/// repeating timer, which the provider starts while its value can still move and stops once it is at rest. A leaf is
/// `ComputedProvider<T, DPAutoFlushBase>` and recomputes in OnTimer.
class DPAutoFlushBase : public DataProvider {
  REFLECTED(DPAutoFlushBase);

 public:
  enum class FlushType : int32_t { None = 0, Frame = 1, Second = 2 };

  /// The polling speed, fixed for the component's life.
  FlushType flushType = FlushType::Second;

  /// The id of the timer this provider started; 0 when it has none, and possibly stale once it has ended.
  uint32_t TimerId() const { return m_Timer; }

 protected:
  /// Starts polling, unless a timer of this provider runs or it never polls. The first call comes at the wheel's next
  /// tick. Throws for a speed that is no enumerator.
  void StartTimer();
  /// Stops polling, if it does.
  void StopTimer();
  /// Every interval while polling, on the main thread, with the wheel's time. Reads the corrected clock itself.
  virtual void OnTimer(uint32_t realtimeSinceStartupMs) = 0;
  /// In ms. Throws for a speed that is no enumerator, and for None.
  static uint32_t IntervalOf(FlushType flushType);

 private:
  uint32_t m_Timer = 0;
};

}  // namespace project

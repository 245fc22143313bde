#include "binding/base/data_provider_of.h"
#include "orvanta/timer/timer_manager.h"

namespace binding {

/// Turns true `time` milliseconds after a status has; with a time of 0 it is always true.
class DPWaitByStatus : public DataProviderOf<Boolean> {
  REFLECTED(DPWaitByStatus);

  Input<Boolean> dataProvider;
  uint32_t time = 0;
  /// Whether a status that is true from the start begins the wait.
  bool doByInitialize = true;
  /// Whether a status that falls cancels the wait.
  bool stopOnFalse = false;

  Ref<Object> Initialize() override {
    m_Timer = 0;
    if (time == 0) return Boolean::New(true);
    Watch(dataProvider);
    if (*dataProvider && doByInitialize) BeginWait();
    return Boolean::New(false);
  }

  void OnEachValueChange(const ValueChange& change) override {
    if (!change.isLast) return;
    if (change.value.boolValue()) {
      if (m_Timer == 0) BeginWait();
    } else {
      if (stopOnFalse) TimerManager::Remove(std::exchange(m_Timer, 0));
      Publish(false);
    }
  }

  void BeginWait() {
    Publish(false);
    m_Timer = StartTimer(time, 0, 1, &Self::OnTimer, "DPWaitByStatus.OnValueChange");
  }
  void OnTimer() {
    m_Timer = 0;
    Publish(true);
  }

  uint32_t m_Timer = 0;
};

DESCRIBE(DPWaitByStatus, "Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(time))
    .Field(FIELD(doByInitialize))
    .Field(FIELD(stopOnFalse));

}  // namespace binding

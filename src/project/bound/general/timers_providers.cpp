// Time on the screens: a flag that holds for a while, a pulse each period, the price of skipping a wait.
#include "orvanta/timer/timer_manager.h"
#include "project/bound/general/provider_space.h"
#include "rules/logic/general/time_accelerate.h"

namespace project {

/// True for the given milliseconds after the status turns true. Turning false does not end it early, and turning true
/// again while it runs does not restart it.
class DPInTimerByStatus : public DataProviderOf<Boolean> {
  REFLECTED(DPInTimerByStatus);

  Input<Boolean> dataProvider;
  Input<Int64> timeDataProvider;
  /// Whether a status that is already true when it initialises starts the timing.
  bool doByInitialize = false;
  uint32_t m_Timer = 0;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    if (!*dataProvider || !doByInitialize) return Boolean::New(false);
    Start("DPInTimerByStatus.Initialize");
    return Boolean::New(true);
  }
  void Dispose() override { TimerManager::Remove(std::exchange(m_Timer, 0)); }

  void OnEachValueChange(const ValueChange& change) override {
    if (!Same(change.obj, dataProvider.Value()) || !change.value.Is<bool>()) return;
    const bool after = change.value.boolValue();
    if (!after || (change.oldValue.Is<bool>() && change.oldValue.boolValue() == after)) return;
    if (m_Timer != 0 && TimerManager::IsRunning(m_Timer)) return;
    Publish(true);
    Start("DPInTimerByStatus.OnValueChange");
  }
  void Start(ProfilerTag tag) {
    const auto duration = static_cast<uint32_t>(*timeDataProvider);
    m_Timer = StartTimer(duration, 0, 1, &Self::OnTimer, tag);
  }
  void OnTimer() {
    m_Timer = 0;
    Publish(false);
  }
};
DESCRIBE(DPInTimerByStatus, kProviderSpace)
    .Menu("数据提供器/时间-计时中（通过状态变为[真]）")
    .Relied(FIELD(dataProvider), "状态数据提供器")
    .Relied(FIELD(timeDataProvider), "显示时间（毫秒）")
    .Field(FIELD(doByInitialize), "初始[真]也需要执行状态变化");

/// Pulses to true once a period, in milliseconds. A new period starts the cycle again from its initial value.
class DPTimerByDynamic : public RebuiltProvider<Boolean> {
  REFLECTED(DPTimerByDynamic);

  Input<Int64> dataProvider;
  bool stateByInitialize = true;
  uint32_t m_Timer = 0;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    Start("DPTimerByDynamic.Initialize");
    return Boolean::New(stateByInitialize);
  }
  void Dispose() override { TimerManager::Remove(std::exchange(m_Timer, 0)); }

  void Start(ProfilerTag tag) {
    TimerManager::Remove(m_Timer);
    m_Timer = StartTimer(static_cast<uint32_t>(*dataProvider), 0, 1, &Self::OnTimer, tag);
  }
  void OnTimer() {
    Start("DPTimerByDynamic.OnTimer");
    Publish(false);
    Publish(true);
  }
};
DESCRIBE(DPTimerByDynamic, kProviderSpace)
    .Menu("数据提供器/时间-定时器（动态指定时间）")
    .Relied(FIELD(dataProvider), "单次循环时间（毫秒)")
    .Field(FIELD(stateByInitialize), "初始值为真");

/// What skipping a wait of so many milliseconds costs in currency.
class DPTimeAccelerateCurrencyConsume : public ComputedProvider<Int64> {
  REFLECTED(DPTimeAccelerateCurrencyConsume);

  Input<Int64> dataProvider;

  int64_t Compute() override { return logic::CUTimeAccelerateCalculateTimeCurrency::CalcCurrency(*dataProvider); }
};
DESCRIBE(DPTimeAccelerateCurrencyConsume, kProviderSpace)
    .Menu("数据提供器/时间加速-计算货币消耗")
    .Relied(FIELD(dataProvider), "目标数据提供器");

}  // namespace project

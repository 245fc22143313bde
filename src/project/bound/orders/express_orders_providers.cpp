// The pelicans' express orders: the daily task chain, what an order takes and yields, its shipping, the pelican
// chosen, and the stamina that refills over time.
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/bound/orders/pelican_index.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/scene/scene_manager.h"
#include "project/ui/holders/scene_holders.h"
#include "rules/logic/orders/express_order_utility.h"
#include "rules/structure/records/orders.h"

namespace project {
namespace {

/// Ends a timer, if one runs, and forgets its id.
void EndTimer(uint32_t& timer) {
  if (timer != 0) TimerManager::Remove(timer);
  timer = 0;
}

/// Milliseconds until an order arrives; 0 once it has, or while it is not shipping.
int64_t RemainingOf(const DSExpressOrder& order) {
  return logic::IsShipped(order.Members()) ? logic::ArrivalOf(order.Members()) - Time::NowMillisecond() : 0;
}

/// The first resource of the package that a task takes; 0 for a package that yields none. None for no package.
std::optional<int64_t> FirstInputOf(Tid task) {
  const auto tasks = TaskManager::ExternalAction();
  const Tid package = tasks ? tasks->GetTaskInput(task) : 0;
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  if (package < 1 || !resources) return std::nullopt;
  const CountMap counts = resources->ParsePackageResourceCount(package);
  return counts.Empty() ? 0 : counts.First().first;
}

}  // namespace

/// How many daily tasks are over. They are finished in list order: only the first pending one is followed.
class DPExpressDailyIndex : public DataProviderOf<Int64> {
  REFLECTED(DPExpressDailyIndex);

  Input<List<Int64>> listProvider;
  std::deque<int64_t> m_TaskQueue;

  Ref<Object> Initialize() override {
    WatchItems(listProvider.Provider());
    m_TaskQueue.clear();
    int64_t over = 0;
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    for (const Ref<Int64>& task : listProvider->Value()) {
      if (tasks && tasks->IsOver(task->Value())) {
        ++over;
      } else {
        m_TaskQueue.push_back(task->Value());
      }
    }
    if (!m_TaskQueue.empty()) Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    return Int64::New(over);
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState state) {
    if (state != TaskState::Over || m_TaskQueue.empty() || m_TaskQueue.front() != task->Tid()) return;
    m_TaskQueue.pop_front();
    Publish(Result()->Value() + 1);
    if (m_TaskQueue.empty()) StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
  }
  void Dispose() override { m_TaskQueue.clear(); }
};

DESCRIBE(DPExpressDailyIndex, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/鹈鹕订单-当前每日任务序号")
    .Relied(FIELD(listProvider), "每日任务列表");

/// The progress of the current daily task: the current value less the day's start. Computed again when the index
/// moves.
class DPExpressDailyValue : public RebuiltProvider<Int64> {
  REFLECTED(DPExpressDailyValue);

  Input<List<Int64>> taskConditionListProvider;
  Input<Int64> startValueProvider;
  Input<Int64> currentValueProvider;
  Input<Int64> indexProvider;

  Ref<Object> Initialize() override {
    Watch(indexProvider);
    return Int64::New(*currentValueProvider - *startValueProvider);
  }
};

DESCRIBE(DPExpressDailyValue, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/鹈鹕订单-任务进度分子")
    .Relied(FIELD(taskConditionListProvider), "每日任务条件列表")
    .Relied(FIELD(startValueProvider), "当日起始值")
    .Relied(FIELD(currentValueProvider), "当前值")
    .Relied(FIELD(indexProvider), "当前任务序号");

/// The sodas handed in for an order: the first resource of each task's input, once the task has taken it.
class DPExpressOrderInputList : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPExpressOrderInputList);

  Input<DSExpressOrder> orderDataProvider;
  std::vector<int64_t> m_Tasks;

  static bool HasTaken(Tid task) {
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    return tasks && tasks->IsCompleteInputOrOver(task);
  }
  Ref<Object> Initialize() override {
    Watch(orderDataProvider);
    m_Tasks.clear();
    const Ref<List<Int64>> inputs = List<Int64>::New();
    for (const Ref<Int64>& task : orderDataProvider->Members().Tasks->Value()) {
      if (!HasTaken(task->Value())) {
        m_Tasks.push_back(task->Value());
      } else if (const std::optional<int64_t> input = FirstInputOf(task->Value())) {
        inputs->AddItem(Int64::New(*input));
      }
    }
    if (!m_Tasks.empty()) Listen(TaskHandleAutoComplete::TaskStateChangeEvent, &Self::OnTaskStateChange);
    return inputs;
  }
  void OnTaskStateChange(Ptr<Task> task, TaskState, TaskState) {
    const auto at = std::ranges::find(m_Tasks, task->Tid());
    if (at == m_Tasks.end() || !HasTaken(task->Tid())) return;
    m_Tasks.erase(at);
    if (m_Tasks.empty()) StopListening(TaskHandleAutoComplete::TaskStateChangeEvent);
    if (const std::optional<int64_t> input = FirstInputOf(task->Tid())) Result()->AddItem(Int64::New(*input));
  }
  void Dispose() override {
    RecycleElements(Result());
    m_Tasks.clear();
  }
};

DESCRIBE(DPExpressOrderInputList, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 鹈鹕订单-投入汽水列表[忽略堆叠]")
    .Relied(FIELD(orderDataProvider), "鹈鹕订单数据提供器");

/// What an order yields, one element a unit. Made again only when it initialises.
class DPExpressOrderOutputList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPExpressOrderOutputList);

  Input<DSExpressOrder> orderDataProvider;

  Ref<Object> Initialize() override {
    const Ref<List<Int64>> outputs = List<Int64>::New();
    for (const auto& [tid, count] : *orderDataProvider->Members().OutputTidCountMap) {
      for (int64_t i = 0; i < count->Value(); ++i) outputs->AddItem(Int64::New(tid));
    }
    return outputs;
  }
  void Dispose() override { RecycleElements(Result()); }
};

DESCRIBE(DPExpressOrderOutputList, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 鹈鹕订单-产出资源编号列表（业务用，无事件更新）")
    .Relied(FIELD(orderDataProvider), "鹈鹕订单数据提供器");

/// The milliseconds an order still ships, counted down every 500 ms until it arrives.
class DPExpressOrderRemainTime : public RebuiltProvider<Int64> {
  REFLECTED(DPExpressOrderRemainTime);

 public:
  static int64_t CalcTime(const DSExpressOrder& order) { return std::max<int64_t>(RemainingOf(order), 0); }

 private:
  Input<DSExpressOrder> orderDataProvider;
  uint32_t m_Timer = 0;

  Ref<Object> Initialize() override {
    Watch(orderDataProvider);
    const int64_t remaining = CalcTime(*orderDataProvider.Value());
    if (remaining > 0) m_Timer = StartTimer(0, 500, 0, &Self::OnTimer, "DPExpressOrderRemainTime");
    return Int64::New(remaining);
  }
  void OnTimer() {
    if (!Result()) return;
    const int64_t remaining = CalcTime(*orderDataProvider.Value());
    if (remaining < 1) EndTimer(m_Timer);
    Publish(remaining);
  }
  void Dispose() override { EndTimer(m_Timer); }
};

DESCRIBE(DPExpressOrderRemainTime, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 鹈鹕订单-订单配送剩余时间")
    .Relied(FIELD(orderDataProvider), "订单集合数据提供器");

/// Whether some order of the map has arrived. One timer waits for the earliest arrival, unless that is more than 30
/// days away.
class DPExpressOrderIsCompleted : public RebuiltProvider<Boolean> {
  REFLECTED(DPExpressOrderIsCompleted);

  using OrderMap = Dictionary<int64_t, DSExpressOrder>;
  static constexpr float kLongestWait = 2592000000.0f;

  Input<OrderMap> orderMapDataProvider;
  uint32_t m_timerId = 0;

  Ref<Object> Initialize() override {
    WatchItems(orderMapDataProvider.Provider());
    for (const auto& [slot, order] : *orderMapDataProvider) {
      if (order) RegisterChangeEvent(order->Members().DeliveryTime);
    }
    return Boolean::New(CalcTime());
  }
  /// Whether one has arrived; otherwise arms the timer for the earliest, in single precision as the timer wants it.
  bool CalcTime() {
    float earliest = std::numeric_limits<float>::max();
    for (const auto& [slot, order] : *orderMapDataProvider) {
      if (!order || ValueOf(order->Members().DeliveryTime) < 1) continue;
      const int64_t remaining = RemainingOf(*order);
      if (remaining < 1) {
        EndTimer(m_timerId);
        return true;
      }
      earliest = std::min(earliest, static_cast<float>(remaining));
    }
    EndTimer(m_timerId);
    if (!(earliest > kLongestWait)) {
      m_timerId =
          StartTimer(static_cast<uint32_t>(earliest), 0, 1, &Self::OnTimer, "DPExpressOrderIsCompleted.CalcTime");
    }
    return false;
  }
  void OnTimer() {
    m_timerId = 0;
    Publish(CalcTime());
  }
  void Dispose() override { EndTimer(m_timerId); }
};

DESCRIBE(DPExpressOrderIsCompleted, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 鹈鹕订单-是否有已完成订单")
    .Relied(FIELD(orderMapDataProvider), "订单集合数据提供器");

/// True, and pulsed through false each time an order starts shipping.
class DPExpressOrderStartState : public DataProviderOf<Boolean> {
  REFLECTED(DPExpressOrderStartState);

  Input<Dictionary<int64_t, DSExpressOrder>> orderMapDataProvider;

  Ref<Object> Initialize() override {
    WatchItems(orderMapDataProvider.Provider());
    for (const auto& [slot, order] : *orderMapDataProvider) {
      if (order) RegisterChangeEvent(order->Members().DeliveryTime);
    }
    return Boolean::New(true);
  }
  void OnEachValueChange(const ValueChange& change) override {
    if (!change.value.Is<int64_t>() || change.value.int64Value() <= 0) return;
    Publish(false);
    Publish(true);
  }
  void OnItemAdd() override { ReDoInitialize(); }
};

DESCRIBE(DPExpressOrderStartState, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 鹈鹕订单-订单配送开始状态")
    .Relied(FIELD(orderMapDataProvider), "订单集合数据提供器");

/// The uid of the pelican of a number in the current scene; 0 without one.
class DPExpressOrderInteractUid : public ComputedProvider<Int64> {
  REFLECTED(DPExpressOrderInteractUid);

  Input<Int64> indexDataProvider;
  std::vector<Weak<SpriteAlive>> m_Pelicans;

  static Ptr<SpriteAlive> PelicanOf(Ptr<SpriteBase> sprite) {
    const Ptr<SpriteAlive> alive = As<SpriteAlive>(sprite);
    return alive && alive->Owner()->FindComponent<PelicanHelper>() ? alive : nullptr;
  }
  void Subscribe() override {
    Listen(SceneManager::SceneChange, &Self::Refresh);
    Listen(SpriteBase::OnSpriteAdd, [this](Ptr<SpriteBase> sprite) {
      if (const Ptr<SpriteAlive> pelican = PelicanOf(sprite)) m_Pelicans.push_back(pelican);
    });
    Listen(SpriteBase::OnSpriteRemove, [this](Ptr<SpriteBase> sprite) {
      std::erase_if(m_Pelicans, [&](const Weak<SpriteAlive>& each) { return Same(each, sprite); });
    });
    m_Pelicans.clear();
    for (const Ptr<SpriteBase>& sprite : SpriteBase::SpriteList()) {
      if (const Ptr<SpriteAlive> pelican = PelicanOf(sprite)) m_Pelicans.push_back(pelican);
    }
  }
  int64_t Compute() override {
    for (const Weak<SpriteAlive>& pelican : m_Pelicans) {
      if (!pelican || pelican->SceneHandle() != SceneManager::CurrentScene()) continue;
      const Ptr<PelicanIndex> index = pelican->Owner()->FindInParents<PelicanIndex>(Inactive::Include);
      if (index && index->value == *indexDataProvider) return pelican->uidInScene;
    }
    return 0;
  }
  void Dispose() override { m_Pelicans.clear(); }
};

DESCRIBE(DPExpressOrderInteractUid, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 鹈鹕订单-选中的鹈鹕精灵唯一编号")
    .Relied(FIELD(indexDataProvider), "鹈鹕编号数据提供器");

/// The express stamina: what was stored at the last calculation plus what refilled since, up to the maximum.
/// Ticks every 500 ms while below it.
class DPExpressStaminaValue : public DataProviderOf<Double> {
  REFLECTED(DPExpressStaminaValue);

  static constexpr double kMillisecondsAnHour = 3600000;

  Input<Int64> lastCalculateTimeProvider;
  Input<Double> lastCalculateStaminaProvider;
  Input<Double> staminaMaxProvider;
  Input<Double> speedProvider;
  double m_LastStaminaValue = 0;
  int64_t m_LastCalculateTime = 0;
  uint32_t m_Timer = 0;

  double Refilled() const {
    return m_LastStaminaValue +
           *speedProvider / kMillisecondsAnHour * static_cast<double>(Time::NowMillisecond() - m_LastCalculateTime);
  }
  void Calc(Double& value) {
    m_LastStaminaValue = *lastCalculateStaminaProvider;
    m_LastCalculateTime = *lastCalculateTimeProvider;
    const double max = *staminaMaxProvider;
    const double stamina = max <= m_LastStaminaValue ? max : Refilled();
    EndTimer(m_Timer);
    if (stamina >= max) return value.SetValue(max);
    value.SetValue(stamina);
    m_Timer = StartTimer(500, 500, 0, &Self::OnTimer, "DPExpressStaminaValue");
  }
  Ref<Object> Initialize() override {
    const Ref<Double> value = Double::New();
    Watch(lastCalculateTimeProvider);
    Calc(*value);
    return value;
  }
  void OnValueChange() override { Calc(*Result()); }
  void OnTimer() {
    if (!Result()) return;
    const double max = *staminaMaxProvider;
    const double stamina = std::min(Refilled(), max);
    Publish(stamina);
    if (max <= stamina) EndTimer(m_Timer);
  }
  void Dispose() override { EndTimer(m_Timer); }
};

DESCRIBE(DPExpressStaminaValue, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/鹈鹕订单-计算体力值")
    .Relied(FIELD(lastCalculateTimeProvider), "上次计算时间")
    .Relied(FIELD(lastCalculateStaminaProvider), "上次计算体力值")
    .Relied(FIELD(staminaMaxProvider), "体力值上限")
    .Relied(FIELD(speedProvider), "体力回复速度(/小时)");

}  // namespace project

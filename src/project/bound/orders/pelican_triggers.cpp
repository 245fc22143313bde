// The pelicans that carry express orders: what a tap on one does, and the bubble that says whether the order can go.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/form.h"
#include "forms/touch/touch_util.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/bound/orders/pelican_index.h"
#include "project/bound/resource/resource_count_for_player.h"
#include "project/bound/sprites/dp_sprite_interaction_instance_id.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/orders.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

using ExpressOrders = Dictionary<int64_t, DSExpressOrder>;

/// Opens the order of the pelican the player interacts with, collects its reward once delivered, or offers to speed
/// the delivery up. Runs at a tap on its object, and when enabled while the direct-trigger flag is true.
class RTOrderInteract : public RendererTrigger {
  REFLECTED(RTOrderInteract);

  Input<Boolean> stateDataProvider;
  Input<Int64> orderEntityUid;
  Weak<binding::DRFormOpen> executeOpenForm;
  Weak<DataRenderer> executeGetReward;
  Weak<binding::DRFormOpen> executeAccelerate;
  Weak<DPStorageForInt64> indexStorage;

  void Initialize() override { TouchUtil::OnClick(Owner(), {this, &Self::OnClick}, {}, 0, true); }
  void Dispose() override { TouchUtil::OffClick(Owner(), {this, &Self::OnClick}); }

  void OnEnabled() override {
    RendererTrigger::OnEnabled();
    EnableHandling();
  }
  void ReInitializing(Ptr<DataProvider> source) override {
    RendererTrigger::ReInitializing(source);
    EnableHandling();
  }
  void ReDoInitializeFrom(Ptr<DataProvider> source) override {
    RendererTrigger::ReDoInitializeFrom(source);
    EnableHandling();
  }

  bool Direct() const { return stateDataProvider.Value() && stateDataProvider->Value(); }

  void EnableHandling() {
    const Ptr<DataProvider> flag = stateDataProvider.Provider();
    if (flag && !flag->Value()) {
      flag->RegisterDoInitialize(this);  // heard again once it has a value
      return;
    }
    if (Direct()) Do();
  }

  /// Consumes the tap, enabled or not.
  bool OnClick() {
    Do();
    return false;
  }

  void Do() {
    const auto uid = static_cast<int32_t>(SpriteInInteraction::Uid());
    const Ptr<SpriteAlive> sprite = SpriteAlive::GetSpriteByUid(SceneManager::CurrentScene(), uid);
    if (!sprite) return;
    const Ptr<PelicanIndex> pelican = sprite->FindInParents<PelicanIndex>(Inactive::Include);
    if (!pelican) return;
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    const Ref<Entity> entity = logic && orderEntityUid.Value() ? logic->GetEntity(orderEntityUid->Value()) : nullptr;
    const auto orders =
        entity ? entity->GetDynamicProperty<ExpressOrders>(logic::DynamicPropertyCode::F_EXPRESS_ORDER_MAP) : nullptr;
    const Ref<DSExpressOrder> order = orders ? orders->GetItem(int64_t{pelican->value}) : nullptr;
    if (!order) return;
    const auto writeIndex = [&] {
      if (const Ptr<DPStorageForInt64> storage = indexStorage) storage->SetValue(int64_t{pelican->value});
    };
    const auto open = [&](const Weak<binding::DRFormOpen>& renderer) {
      if (const Ptr<binding::DRFormOpen> form = renderer) {
        // A direct trigger leaves the form it sits in open.
        form->closeSelf = !Direct();
        form->Do();
      }
    };
    writeIndex();
    const int64_t sent = order->Members().DeliveryTime->Value();
    if (sent <= 0) return open(executeOpenForm);
    const int64_t remainingMs = sent + order->Members().ShippingTime->Value() * 1000 - Time::NowMillisecond();
    // Landing this very millisecond still offers the speed-up, which then brings nothing forward.
    if (remainingMs < 0) {
      if (const Ptr<DataRenderer> reward = executeGetReward) reward->Do();
      return;
    }
    open(executeAccelerate);
  }
};

DESCRIBE(RTOrderInteract, "Project.RendererTrigger")
    .Relied(FIELD(stateDataProvider), "直接触发")
    .Relied(FIELD(orderEntityUid), "鹈鹕订单对象唯一编号")
    .Field(FIELD(executeOpenForm), "打开订单界面")
    .Field(FIELD(executeGetReward), "领取奖励")
    .Field(FIELD(executeAccelerate), "加速配送")
    .Field(FIELD(indexStorage));

/// While the state is true, shows and hides the pelican's bubble in turn, telling each time it shows whether the
/// player owns everything that the order's tasks ask for.
class RTTalkCycleForPelican : public RendererTrigger {
  REFLECTED(RTTalkCycleForPelican);

  Input<Boolean> stateDataProvider;
  Input<ExpressOrders> orderMapDataProvider;
  Weak<SceneObject> talkObj;
  bool doByInitialize = true;
  /// Milliseconds.
  float playTime = 0;
  float intervalTime = 0;
  Weak<DPStorageForBool> resEnoughStorage;

  bool State() const { return stateDataProvider.Value() && stateDataProvider->Value(); }

  void Initialize() override {
    // Only the state drives the rhythm: a change of the orders waits for the next showing.
    Watch(stateDataProvider);
    if (!State()) return Hide();
    if (doByInitialize) {
      Play();
    } else {
      Stop();
    }
  }

  void OnValueChange() override {
    if (State()) {
      if (doByInitialize) {
        Play();
      } else {
        Stop();
      }
      return;
    }
    Hide();
    StopTimer();
  }

  void Dispose() override { StopTimer(); }

  void Hide() {
    if (const Ptr<SceneObject> bubble = talkObj) bubble->SetActive(false);
  }
  void StopTimer() { TimerManager::Remove(std::exchange(m_Timer, 0)); }

  void Play() {
    const Ptr<PelicanIndex> pelican = FindInParents<PelicanIndex>(Inactive::Include);
    const Ptr<ExpressOrders> orders = orderMapDataProvider.Value();
    const Ref<DSExpressOrder> order = pelican && orders ? orders->GetItem(int64_t{pelican->value}) : nullptr;
    if (!order) return Hide();
    CountMap needed;
    const auto action = TaskManager::ExternalAction();
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    if (order->Members().Tasks && action && inventory) {
      for (const Ref<Object>& each : *order->Members().Tasks) {
        const Tid package = action->GetTaskInput(Cast<Int64>(each)->Value());
        if (package < 1) continue;
        for (const auto& [tid, count] : inventory->ParsePackageResourceCount(package)) needed[tid] += count;
      }
    }
    const bool enough = std::ranges::all_of(needed, [](const auto& entry) {
      return DPResourceCountForPlayer::GetBackpackResourceCount(false, entry.first) >= entry.second;
    });
    if (const Ptr<DPStorageForBool> storage = resEnoughStorage) storage->SetValue(enough);
    if (const Ptr<SceneObject> bubble = talkObj) bubble->SetActive(true);
    StopTimer();
    m_Timer = TimerManager::Add(this, static_cast<uint32_t>(playTime), 0, 1, &Self::Stop, "RTTalkCycleForPelican.Play");
  }

  void Stop() {
    Hide();
    StopTimer();
    m_Timer =
        TimerManager::Add(this, static_cast<uint32_t>(intervalTime), 0, 1, &Self::Play, "RTTalkCycleForPelican.Stop");
  }

  uint32_t m_Timer = 0;
};

DESCRIBE(RTTalkCycleForPelican, "Project.RendererTrigger")
    .Relied(FIELD(stateDataProvider), "状态数据提供器")
    .Relied(FIELD(orderMapDataProvider), "订单数据提供器")
    .Field(FIELD(talkObj), "对话Obj")
    .Field(FIELD(doByInitialize), "初始[真]也需要执行状态变化")
    .Field(FIELD(playTime), "对话播放时间（毫秒）")
    .Field(FIELD(intervalTime), "播放间隔时间（毫秒）")
    .Field(FIELD(resEnoughStorage), "暂存器-订单可完成");

}  // namespace project

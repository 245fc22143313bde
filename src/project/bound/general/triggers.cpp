// Triggers that run renderers when a status rises, on touches, and when their object is enabled or disabled; and the
// controls that write storages on the same occasions.
#include "binding/control/store.h"
#include "binding/trigger/trigger.h"
#include "display/events/raycaster.h"
#include "display/ui/rect_transform.h"
#include "engine/frame/frame.h"
#include "forms/form/form.h"
#include "forms/touch/touch_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/general/conditions.h"

namespace project {

// On a rise of a status.

/// The renderer, `delay` seconds of game time after each rise. A later fall cancels nothing.
class RTEventStatusDelay : public ByStatus<SingleTrigger> {
  REFLECTED(RTEventStatusDelay);

  float delay = 1;

  void React() override {
    if (!dataRenderer) return;
    RoutineUtility::DelaySecondRun(
        this, delay,
        [renderer = dataRenderer] {
          if (renderer) renderer->Do();
        },
        "RTEventStatusDelay.OnValueChange");
  }
};
DESCRIBE(RTEventStatusDelay, "Project.RendererTrigger").Field(FIELD(delay), "延迟时间(s)");

/// The renderer in the next frame after each rise.
class RTEventStatusDelayOneFrame : public ByStatus<SingleTrigger> {
  REFLECTED(RTEventStatusDelayOneFrame);

  void React() override {
    if (!dataRenderer) return;
    RoutineUtility::DelayOneFrame(
        this,
        [renderer = dataRenderer] {
          if (renderer) renderer->Do();
        },
        "RTEventStatusDelayOneFrame.OnValueChange");
  }
};
DESCRIBE(RTEventStatusDelayOneFrame, "Project.RendererTrigger");

/// At each rise, the renderer of every condition that holds.
class RTEventStatusByCondition : public ByStatus<Reaction<RendererTrigger>> {
  REFLECTED(RTEventStatusByCondition);

  std::vector<RendererCondition> conditions{1};

  void React() override { RunConditions(conditions, ConditionWalk::Every); }
};
DESCRIBE(RTEventStatusByCondition, "Project.RendererTrigger").Field(FIELD(conditions), "条件渲染列表");

// On touches. Each consumes what it hears while enabled, and lets it pass while disabled.

/// At a click, the renderer of the first condition that holds.
class RTInputClickByCondition : public ByClick<Reaction<RendererTrigger>> {
  REFLECTED(RTInputClickByCondition);

  std::vector<RendererCondition> conditions{1};

  void React() override { RunConditions(conditions, ConditionWalk::First); }
};
DESCRIBE(RTInputClickByCondition, "Project.RendererTrigger").Field(FIELD(conditions), "条件渲染列表");

/// At a click that moved no farther than `moveDelta` (0: any distance), every renderer in order.
class RTInputClickCustom : public MultipleTrigger {
  REFLECTED(RTInputClickCustom);

  float moveDelta = 0;
  bool multiTouch = false;

  void Initialize() override { TouchUtil::OnClick(Owner(), {this, &Self::OnClick}, {}, moveDelta, multiTouch); }
  void Dispose() override { TouchUtil::OffClick(Owner(), {this, &Self::OnClick}); }

  bool OnClick() {
    if (!Enabled()) return true;
    for (size_t i = 0; i < dataRenderers.size(); ++i) {
      if (const Ptr<DataRenderer> renderer = dataRenderers[i]) renderer->Do();
    }
    return false;
  }
};
DESCRIBE(RTInputClickCustom, "Project.RendererTrigger")
    .Field(FIELD(moveDelta), "滑动取消容差")
    .Field(FIELD(multiTouch), "是否处理多点触控");

/// At a press.
class RTInputClickDown : public SingleTrigger {
  REFLECTED(RTInputClickDown);

  void Initialize() override { TouchUtil::OnDown(Owner(), {this, &Self::Callback}); }
  void Dispose() override { TouchUtil::OffDown(Owner(), {this, &Self::Callback}); }

  bool Callback() {
    if (!Enabled()) return true;
    if (dataRenderer) dataRenderer->Do();
    return false;
  }
};
DESCRIBE(RTInputClickDown, "Project.RendererTrigger");

/// At the back key (the escape key), the renderer of the one in front: of those whose objects are shown and not
/// covered at their middles, the one on the form of the highest layer, and of one layer the one shown last. So a
/// screen's Back and a dialog's cross answer the key as they answer a click, and one press closes only what is in
/// front: the dialog over the farm, not the farm under it.
class RTBackKey : public SingleTrigger {
  REFLECTED(RTBackKey);

  // It hears the key from the moment it is shown, not from when the binding has set it up, which may be a frame later.
  void OnEnabled() override {
    SingleTrigger::OnEnabled();
    m_Shown = ++s_Shown;
    m_Back = TouchManager::BackHandler.Subscribe(this, &Self::OnBack);
  }
  void OnDisabled() override {
    m_Back = {};
    SingleTrigger::OnDisabled();
  }

  /// Whether the pointer would reach it at its middle, as a click would.
  bool IsInFront() const {
    const Ptr<SceneObject> object = Owner();
    if (!Enabled() || !dataRenderer || !object->IsActive()) return false;
    const Ptr<RectTransform> rect = RectTransform::Of(object);
    if (!rect) return true;
    const std::vector<RaycastHit> hits = Raycaster::CastAll(rect->LocalToScreen(rect->LocalRect().Center()));
    return !hits.empty() && hits.front().object->IsWithin(object);
  }

  /// Every one hears the key; the first to hear it in a frame answers for all, so that what the answer closes lets
  /// nothing behind it answer the same press.
  void OnBack() {
    if (std::exchange(s_AnsweredFrame, Frame::Count()) == Frame::Count()) return;
    Ptr<Self> front;
    std::pair<int32_t, uint64_t> frontRank{};
    for (const Ptr<Self>& each : Scene::FindAll<Self>()) {
      if (!each->IsInFront()) continue;
      const Ptr<Form> form = each->Owner()->FindInParents<Form>(Inactive::Include);
      const std::pair<int32_t, uint64_t> rank{form ? form->Layer() : 0, each->m_Shown};
      if (!front || rank > frontRank) front = each, frontRank = rank;
    }
    if (front) front->dataRenderer->Do();
  }

  static inline uint64_t s_Shown = 0;
  static inline int64_t s_AnsweredFrame = -1;
  /// When it was last set up, as its form opened: of one layer, the later is in front.
  uint64_t m_Shown = 0;
  Subscription m_Back;
};
DESCRIBE(RTBackKey, "Project.RendererTrigger");

/// The renderer a wait after a click; the wait is in milliseconds. While it runs, the storage is true. A second click
/// during a wait starts another timer, which the first one's end stops: the renderer runs once.
class RTTimerOnClick : public ByClick<SingleTrigger> {
  REFLECTED(RTTimerOnClick);

  Input<Int64> timeDataProvider;
  Weak<DPStorageForBool> isRunningStorage;

  void OnClicked() override {
    if (!dataRenderer) return;
    const auto wait = static_cast<uint32_t>(static_cast<int32_t>(timeDataProvider->Value()));
    // The wait is the wheel's, not the button's: it ends as promised, and clears the storage, even when the button
    // has gone meanwhile.
    m_Timer = TimerManager::Add(
        nullptr, wait, 0, 1, [self = Ref<Self>(this)](uint32_t) { self->OnTimer(); }, "RTTimerOnClick.OnClick");
    if (isRunningStorage) isRunningStorage->SetValue(true);
  }

  void OnTimer() {
    if (dataRenderer) dataRenderer->Do();
    TimerManager::Remove(std::exchange(m_Timer, 0));
    if (isRunningStorage) isRunningStorage->SetValue(false);
  }

  uint32_t m_Timer = 0;
};
DESCRIBE(RTTimerOnClick, "Project.RendererTrigger")
    .Relied(FIELD(timeDataProvider), "定时时间（秒）")
    .Field(FIELD(isRunningStorage), "暂存器-定时器运行中", FormerName{"IsRunningStorage"});

// When the object is enabled or disabled: the first condition that holds.

class ConditionHookTrigger : public RendererTrigger {
  REFLECTED(ConditionHookTrigger);

 protected:
  void Do() { RunConditions(conditions, ConditionWalk::First); }
  /// With `async`, behind the worker's present work for the scene.
  void Fire(ProfilerTag tag) {
    if (!async) return Do();
    if (const Ptr<ThreadManager> threads = ThreadManager::Instance()) {
      threads->Do(this, nullptr, SceneHandle(), &Self::Do, tag);
    }
  }

  std::vector<RendererCondition> conditions{1};
  bool async = false;
};
DESCRIBE(ConditionHookTrigger, "Tarnwick.RendererTrigger").Field(FIELD(conditions)).Field(FIELD(async));

class RTEngineDisableByCondition : public ConditionHookTrigger {
  REFLECTED(RTEngineDisableByCondition);

  /// Readies the conditions, so that they have values by the time of the disable.
  void Initialize() override {
    for (const RendererCondition& condition : conditions) {
      if (condition.conditionDataProvider) condition.conditionDataProvider->Value();
    }
  }
  void OnDisabled() override {
    ScopeExit release([this] { ConditionHookTrigger::OnDisabled(); });
    Fire("RTEngineDisableByCondition.OnDisabled");
  }
};
DESCRIBE(RTEngineDisableByCondition, "Tarnwick.RendererTrigger");

/// A renderer that was not ready at the enable gets a second run when the trigger itself initialises.
class RTEngineEnableByEnable : public ConditionHookTrigger {
  REFLECTED(RTEngineEnableByEnable);

  void OnEnabled() override {
    ConditionHookTrigger::OnEnabled();
    m_Enabled = false;
    if (conditions.empty()) return;
    Fire("RTEngineEnableByEnable.OnEnabled");
    m_Enabled = std::ranges::any_of(conditions, [](const RendererCondition& condition) {
      return condition.executeDataRenderer && !condition.executeDataRenderer->Initialized();
    });
  }
  void Initialize() override {
    if (std::exchange(m_Enabled, false) && !conditions.empty()) Do();
  }

  bool m_Enabled = false;
};
DESCRIBE(RTEngineEnableByEnable, "Tarnwick.RendererTrigger");

// Controls.

/// At a click, a pulse into the storage of every condition that holds.
class DCStoreStateByClickAndCondition : public ByClick<Reaction<DataControl>> {
  REFLECTED(DCStoreStateByClickAndCondition);

  std::vector<StorageCondition> conditions{1};

  void React() override {
    WalkConditions(conditions, ConditionWalk::Every,
                   [](const StorageCondition& condition) { binding::Pulse(condition.targetStorage); });
  }
};
DESCRIBE(DCStoreStateByClickAndCondition, "Tarnwick.DataControl").Field(FIELD(conditions));

/// At a click, the source's value into the storage of every condition that holds.
class DCStoreValueByClickAndCondition : public ByClick<Reaction<DataControl>> {
  REFLECTED(DCStoreValueByClickAndCondition);

  Input<> sourceDataProvider;
  std::vector<StorageCondition> conditions{1};

  void React() override {
    WalkConditions(conditions, ConditionWalk::Every, [this](const StorageCondition& condition) {
      if (condition.targetStorage) condition.targetStorage->SetValue(sourceDataProvider.Value());
    });
  }
};
DESCRIBE(DCStoreValueByClickAndCondition, "Tarnwick.DataControl")
    .Relied(FIELD(sourceDataProvider))
    .Field(FIELD(conditions));

ON_LOAD(GameStoreControls) { DescribeAs<ByStatus<binding::StoreState>>("Tarnwick.DataControl.DCStoreStateByStatus"); }

}  // namespace project

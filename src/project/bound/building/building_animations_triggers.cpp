// Triggers that start a building's animations, found on the building's sprite.
#include "binding/base/data_consumer.h"
#include "project/base/global_variable.h"
#include "project/bound/building/build_animation.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project {
namespace {

/// The first animation on the building whose sprite has that uid in the current scene, or none.
Ptr<Component> FindBuildAnimation(const Input<Int64>& uidDataProvider) {
  const Ptr<SpriteAlive> sprite = SpriteAlive::GetSpriteByUid(static_cast<int32_t>(uidDataProvider.Or(0)));
  if (!sprite || !sprite->Owner()) return nullptr;
  return As<Component>(sprite->Owner()->FindInChildren<IBuildAnimation>(Inactive::Include));
}

void SetGlobalFlag(int64_t variableId, bool value) {
  if (const Ref<Boolean> flag = As<Boolean>(GlobalVariable::GetVariable(variableId))) flag->SetValue(value);
}

}  // namespace

/// Each time it is enabled, plays the building's start animation and holds the global flag until the building says
/// the animation is over; then plays the end animation and sets `overFlag`.
class RTBuildingAnimationByEnable : public RendererTrigger {
  REFLECTED(RTBuildingAnimationByEnable);

  int64_t variableId = 0;
  Input<Int64> uidDataProvider;
  Weak<DPStorageForBool> overFlag;

  Weak<Component> m_Helper;
  Subscription m_EndWatch;

  Ptr<IBuildAnimation> Helper() const { return As<IBuildAnimation>(m_Helper.Get()); }

  static Ptr<Boolean> EndState(const IBuildAnimation& helper) {
    const Ptr<DPStorageForBool> storage = helper.endStateStorage();
    return storage ? Cast<Boolean>(storage->Value()) : nullptr;
  }

  void MarkOver() const {
    if (overFlag) overFlag->SetValue(true);
  }

  void Initialize() override {}

  void OnEnabled() override {
    RendererTrigger::OnEnabled();
    m_Helper = FindBuildAnimation(uidDataProvider);
    Ptr<IBuildAnimation> helper = Helper();
    const Ptr<DataRenderer> start = helper ? helper->drOnStart() : nullptr;
    if (!start) {
      m_Helper = nullptr;
      MarkOver();
      return;
    }
    SetGlobalFlag(variableId, true);
    start->Do();
    // The start animation may have taken the building away.
    helper = Helper();
    const Ptr<Boolean> end = helper ? EndState(*helper) : nullptr;
    if (!end) return;
    end->SetValue(false);
    m_EndWatch = end->OnValueChanged.Subscribe(this, &RTBuildingAnimationByEnable::OnValueChanged);
  }

  void OnDisabled() override {
    RendererTrigger::OnDisabled();
    SetGlobalFlag(variableId, false);
    m_EndWatch.End();
    m_Helper = nullptr;
  }

  void OnValueChanged(Ptr<Object>, const bool&, const bool& value) {
    if (!value) return;
    MarkOver();
    const Ptr<IBuildAnimation> helper = Helper();
    if (!helper) return;
    m_EndWatch.End();
    if (const Ptr<DataRenderer> end = helper->drOnEnd()) end->Do();
    m_Helper = nullptr;
    SetGlobalFlag(variableId, false);
  }
};

DESCRIBE(RTBuildingAnimationByEnable, "Project.RendererTrigger")
    .Field(FIELD(variableId), "全局变量-动画进行中", GlobalVariableIdAttribute{})
    .Field(FIELD(uidDataProvider), "精灵唯一编号数据提供器")
    .Field(FIELD(overFlag), "动画完成暂存器");

/// Plays the building's start animation each time the state turns true.
class RTBuildingAnimationTriggerByState : public RendererTrigger {
  REFLECTED(RTBuildingAnimationTriggerByState);

  Input<Boolean> stateDataProvider;
  Input<Int64> uidDataProvider;

  Weak<Component> m_Helper;

  void Initialize() override { Watch(stateDataProvider); }

  void OnEachValueChange(const ValueChange& change) override {
    if (change.value.boolValue() && change.value.boolValue() != change.oldValue.boolValue()) Do();
  }

  void Do() {
    m_Helper = FindBuildAnimation(uidDataProvider);
    const Ptr<IBuildAnimation> helper = As<IBuildAnimation>(m_Helper.Get());
    if (const Ptr<DataRenderer> start = helper ? helper->drOnStart() : nullptr) start->Do();
  }
};

DESCRIBE(RTBuildingAnimationTriggerByState, "Project.RendererTrigger")
    .Relied(FIELD(stateDataProvider), "状态数据提供器")
    .Field(FIELD(uidDataProvider), "精灵唯一编号数据提供器");

}  // namespace project

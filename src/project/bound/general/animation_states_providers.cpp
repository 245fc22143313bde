// What an animation is doing, as values: an event that fired, a state that finished or plays, a skeletal animation that
// completed; and names chosen in the scene for other components.
#include "binding/base/authored_value.h"
#include "binding/base/data_provider_of.h"
#include "display/animation/animator.h"
#include "display/skeleton/skeleton_player.h"
#include "fight_scene/component/animator_event.h"
#include "project/common.h"
#include "project/utility/drawer_attributes.h"

namespace project {

/// Whether the animator is ready to be read this frame.
static bool AnimatorRuns(Ptr<Animator> animator) {
  return animator && animator->IsInitialized() && animator->IsRunning();
}

/// Pulses true each time an event of the animator's clips fires.
class DPAnimatorFrameEventState : public DataProviderOf<Boolean> {
  REFLECTED(DPAnimatorFrameEventState);

  Weak<Animator> animator;
  std::string eventName;
  uint64_t m_Token = 0;

  Ref<Object> Initialize() override {
    if (animator) {
      const auto events = animator->Owner()->FindOrAddComponent<fight_scene::component::AnimatorEvent>();
      m_Token = events->Register(eventName, [self = Weak<Self>(this)](const std::string&) {
        if (self) self->OnFrameEvent();
      });
    }
    return Boolean::New(false);
  }
  void Dispose() override {
    if (!animator || m_Token == 0) return;
    if (const auto events = animator->Owner()->FindComponent<fight_scene::component::AnimatorEvent>()) {
      events->UnRegister(eventName, std::exchange(m_Token, 0));
    }
  }
  void OnFrameEvent() {
    Publish(false);
    Publish(true);
  }
};
DESCRIBE(DPAnimatorFrameEventState, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/Animator-帧事件状态")
    .Field(FIELD(animator), "动画器")
    .Field(FIELD(eventName), "帧事件名", Any(AnimatorFrameEventAttribute("animator")));

/// Follows the named state of one layer of an animator: the leaf hears the layer's current state each frame that the
/// animator runs while there is a value.
class AnimatorLayerState : public DataProviderOf<Boolean> {
  REFLECTED(AnimatorLayerState);
  static void Describe(DescriptionOf<Self> type) {
    type.Field(FIELD(animator), "动画器").Field(FIELD(layerIndex), "层").Field(FIELD(stateName), "状态名");
  }

 protected:
  Weak<Animator> animator;
  int32_t layerIndex = 0;
  std::string stateName;

  /// The layer's current state, and whether it is the named one. The animator must be set.
  std::pair<AnimatorState, bool> Current() const {
    const AnimatorState state = animator->CurrentState(layerIndex);
    return {state, state.Is(stateName)};
  }
  virtual void OnFrame(const AnimatorState& state, bool named) = 0;

 private:
  void OnUpdate() override {
    if (!CurrentValue() || !AnimatorRuns(animator)) return;
    const auto [state, named] = Current();
    OnFrame(state, named);
  }
};

/// True once the named state of a layer has played to its end, been restarted or left.
class DPAnimatorOver : public AnimatorLayerState {
  REFLECTED(DPAnimatorOver);

  /// The normalized time last seen of the followed state; -1 while none is followed.
  float m_Schedule = -1;

  Ref<Object> Initialize() override {
    if (animator) {
      const auto [state, named] = Current();
      m_Schedule = named ? state.normalizedTime : -1;
    }
    return Boolean::New(false);
  }
  void OnFrame(const AnimatorState& state, bool named) override {
    if (m_Schedule >= 0 && (!named || state.normalizedTime < m_Schedule || state.normalizedTime >= 1)) {
      m_Schedule = -1;
      Publish(true);
    } else if (named) {
      m_Schedule = state.normalizedTime;
    } else {
      Publish(false);
    }
  }
};
DESCRIBE(DPAnimatorOver, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/Animator-是否播放完成");

/// Whether the named state is the current one of a layer.
class DPAnimatorStatePlaying : public AnimatorLayerState {
  REFLECTED(DPAnimatorStatePlaying);

  Ref<Object> Initialize() override { return Boolean::New(animator && Current().second); }
  void OnFrame(const AnimatorState&, bool named) override { Publish(named); }
};
DESCRIBE(DPAnimatorStatePlaying, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/Animator-是否播放中");

/// Pulses true each time the skeletal animation completes a play; a loop, once a pass.
class DPSkeletonAnimationOverState : public DataProviderOf<Boolean> {
  REFLECTED(DPSkeletonAnimationOverState);

  Weak<SkeletonPlayer> skeletonAnimation;

  Ref<Object> Initialize() override {
    if (skeletonAnimation) Listen(skeletonAnimation->OnComplete, &Self::OnComplete);
    return Boolean::New(false);
  }
  void OnComplete() {
    Publish(false);
    Publish(true);
  }
};
DESCRIBE(DPSkeletonAnimationOverState, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/骨骼动画-动画结束状态")
    .Field(FIELD(skeletonAnimation), "骨骼动画");

/// A name chosen in the scene; the skeleton only serves to choose it there.
class DPSkeletonNameBase : public AuthoredValue<String> {
  REFLECTED(DPSkeletonNameBase);

 protected:
  Weak<SkeletonPlayer> skeletonAnimation;
};
DESCRIBE(DPSkeletonNameBase, "Project.Tarnwick.DataProvider").Field(FIELD(skeletonAnimation), "骨骼动画");

class DPSkeletonAnimationName : public DPSkeletonNameBase {
  REFLECTED(DPSkeletonAnimationName);
};
DESCRIBE(DPSkeletonAnimationName, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/骨骼动画-动画名")
    .Field(FIELD_AS(value, "animationName"), "动画名", Any(SkeletonAnimationNameAttribute("skeletonAnimation")));

class DPSkeletonAnimationSkin : public DPSkeletonNameBase {
  REFLECTED(DPSkeletonAnimationSkin);
};
DESCRIBE(DPSkeletonAnimationSkin, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/骨骼动画-皮肤名")
    .Field(FIELD_AS(value, "skinName"), "皮肤名", Any(SkeletonAnimationSkinAttribute("skeletonAnimation")));

class DPSkeletonGraphicName : public DPSkeletonNameBase {
  REFLECTED(DPSkeletonGraphicName);
};
DESCRIBE(DPSkeletonGraphicName, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/骨骼动画-UI动画名")
    .Field(FIELD_AS(value, "animationName"), "动画名", Any(SkeletonAnimationNameAttribute("skeletonAnimation")));

}  // namespace project

// Components that keep several animators in step, or force an animator's first state.
#include "display/animation/animator.h"
#include "orvanta/utility/routine_utility.h"

namespace project {

/// Once every animator stands in its state, they all play it from the least advanced time among them.
class AnimatorClipTimeSync : public Component {
  REFLECTED(AnimatorClipTimeSync);

 public:
  struct ClipTime {
    RECORD(ClipTime);

    Weak<Animator> animator;
    int32_t layer = 0;
    std::string state;
  };

  std::vector<ClipTime> clipTimes{1};

  bool Initialized() const { return m_Initialized; }

 protected:
  void OnFirstFrame() override {
    if (AllInPlace()) Initialize();
  }
  void OnUpdate() override {
    if (!AllInPlace()) {
      m_Initialized = false;
    } else if (!m_Initialized) {
      Initialize();
    }
  }

 private:
  bool AllInPlace() const {
    for (auto each = clipTimes.rbegin(); each != clipTimes.rend(); ++each) {
      const Ptr<Animator> animator = each->animator;
      if (animator && !animator->CurrentState(each->layer).Is(each->state)) return false;
    }
    return true;
  }
  void Initialize() {
    float time = std::numeric_limits<float>::max();
    for (const ClipTime& each : clipTimes) {
      if (const Ptr<Animator> animator = each.animator) {
        const AnimatorState state = animator->CurrentState(each.layer);
        time = std::min(time, state.normalizedTime * state.length);
      }
    }
    for (const ClipTime& each : clipTimes) {
      if (const Ptr<Animator> animator = each.animator) animator->Play(each.state, each.layer, time);
    }
    m_Initialized = true;
  }

  bool m_Initialized = false;
};

DESCRIBE(AnimatorClipTimeSync::ClipTime, "Project.Animator.AnimatorClipTimeSync")
    .Field(FIELD(animator), "动画控制器")
    .Field(FIELD(layer), "状态机层级")
    .Field(FIELD(state), "动画状态");
DESCRIBE(AnimatorClipTimeSync, "Project.Animator").Field(FIELD(clipTimes), "状态机同步信息");

/// Puts its animator in `stateName` each time it is enabled, and keeps at it until the animator stands there.
class AnimatorDefaultState : public Component {
  REFLECTED(AnimatorDefaultState);

 public:
  /// Only the editor reads it, to offer layers and states.
  std::string animatorAsset;
  int32_t layer = 0;
  std::string stateName;

  bool Initialized() const { return m_Initialized; }

 protected:
  void OnCreated() override { m_Animator = Owner()->FindComponent<Animator>(); }
  void OnEnabled() override {
    m_Initialized = false;
    if (stateName.empty()) {
      m_Initialized = true;
      return;
    }
    Force();
  }

 private:
  void Force() {
    const Ptr<Animator> animator = m_Animator;
    if (!animator) return;
    if (!animator->IsInitialized()) animator->Rebind();
    animator->Play(stateName, layer);
    animator->Update(0);
    RoutineUtility::EndOfFrameRun(this, [this] { Check(); }, "AnimatorDefaultState.DoInitialize");
  }
  void Check() {
    if (!Owner()->IsActive() || !Enabled() || m_Initialized) return;
    const Ptr<Animator> animator = m_Animator;
    if (animator && animator->CurrentState(layer).Is(stateName)) {
      m_Initialized = true;
      return;
    }
    Force();
  }

  bool m_Initialized = false;
  Weak<Animator> m_Animator;
};

DESCRIBE(AnimatorDefaultState, "Project.Animator")
    .Field(FIELD(animatorAsset), "状态机资源对象")
    .Field(FIELD(layer), "状态机层级")
    .Field(FIELD(stateName), "状态名称");

}  // namespace project

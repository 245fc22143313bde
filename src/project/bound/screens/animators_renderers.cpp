// Renderers that drive an animator from the screens: triggers, pauses, single plays, resets, sequences and seeks.
#include "binding/base/data_consumer.h"
#include "display/animation/animator.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene.h"
#include "orvanta/utility/routine_utility.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"
#include "toolkit/asset/asset_load_by_in_view.h"

namespace project {
namespace {

constexpr char kAnimatorRenderers[] = "Project.Tarnwick.DataProvider";

}  // namespace

/// What the animator renderers share: the animator, and a state on a layer. Their routines run on the shared host, so
/// that switching off the renderer's object does not cut a play short; they hold the renderer weakly and end with it.
class AnimatorRenderer : public DataRenderer {
  REFLECTED(AnimatorRenderer);

 protected:
  Weak<Animator> animator;
  int32_t layer = 0;
  std::string stateName;

  bool InState(const std::string& name) const { return animator && animator->CurrentState(layer).Is(name); }
  bool InStateName() const { return InState(stateName); }
  float NormalizedTime() const { return animator->CurrentState(layer).normalizedTime; }
  /// Waits while the animator plays the state's first pass, and ends with the renderer.
  static Wait PassEnded(Weak<AnimatorRenderer> self, std::string name) {
    return Wait::Until("the pass of " + name,
                       [self, name] { return !self || !self->InState(name) || self->NormalizedTime() >= 1; });
  }
};
DESCRIBE(AnimatorRenderer, kAnimatorRenderers).Field(FIELD(animator)).Field(FIELD(layer)).Field(FIELD(stateName));

class DRAnimatorParameterTrigger : public AnimatorRenderer {
  REFLECTED(DRAnimatorParameterTrigger);

  std::string parameterName;

  void Execute() override {
    if (animator) animator->SetTrigger(parameterName);
  }
};
DESCRIBE(DRAnimatorParameterTrigger, kAnimatorRenderers).Field(FIELD(parameterName));

/// Sets the trigger each frame until the state is reached; with hideOnOver, the animator shows only while it gets there
/// and plays the state's pass. A scene change waits for it in the current scene.
class DRAnimatorParameterTriggerForState : public AnimatorRenderer, public toolkit::IAssetLoading {
  REFLECTED(DRAnimatorParameterTriggerForState);

  std::string parameterName;
  bool hideOnOver = false;
  mutable RoutineHandle m_DelayRoutine;
  bool m_Executed = false;

  void Execute() override {
    m_DelayRoutine.Stop();
    m_DelayRoutine = RoutineUtility::StartRoutine(nullptr, Trigger(this));
  }
  void Dispose() override { m_DelayRoutine.Stop(); }

  static Routine Trigger(Weak<DRAnimatorParameterTriggerForState> self) {
    while (self && self->animator && !self->InStateName()) {
      if (self->hideOnOver && !self->animator->Enabled()) self->animator->SetEnabled(true);
      self->animator->SetTrigger(self->parameterName);
      co_await Wait::NextFrame();
    }
    if (!self) co_return;
    if (self->hideOnOver) {
      co_await PassEnded(self, self->stateName);
      if (!self) co_return;
      if (self->animator) self->animator->SetEnabled(false);
    }
    self->m_Executed = true;
  }

 public:
  bool IsLoading() const override {
    auto& self = const_cast<DRAnimatorParameterTriggerForState&>(*this);
    if (hideOnOver && animator && !animator->Enabled()) animator->SetEnabled(true);
    if (!IsRunning() || !animator || !animator->IsRunning()) return false;
    if (!GetScene() || GetScene()->Handle() != SceneManager::CurrentScene() || m_Executed) return false;
    if (InStateName()) return false;
    if (!m_DelayRoutine.IsRunning()) m_DelayRoutine = self.StartRoutine(Trigger(&self));
    return true;
  }
};
DESCRIBE(DRAnimatorParameterTriggerForState, kAnimatorRenderers)
    .Implements<toolkit::IAssetLoading>()
    .Field(FIELD(parameterName))
    .Field(FIELD(hideOnOver));

/// Stops the animator while the value is true.
class DRAnimatorPauseState : public ValueRenderer {
  REFLECTED(DRAnimatorPauseState);

  binding::Input<Boolean> dpPauseState;
  Weak<Animator> animator;

  void Execute() override {
    if (animator) animator->speed = *dpPauseState ? 0 : 1;
  }
};
DESCRIBE(DRAnimatorPauseState, kAnimatorRenderers)
    .With(OpenEventListenAttribute{})
    .Relied(FIELD(dpPauseState))
    .Field(FIELD(animator));

/// Plays the state once on an animator that may be off, and puts its enabled flag back after the pass, unless the
/// state machine has moved on meanwhile.
class DRAnimatorPlayOnce : public AnimatorRenderer {
  REFLECTED(DRAnimatorPlayOnce);

  bool m_State = false;

  void Execute() override {
    if (!animator) return;
    m_State = animator->Enabled();
    animator->SetEnabled(true);
    if (!animator->IsRunning()) {
      animator->SetEnabled(m_State);
      return;
    }
    animator->Play(stateName, layer);
    animator->Update(0);
    RoutineUtility::StartRoutine(nullptr, Restore(this));
  }
  static Routine Restore(Weak<DRAnimatorPlayOnce> self) {
    co_await PassEnded(self, self->stateName);
    if (self && self->InStateName()) self->animator->SetEnabled(self->m_State);
  }
};
DESCRIBE(DRAnimatorPlayOnce, kAnimatorRenderers);

/// Returns every animated property to its default and shows the state at once.
class DRAnimatorReset : public AnimatorRenderer {
  REFLECTED(DRAnimatorReset);

  /// Only for choosing the layer and state in the editor.
  std::string animatorAsset;

  void Execute() override {
    if (!animator) return;
    animator->Rebind();
    animator->Play(stateName, layer);
    animator->Update(0);
  }
};
DESCRIBE(DRAnimatorReset, kAnimatorRenderers).Field(FIELD(animatorAsset));

/// Plays the states one after another: the next starts when the state machine leaves the one before; a state that plays
/// its pass to the end stops the sequence there. Empty names are skipped. An execution starts from the first name.
class DRAnimatorSequence : public AnimatorRenderer {
  REFLECTED(DRAnimatorSequence);

  std::vector<std::string> stateNames;
  int32_t m_Index = 0;
  RoutineHandle m_Watch;

  int32_t LastIndex() const { return static_cast<int32_t>(stateNames.size()) - 1; }

  /// Once it has started its last name it is not played again; a sequence of one name starts there, and never plays.
  void Execute() override {
    if (!animator || m_Index >= LastIndex()) return;
    m_Index = 0;
    Play();
  }
  void Play() {
    m_Watch.Stop();
    if (!animator) return;
    while (m_Index < LastIndex() && stateNames[m_Index].empty()) ++m_Index;
    if (stateNames[m_Index].empty()) return;
    animator->Play(stateNames[m_Index]);
    m_Watch = RoutineUtility::StartRoutine(nullptr, Watch(this));
  }
  static Routine Watch(Weak<DRAnimatorSequence> self) {
    const std::string name = self->stateNames[self->m_Index];
    while (self && self->animator && !self->InState(name)) co_await Wait::NextFrame();
    float last = -1;
    while (self && self->InState(name)) {
      const float time = self->NormalizedTime();
      if (time <= last) break;
      if (time >= 1) co_return;
      last = time;
      co_await Wait::NextFrame();
    }
    if (self && self->m_Index < self->LastIndex()) {
      ++self->m_Index;
      self->Play();
    }
  }
};
DESCRIBE(DRAnimatorSequence, kAnimatorRenderers).Field(FIELD(stateNames));

class DRAnimatorSetNormalizedTime : public AnimatorRenderer {
  REFLECTED(DRAnimatorSetNormalizedTime);

  binding::Input<Double> dpNormalizedTime;

  void Execute() override {
    if (animator) animator->Play(stateName, layer, static_cast<float>(*dpNormalizedTime));
  }
};
DESCRIBE(DRAnimatorSetNormalizedTime, kAnimatorRenderers).Relied(FIELD(dpNormalizedTime));

}  // namespace project

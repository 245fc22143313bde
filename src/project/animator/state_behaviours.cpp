// Code on animator states: parameters, global variables and layer weights set on entry or exit, clock-synced starts
// and favour reactions.
#include "project/animator/state_behaviours.h"
#include "base/system/random.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/animation/state_behaviour.h"
#include "engine/frame/routine.h"
#include "orvanta/data_structure/object.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "rules/table/favor.schema.h"

namespace project {
namespace {

void SetParameter(Animator& animator, const std::string& name, bool value) { animator.SetBool(name, value); }
void SetParameter(Animator& animator, const std::string& name, float value) { animator.SetFloat(name, value); }
void SetParameter(Animator& animator, const std::string& name, int32_t value) { animator.SetInt(name, value); }

/// Sets one parameter to `value` on entering (or leaving) the state.
template <class T, bool kOnEnter>
class ModifyParameter : public StateBehaviour {
 public:
  std::string parameterName;
  T value{};

  void OnStateEnter(Animator& animator, const AnimatorState&, int) override {
    if (kOnEnter) SetParameter(animator, parameterName, value);
  }
  void OnStateExit(Animator& animator, const AnimatorState&, int) override {
    if (!kOnEnter) SetParameter(animator, parameterName, value);
  }
};

#define PARAMETER_BEHAVIOUR(Name, T, kOnEnter)                   \
  class Name : public ModifyParameter<T, kOnEnter> {             \
    REFLECTED(Name);                                             \
  };                                                             \
  DESCRIBE(Name, "Project.Animator")                             \
      .Field(FIELD_AS(parameterName, "parameterName"), "参数名") \
      .Field(FIELD_AS(value, "value"), "参数值")

PARAMETER_BEHAVIOUR(StateMachineModifyParameterOnEnterForBool, bool, true);
PARAMETER_BEHAVIOUR(StateMachineModifyParameterOnEnterForFloat, float, true);
PARAMETER_BEHAVIOUR(StateMachineModifyParameterOnEnterForInt, int32_t, true);
PARAMETER_BEHAVIOUR(StateMachineModifyParameterOnExitForBool, bool, false);
PARAMETER_BEHAVIOUR(StateMachineModifyParameterOnExitForFloat, float, false);
PARAMETER_BEHAVIOUR(StateMachineModifyParameterOnExitForInt, int32_t, false);

#undef PARAMETER_BEHAVIOUR

}  // namespace

/// Sets a bool parameter to whether the sprite box below the animator is active.
class StateMachineModifyParameterOnEnterForSpriteBox : public StateBehaviour {
  REFLECTED(StateMachineModifyParameterOnEnterForSpriteBox);

 public:
  std::string parameterName;

  void OnStateEnter(Animator& animator, const AnimatorState&, int) override {
    if (!SpriteBoxActive) return;
    if (const std::optional<bool> alive = SpriteBoxActive(animator.Owner())) animator.SetBool(parameterName, *alive);
  }
};
DESCRIBE(StateMachineModifyParameterOnEnterForSpriteBox, "Project.Animator").Field(FIELD(parameterName), "参数名");

/// Each draw is a new generator's first, seeded from the local time's ticks.
class StateMachineModifyParameterOnEnterRandomByRandom : public StateBehaviour {
  REFLECTED(StateMachineModifyParameterOnEnterRandomByRandom);

 public:
  std::string parameterName;
  int32_t maxValue = 0;

  void OnStateEnter(Animator& animator, const AnimatorState&, int) override {
    animator.SetInt(parameterName, Random::SeededByLocalTicks().Int32(0, maxValue));
  }
};
DESCRIBE(StateMachineModifyParameterOnEnterRandomByRandom, "Project.Animator")
    .Field(FIELD(parameterName), "参数名")
    .Field(FIELD(maxValue), "最大数");

/// The last clip's index is never drawn.
class StateMachineModifyParameterRandomByClipsCountOnEnter : public StateBehaviour {
  REFLECTED(StateMachineModifyParameterRandomByClipsCountOnEnter);

 public:
  std::string parameterName;

  void OnStateEnter(Animator& animator, const AnimatorState&, int) override {
    const auto clips = animator.Controller() ? static_cast<int32_t>(animator.Controller()->Clips().size()) : 0;
    animator.SetInt(parameterName, Random::SeededByLocalTicks().Int32(0, clips - 1));
  }
};
DESCRIBE(StateMachineModifyParameterRandomByClipsCountOnEnter, "Project.Animator")
    .Field(FIELD(parameterName), "参数名");

namespace {

/// A bool global variable set on entry or exit; nothing when it is not declared, and a bad cast when it is no bool.
template <bool kOnEnter>
class ModifyGlobalVariable : public StateBehaviour {
 public:
  int64_t variableId = 0;
  bool value = false;

  void OnStateEnter(Animator&, const AnimatorState&, int) override {
    if (kOnEnter) Apply();
  }
  void OnStateExit(Animator&, const AnimatorState&, int) override {
    if (!kOnEnter) Apply();
  }
  void Apply() const {
    if (const Ref<Object> variable = GlobalVariable::GetVariable(variableId)) Cast<Boolean>(variable)->SetValue(value);
  }
};

}  // namespace

class StateMachineModifyGlobalVariableOnEnterForBool : public ModifyGlobalVariable<true> {
  REFLECTED(StateMachineModifyGlobalVariableOnEnterForBool);
};
DESCRIBE(StateMachineModifyGlobalVariableOnEnterForBool, "Project.Animator")
    .Field(FIELD_AS(variableId, "variableId"), "全局变量")
    .Field(FIELD_AS(value, "value"), "参数值");

class StateMachineModifyGlobalVariableOnExitForBool : public ModifyGlobalVariable<false> {
  REFLECTED(StateMachineModifyGlobalVariableOnExitForBool);
};
DESCRIBE(StateMachineModifyGlobalVariableOnExitForBool, "Project.Animator")
    .Field(FIELD_AS(variableId, "variableId"), "全局变量")
    .Field(FIELD_AS(value, "value"), "参数值");

class SetLayerWeightOnEnter : public StateBehaviour {
  REFLECTED(SetLayerWeightOnEnter);

 public:
  int32_t weight = 0;

  void OnStateEnter(Animator& animator, const AnimatorState&, int layer) override {
    animator.SetLayerWeight(layer, static_cast<float>(weight));
  }
};
DESCRIBE(SetLayerWeightOnEnter, "Project.Animator").Field(FIELD(weight), "权重值");

float AnimatorStartSyncStep(float length, int64_t nowMilliseconds) {
  // The product in the length's own precision: a 0.1 s state is 100 ms, where in double it would round up to 101.
  const auto period = static_cast<int64_t>(std::ceil(length * 1000.0f));
  if (period <= 0) return 0;
  return static_cast<float>(static_cast<double>(nowMilliseconds % period) / static_cast<double>(period));
}

/// Steps the animator to the phase of the server's clock, so that every copy of the state plays in step.
class AnimatorStartSync : public StateBehaviour {
  REFLECTED(AnimatorStartSync);

 public:
  /// Guards against re-entry from its own step.
  int32_t m_Count = 0;

  void OnStateEnter(Animator& animator, const AnimatorState& state, int) override {
    if (m_Count > 0) return;
    ++m_Count;
    if (state.length != 0) animator.Update(AnimatorStartSyncStep(state.length, Time::NowMillisecond()));
    --m_Count;
  }
};
DESCRIBE(AnimatorStartSync, "Project.Animator");

/// Fires a trigger by how much a character's favour rose: slightly, modestly or significantly, against the largest
/// threshold of its stages.
class StateMachineModifyParameterForFavor : public StateBehaviour {
  REFLECTED(StateMachineModifyParameterForFavor);

 public:
  std::string paramFavorValue, paramOldValue, paramSpriteTid, paramSlight, paramModest, paramSignificantly;

  void OnStateEnter(Animator& animator, const AnimatorState&, int) override {
    const Tid tid = animator.GetInt(paramSpriteTid);
    const double value = animator.GetFloat(paramFavorValue), old = animator.GetFloat(paramOldValue);
    const Triggers triggers{paramSlight, paramModest, paramSignificantly};
    if (NPCFavorTable::Get(tid)) {
      Decide(animator, triggers, tid, value, old);
      return;
    }
    // The tables are not loaded yet. The wait is the shared host's, so that it outlasts the animator being switched off
    // meanwhile.
    m_DelayRoutine = RoutineUtility::StartRoutine(
        nullptr,
        Wait::Until("StateMachineModifyParameterForFavor.Delay", [tid] { return NPCFavorTable::Get(tid) != nullptr; }),
        [self = Weak<Animator>(&animator), triggers, tid, value, old] {
          if (const Ptr<Animator> target = self) Decide(*target, triggers, tid, value, old);
        });
  }

  void OnStateExit(Animator& animator, const AnimatorState&, int) override {
    animator.SetInt(paramSpriteTid, 0);
    animator.SetFloat(paramFavorValue, 0);
    animator.SetFloat(paramOldValue, 0);
    RoutineUtility::StopRoutine(m_DelayRoutine);
  }

  using Triggers = std::array<std::string, 3>;
  static void Decide(Animator& animator, const Triggers& triggers, Tid tid, double value, double old) {
    const auto& thresholds = NPCFavorTable::Get(tid)->favor_value;
    if (thresholds.empty()) throw Error(Format("NPCFavorTable {0} has no favor_value", tid));
    const auto largest = static_cast<float>(*std::ranges::max_element(thresholds));
    const double rise = value - old;
    const float low = largest * 0.1f, high = largest * 0.2f;
    if (rise < low) {
      animator.SetTrigger(triggers[0]);
    } else if (rise < high) {
      animator.SetTrigger(triggers[1]);
    } else {
      animator.SetTrigger(triggers[2]);
    }
  }

 private:
  RoutineHandle m_DelayRoutine;
};
DESCRIBE(StateMachineModifyParameterForFavor, "Project.Animator")
    .Field(FIELD(paramFavorValue), "参数名 - 好感度当前值")
    .Field(FIELD(paramOldValue), "参数名 - 变化前的值")
    .Field(FIELD(paramSpriteTid), "参数名 - 精灵编号")
    .Field(FIELD(paramSlight), "参数名 - 小幅增长")
    .Field(FIELD(paramModest), "参数名 - 中幅增长")
    .Field(FIELD(paramSignificantly), "参数名 - 大幅增长");

}  // namespace project

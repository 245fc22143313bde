/*
 * Drives one of the fight's animators into a bound state and keeps the effect's life in step with
 * it. Initialize loads the controller asynchronously, and the callback finds the fight's animator
 * that runs it; a Fire made before then is recorded and carried out on arrival. Fire leads to
 * Action, which sets the parameters, and ModifyParameters repeats them until a bound state is
 * current. OnStateEnter and OnStateExit then report that the fire counts or that the effect is
 * over. Bindings that are not main share a map by animator, so that a secondary animator is hidden
 * only after its last user leaves.
 */
#include "fight_scene/ability/animator_binding.h"

#include <charconv>

#include "display/animation/animation_clip.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/drawer_attributes.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"

namespace fight_scene::effect {

using display::Animator;
using display::AnimatorParameter;
using display::AnimatorState;

// "animatorAsset" is a field of the enclosing effect, not of Parameter, while "name" is the
// sibling field here.
DESCRIBE(FightEffectAnimatorBindingBase::Parameter, "Fight.Effect.FightEffectAnimatorBindingBase")
    .Field(FIELD(name), "参数名称", fight_scene::drawer::AnimatorParameterAttribute{"animatorAsset"})
    .Field(FIELD(value), "参数值", fight_scene::drawer::AnimatorParameterValueAttribute{"animatorAsset", "name"});
DESCRIBE(FightEffectAnimatorBindingBase, "Fight.Effect")
    .Field(FIELD(animatorAsset), "状态机资源对象", fight_scene::drawer::AnimatorControllerAutoSelectAttribute{})
    .Field(FIELD(layer), "状态机层级", fight_scene::drawer::AnimatorLayerIndexAttribute{"animatorAsset"});

namespace {

/// The non-main bindings that use each secondary animator, and whether one that left asked to hide it. Main thread.
struct Users {
  // Once set it stays set until the last binding leaves and the entry is erased.
  bool hide = false;
  // Plain pointers that own nothing, so a binding has to take itself out before it goes away;
  // HideAnimator and LeaveUsers do that.
  std::vector<FightEffectAnimatorBindingBase*> bindings;
};
std::unordered_map<const Animator*, Users>& AnimatorEffectsMap() {
  static std::unordered_map<const Animator*, Users> map;
  return map;
}

// Searches from the back, so of two parameters with the same name the later one is found. Returns
// null when there is none.
const AnimatorParameter* FindParameter(const Animator& animator, std::string_view name) {
  const auto parameters = animator.Parameters();
  for (size_t i = parameters.size(); i-- > 0;)
    if (parameters[i].name == name) return &parameters[i];
  return nullptr;
}

// The whole text must be a number that fits T, otherwise the result is zero: "12" gives 12, while
// "12a", " 12", "+12" and an empty text give 0.
template <class T>
T Parse(const std::string& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : T{};
}

}  // namespace

// Values are written only when they differ from the current one. A trigger is set whatever its
// text says, and a Bool is true only for the exact text "true", so "True" and "1" count as false.
void FightEffectAnimatorBindingBase::ApplyParameter(display::Animator& animator, const Parameter& parameter) {
  const AnimatorParameter* found = FindParameter(animator, parameter.name);
  if (!found) return;
  switch (found->type) {
    case AnimatorParameter::Type::Float: {
      const auto value = static_cast<float>(Parse<double>(parameter.value));
      if (std::abs(animator.GetFloat(found->name) - value) >= 0.00001f) animator.SetFloat(found->name, value);
      break;
    }
    case AnimatorParameter::Type::Int: {
      const auto value = Parse<int32_t>(parameter.value);
      if (animator.GetInt(found->name) != value) animator.SetInt(found->name, value);
      break;
    }
    case AnimatorParameter::Type::Bool: {
      const bool value = parameter.value == "true";
      if (animator.GetBool(found->name) != value) animator.SetBool(found->name, value);
      break;
    }
    case AnimatorParameter::Type::Trigger:
      animator.SetTrigger(found->name);
      break;
  }
}

// Empty names are skipped, so a list that holds only an empty name binds no state.
bool FightEffectAnimatorBindingBase::IsBound(const AnimatorState& state) const {
  const auto names = StateNames();
  for (size_t i = names.size(); i-- > 0;)
    if (!names[i].empty() && state.Is(names[i])) return true;
  return false;
}

bool FightEffectAnimatorBindingBase::CurrentIsBound() const {
  Ptr<display::Animator> animator = m_Animator.Get();
  return animator && IsBound(animator->CurrentState(layer));
}

// False until the load has found the animator, so every binding counts as secondary before that.
// Layer 0 of the main controller is main; layer 1 of the same controller is not.
bool FightEffectAnimatorBindingBase::IsMainEffect() const {
  Ptr<display::Animator> animator = m_Animator.Get();
  Ptr<fight_scene::Fight> fight = Fight();
  return animator && fight && animator->Controller() && Same(animator->Controller(), fight->MainAnimatorController()) &&
         layer == 0;
}

void FightEffectAnimatorBindingBase::Initialize() {
  m_Initialized = false;
  // The callback carries this number and Dispose raises it too. If Initialize makes it 1 and
  // Dispose makes it 2, a load that returns with 1 is dropped. The weak handle keeps a pending
  // load from holding the effect alive.
  const uint64_t life = ++m_Life;
  if (animatorAsset.empty()) return;
  orvanta::AssetManager::LoadAssetAsync<display::AnimatorController>(
      animatorAsset,
      [weak = Weak<FightEffectAnimatorBindingBase>(this), life](Ref<display::AnimatorController> loaded) {
        Ref<FightEffectAnimatorBindingBase> self = weak.Lock();
        if (self && self->m_Life == life) self->OnControllerLoaded(loaded);
      });
}

void FightEffectAnimatorBindingBase::OnControllerLoaded(Ref<display::AnimatorController> controller) {
  Ptr<fight_scene::Fight> fight = Fight();
  if (!fight || !fight->SceneObject()) return;
  if (controller) {
    const auto& animators = fight->Animators();
    // With several animators on the same controller, the last one in the fight's list is taken.
    for (size_t i = animators.size(); i-- > 0;) {
      Ptr<display::Animator> animator = animators[i].Get();
      if (animator && Same(animator->Controller(), controller)) {
        m_Animator = animator;
        break;
      }
    }
  }
  // Set even when no animator matched: the loading is finished, and from now on Fire refuses
  // instead of recording a fire that nothing would carry out.
  m_Initialized = true;
  if (m_Animator) {
    // A secondary animator that hides on over starts hidden unless another binding uses it. This
    // comes before Action, which makes the object active again for a fire recorded during the
    // load.
    HideAnimator();
    if (FireState() && fight->SceneObject()->IsActive()) Action();
  } else if (FireState()) {
    Over();
  }
}

// A secondary binding fires only while its ability is firing; a main one has no such condition.
// Returns false when there are no state names, the limits refuse or the animator is missing.
bool FightEffectAnimatorBindingBase::Fire(int64_t nowTime) {
  if (!IsMainEffect()) {
    Ptr<container::Ability> ability = ParentAbility();
    if (!ability || !ability->FireState()) return false;
  }
  if (StateNames().empty() || !CanFire()) return false;
  // Still loading: only the fire is recorded, and OnControllerLoaded runs Action for it or ends
  // it.
  if (!m_Initialized) return FightEffect::Fire(nowTime);
  Ptr<display::Animator> animator = m_Animator.Get();
  if (!animator) return false;
  // With two layers, layer 1 passes and layer 2 is refused. The count is compared only once the
  // animator is initialised.
  if (animator->IsInitialized() && layer >= animator->LayerCount()) return false;
  if (!animator->Enabled()) animator->SetEnabled(true);
  // Read before the fire begins, so the choice below rests on the state the animator was in before
  // Action touches its parameters.
  const AnimatorState current = animator->CurrentState(layer);
  FightEffect::Fire(nowTime);
  // Already in a bound state, so the fire counts at once. A state that does not loop also gets
  // Action, which applies the parameters again; a looping one is left to run on.
  if (IsBound(current)) {
    if (!current.loops) Action();
    DoFireOver();
  } else {
    Action();
  }
  return true;
}

// A running effect may fire again only if it allows interrupting itself and is not in a looping
// bound state. The limits are asked in either case.
bool FightEffectAnimatorBindingBase::CanFire() {
  if (FireState()) {
    if (!AllInterruptBySelf()) return false;
    Ptr<display::Animator> animator = m_Animator.Get();
    if (animator) {
      const AnimatorState current = animator->CurrentState(layer);
      if (IsBound(current) && current.loops) return false;
    }
  }
  return CheckLimit();
}

// A forced fire skips the limits because the animator has already entered the state.
bool FightEffectAnimatorBindingBase::CheckLimit() { return m_ForceFire || FightEffect::CheckLimit(); }

void FightEffectAnimatorBindingBase::Action() {
  Ptr<display::Animator> animator = m_Animator.Get();
  if (!animator) return;
  if (!animator->Owner()->ActiveSelf()) animator->Owner()->SetActive(true);
  // The search keeps a repeated fire from entering this binding twice; HideAnimator takes it out
  // again when the effect ends.
  if (!IsMainEffect()) {
    auto& users = AnimatorEffectsMap()[animator.Get()];
    if (std::find(users.bindings.begin(), users.bindings.end(), this) == users.bindings.end())
      users.bindings.push_back(this);
  }
  if (!m_ForceFire) {
    if (!Parameters().empty()) {
      const auto parameters = animator->Parameters();
      // Clears every trigger of the animator, not just those listed here, so one left over from
      // another effect cannot compete with the parameters set next.
      for (size_t i = parameters.size(); i-- > 0;)
        if (parameters[i].type == AnimatorParameter::Type::Trigger) animator->ResetTrigger(parameters[i].name);
      SetParameters();
      // The bound state is not reached yet, so the fire does not count here. ModifyParameters
      // takes over, and OnStateEnter calls DoFireOver on arrival.
      if (!CurrentIsBound()) {
        ModifyParameters();
        return;
      }
    } else if (!CurrentIsBound()) {
      return;
    }
  }
  DoFireOver();
}

// Applied from last to first, so the first entry has the final word on a repeated name: with speed
// 1 listed before speed 2, 2 is written and then 1.
void FightEffectAnimatorBindingBase::SetParameters() {
  Ptr<display::Animator> animator = m_Animator.Get();
  if (!animator) return;
  const auto parameters = Parameters();
  for (size_t i = parameters.size(); i-- > 0;) ApplyParameter(*animator, parameters[i]);
}

void FightEffectAnimatorBindingBase::ResetTriggers() {
  Ptr<display::Animator> animator = m_Animator.Get();
  if (!animator) return;
  for (const Parameter& parameter : Parameters())
    if (const AnimatorParameter* found = FindParameter(*animator, parameter.name);
        found && found->type == AnimatorParameter::Type::Trigger)
      animator->ResetTrigger(found->name);
}

// One step of a loop that schedules itself a frame later while the effect fires and no bound state
// is current. On arrival it resets the effect's own triggers, so that one still set does not start
// another transition.
void FightEffectAnimatorBindingBase::ModifyParameters() {
  m_WaitModifyParameter = false;
  if (!FireState()) return;
  Ptr<display::Animator> animator = m_Animator.Get();
  if (!animator || !animator->Owner()->IsActive() || !animator->Enabled()) {
    // An inactive or disabled animator stops the loop; the flag lets the next OnStateEnter on this
    // layer start it again.
    m_WaitModifyParameter = true;
    return;
  }
  if (!CurrentIsBound()) {
    SetParameters();
    // Triggers included, the parameters are applied every frame until the animator reaches a bound state.
    orvanta::RoutineUtility::DelayOneFrame(
        nullptr,
        [weak = Weak<FightEffectAnimatorBindingBase>(this)] {
          Ref<FightEffectAnimatorBindingBase> self = weak.Lock();
          if (self && self->Fight()) self->ModifyParameters();
        },
        "FightEffectAnimatorBindingBase.ModifyParameters");
    return;
  }
  ResetTriggers();
}

void FightEffectAnimatorBindingBase::OnStateEnter(display::Animator& animator, const AnimatorState& state,
                                                  int layerIndex) {
  const bool mine = layerIndex == layer && m_Animator.Is(&animator);
  if (!mine) return;
  // Holds the effect to the end of the method, whatever Fire or Over sets off.
  Ref<FightEffectAnimatorBindingBase> keep(this);
  if (m_WaitModifyParameter && FireState()) ModifyParameters();
  if (IsBound(state)) {
    if (!FireState()) {
      Ptr<container::Ability> ability = ParentAbility();
      if (ability && ability->FireState()) {
        // The animator came into a bound state without this effect firing, so the effect joins in
        // while its ability is firing. The flag makes Fire skip the limits and Action skip the
        // parameters, and it is cleared on leaving this scope.
        m_ForceFire = true;
        ScopeExit clear([this] { m_ForceFire = false; });
        Fire(orvanta::Time::NowMillisecond());
      }
    } else {
      DoFireOver();
    }
    return;
  }
  // Entering an unbound state ends the fire unless WaitFireState holds and the limits still pass,
  // which leaves room for states passed through on the way.
  if (FireState() && (!WaitFireState() || !CheckLimit())) Over();
}

void FightEffectAnimatorBindingBase::OnStateExit(display::Animator& animator, const AnimatorState& state,
                                                 int layerIndex) {
  const bool mine = layerIndex == layer && m_Animator.Is(&animator);
  if (!mine || !IsBound(state)) return;
  // Defers a step to the end of the frame. The handle is weak, and the step is dropped if the
  // effect or its fight is gone by then.
  auto later = [this](void (FightEffectAnimatorBindingBase::*step)()) {
    orvanta::RoutineUtility::EndOfFrameNextRun(
        nullptr,
        [weak = Weak<FightEffectAnimatorBindingBase>(this), step] {
          Ref<FightEffectAnimatorBindingBase> self = weak.Lock();
          if (self && self->Fight()) ((*self).*step)();
        },
        "FightEffectAnimatorBindingBase.OnStateExit");
  };
  if (FireState()) {
    // With a single name, leaving it is the end. With several, the next state may be bound too:
    // after a move from A to B, CheckAndOver finds B current and does nothing.
    if (StateNames().size() < 2) {
      Over();
    } else {
      later(&FightEffectAnimatorBindingBase::CheckAndOver);
    }
    return;
  }
  if (HideOnOver() && !IsMainEffect() && animator.Owner()->IsActive())
    later(&FightEffectAnimatorBindingBase::CheckAndHideAnimator);
}

void FightEffectAnimatorBindingBase::CheckAndOver() {
  if (m_Animator && !CurrentIsBound()) Over();
}

void FightEffectAnimatorBindingBase::CheckAndHideAnimator() {
  if (m_Animator && !CurrentIsBound()) HideAnimator();
}

// The animator is released before the base ends the effect, and this happens whatever the base
// returns.
bool FightEffectAnimatorBindingBase::Over() {
  if (m_ForceFire) ResetTriggers();
  DoFireOver();
  HideAnimator();
  return FightEffect::Over();
}

// Takes the binding out of the map without hiding anything. If others remain, its wish to hide is
// left for the last of them to carry out.
void FightEffectAnimatorBindingBase::LeaveUsers() {
  Ptr<display::Animator> animator = m_Animator.Get();
  auto& map = AnimatorEffectsMap();
  auto found = animator ? map.find(animator.Get()) : map.end();
  if (found == map.end()) return;
  std::erase(found->second.bindings, this);
  if (found->second.bindings.empty()) {
    map.erase(found);
  } else if (HideOnOver()) {
    found->second.hide = true;
  }
}

// Suppose A hides on over, B does not, and both use one animator. When A ends, the entry keeps
// hide = true and the object stays active for B; when B ends, the kept flag deactivates it.
void FightEffectAnimatorBindingBase::HideAnimator() {
  if (IsMainEffect()) return;
  bool hide = HideOnOver();
  Ptr<display::Animator> animator = m_Animator.Get();
  auto& map = AnimatorEffectsMap();
  if (auto found = animator ? map.find(animator.Get()) : map.end(); found != map.end()) {
    std::erase(found->second.bindings, this);
    hide = hide || found->second.hide;
    if (!found->second.bindings.empty()) {
      if (HideOnOver()) found->second.hide = true;
      return;  // others still use it
    }
    map.erase(found);
  }
  if (hide && animator) animator->Owner()->SetActive(false);
}

void FightEffectAnimatorBindingBase::Dispose() {
  // Must come before the handle is reset, since both IsMainEffect and the map lookup go through
  // m_Animator.
  if (!IsMainEffect()) LeaveUsers();
  m_Animator.Reset();
  m_Initialized = false;
  m_ForceFire = false;
  m_WaitModifyParameter = false;
  // Makes a load still under way return to a life that is over.
  ++m_Life;
}

}  // namespace fight_scene::effect

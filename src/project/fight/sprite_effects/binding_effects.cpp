// Effects that tie a sprite's animators to what it does: parameters by its move direction, a bool parameter that
// follows the player's controls, and an animation moved to a target position.
#include <cmath>
#include <optional>

#include "display/animation/animator.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/animator_binding.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/fight/sprite_effects/binding_effects.h"
#include "project/player_control/player_control_manager.h"

namespace project {

using fight_scene::effect::FightEffect;
using fight_scene::effect::FightEffectAnimatorBindingBase;

// The arc cosine yields only 0 to 180 degrees, so the sign of y tells the upper half from the
// lower; z is ignored. For (1, 1) it is acos(0.7071), 45 degrees, and the mask is Up and Right, 6.
// For (0, -1) it is 90, turned to -90, and the mask is Down, 8. A zero vector keeps angle 0 and so
// counts as Right.
uint32_t DirectionMaskOf(Vec3 direction) {
  const double lengths = std::sqrt(static_cast<double>(direction.x) * direction.x + direction.y * direction.y);
  double angle = 0;
  // The clamp keeps a quotient that rounding pushed just past 1 from making the arc cosine NaN.
  if (lengths >= 1e-15) angle = std::acos(std::clamp(direction.x / lengths, -1.0, 1.0)) * 57.29578;
  return DirectionMaskOfAngle(direction.y < 0 ? -angle : angle);
}

// Splits the circle into eight sectors of 45 degrees, each centred on a multiple of 45. Expects an
// angle from -180 to 180, as DirectionMaskOf makes it; larger values are not wrapped.
uint32_t DirectionMaskOfAngle(double angle) {
  using D = FightEffectAnimatorBindingsByDirection::Direction;
  auto mask = [](std::initializer_list<D> bits) {
    uint32_t out = 0;
    for (D bit : bits) out |= static_cast<uint32_t>(bit);
    return out;
  };
  if (angle > -22.5 && angle < 22.5) return mask({D::Right});
  if (angle >= 22.5 && angle <= 67.5) return mask({D::Up, D::Right});
  if (angle > 67.5 && angle < 112.5) return mask({D::Up});
  if (angle >= 112.5 && angle <= 157.5) return mask({D::Up, D::Left});
  // Left lies across the seam where 180 meets -180, hence two open ranges joined by an or.
  if (angle > 157.5 || angle < -157.5) return mask({D::Left});
  if (angle >= -157.5 && angle <= -112.5) return mask({D::Down, D::Left});
  if (angle > -112.5 && angle < -67.5) return mask({D::Down});
  // What remains is -67.5 to -22.5 with both borders: -22.5 fails the strict first test and ends
  // here as Down and Right, 10.
  return mask({D::Down, D::Right});
}

bool FightEffectAnimatorBindingsByDirection::Fire(int64_t nowTime) {
  const Ptr<fight_scene::Fight> fight = Fight();
  // Combined before the base fires, so that Parameters() already holds the entry for the present
  // direction. Without a fight the zero vector is used, which selects Right.
  CalcDirection(fight ? fight->MoveDirection() : Vec3{});
  return FightEffectAnimatorBindingBase::Fire(nowTime);
}

void FightEffectAnimatorBindingsByDirection::Initialize() {
  FightEffectAnimatorBindingBase::Initialize();
  // Subscribed for the effect's whole use rather than for each fire; the handler itself drops
  // changes that come while it is not firing.
  if (const Ptr<fight_scene::Fight> fight = Fight())
    m_DirectionWatch = fight->OnMoveDirectionChange.Subscribe(this, &Self::OnMoveDirectionChange);
}

void FightEffectAnimatorBindingsByDirection::Dispose() {
  FightEffectAnimatorBindingBase::Dispose();
  m_DirectionWatch = {};  // the combined list stays: used again, it starts from the last direction it matched
}

void FightEffectAnimatorBindingsByDirection::OnMoveDirectionChange(Vec3 direction) {
  // A direction shorter than 1e-5 has no usable angle and would read as Right. Skipping it lets a
  // sprite that stops keep the parameters of its last direction.
  if (!FireState() || direction.LengthSquared() < 1e-5f * 1e-5f) return;
  CalcDirection(direction);
  Action();
}

// Keeps one slot more than the common parameters, and the last slot belongs to the direction. With
// two common parameters and directions {2, 6}, a move at 45 degrees has mask 6, matches index 1
// and puts directionParameters[1] into slot 2.
void FightEffectAnimatorBindingsByDirection::CalcDirection(Vec3 direction) {
  const uint32_t mask = DirectionMaskOf(direction);
  // Resized only when the count differs, so the direction's slot survives a call that matches
  // nothing.
  if (m_Parameters.size() != parameters.size() + 1) m_Parameters.resize(parameters.size() + 1);
  std::copy(parameters.begin(), parameters.end(), m_Parameters.begin());
  for (size_t i = 0; i < directions.size(); ++i) {
    // The whole mask must be equal, not just share a bit: an entry of 4 does not match 6. The
    // first match ends the search, so a later duplicate has no effect.
    if (directions[i] != mask) continue;
    if (i < directionParameters.size()) m_Parameters.back() = directionParameters[i];
    break;
  }
}

// The returned span looks into m_Parameters, so it must not be kept across a CalcDirection that
// resizes the list.
std::span<const FightEffectAnimatorBindingBase::Parameter> FightEffectAnimatorBindingsByDirection::Parameters() const {
  // Before any direction matched, the last entry is empty, and the base skips a name the animator lacks.
  return m_Parameters;
}

DESCRIBE(FightEffectAnimatorBindingsByDirection, "Fight.Effect")
    .Menu("基础效果-状态机绑定根据移动方向")
    .Field(FIELD(allInterruptBySelf), "允许被自己打断",
           fight_scene::drawer::AnimatorStateNotLoopAttribute{"animatorAsset", "stateNames"})
    .Field(FIELD(hideOnOver), "结束后隐藏动画节点", fight_scene::drawer::AnimatorIsMainAttribute{"animatorAsset"})
    .Field(FIELD(stateNames), "状态名称", fight_scene::drawer::AnimatorStateNameAttribute{"animatorAsset", "layer"})
    .Field(FIELD(parameters), "通用状态参数")
    .Field(FIELD(directions))
    .Field(FIELD(directionParameters), "各方向参数");

namespace {

/// Keeps a bool parameter equal to whether the player holds one of the chosen controls, while it fires.
class FightEffectBoolAnimatorParameterBindPlayerControl : public FightEffect {
  REFLECTED(FightEffectBoolAnimatorParameterBindPlayerControl);

 public:
  std::string animatorAsset;
  std::string parameterName;
  // Bits that are tested against the player's current control entry; one shared bit is enough.
  uint32_t playerControl = 0;

  bool Fire(int64_t nowTime) override {
    // The animator is found only when the asset load answers, so a fire before that is refused.
    if (!m_Animator || parameterName.empty()) return false;
    FightEffect::Fire(nowTime);
    const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
    if (!manager) return true;
    // Called once by hand because the event tells only of later changes; a control already held at
    // the fire would otherwise go unnoticed.
    ControlTypeChange();
    m_ControlWatch = manager->ControlTypeChange.Subscribe(this, &Self::ControlTypeChange);
    return true;
  }

 protected:
  void Initialize() override {
    if (animatorAsset.empty()) return;
    orvanta::AssetManager::LoadAssetAsync<display::AnimatorController>(
        animatorAsset, [weak = Weak<Self>(this)](Ref<display::AnimatorController> loaded) {
          // The effect may be gone by the time the asset arrives, so the callback holds it weakly
          // and gives up if it cannot be locked.
          const Ref<Self> self = weak.Lock();
          const Ptr<fight_scene::Fight> fight = self ? self->Fight() : nullptr;
          if (!loaded || !fight || !fight->SceneObject()) return;
          const auto& animators = fight->Animators();
          // Walks from the back, so the last animator that uses the loaded controller wins when
          // several do.
          for (auto each = animators.rbegin(); each != animators.rend(); ++each) {
            if (!*each || !Same((*each)->Controller(), loaded)) continue;
            self->m_Animator = each->Get();
            return;
          }
        });
  }
  /// Disposed while firing, it lets go of the control events too.
  void Dispose() override {
    m_ControlWatch = {};
    m_Animator = nullptr;
  }

 private:
  void ControlTypeChange() {
    const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
    const Ptr<display::Animator> animator = m_Animator;
    if (!manager || !animator) return;
    // The size of the mask picks the list: values above DIRECTION_CONTROL are looked up among the
    // general controls, the others among the direction controls.
    const auto& list = playerControl > PlayerControlManager::DIRECTION_CONTROL ? manager->ControlTypeList()
                                                                               : manager->DirectionControlTypeList();
    const uint32_t entry = list.empty() ? 0 : list.back();
    // Only the newest entry at the back of the list counts. With a mask of 4, an entry of 6 gives
    // true and an entry of 3 gives false; an empty list reads as 0 and gives false.
    animator->SetBool(parameterName, (entry & playerControl) != 0);
  }
  void UndoFire() override {
    // The watch goes first, so that no control event can raise the parameter again after it is set
    // to false.
    m_ControlWatch = {};
    if (const Ptr<display::Animator> animator = m_Animator; animator && !parameterName.empty())
      animator->SetBool(parameterName, false);
  }

  Weak<display::Animator> m_Animator;
  Subscription m_ControlWatch;
};
DESCRIBE(FightEffectBoolAnimatorParameterBindPlayerControl, "Fight.Effect")
    .Menu("基础效果-布尔类型状态机参数绑定指定操作类型")
    .Field(FIELD(animatorAsset), "状态机资源对象", fight_scene::drawer::AnimatorControllerAutoSelectAttribute{})
    .Field(FIELD(parameterName), "参数名称", fight_scene::drawer::AnimatorParameterAttribute{"animatorAsset"})
    .Field(FIELD(playerControl), "操控类型");

}  // namespace

bool FightEffectAnimationToTargetPosition::Fire(int64_t nowTime) {
  // A target must have been handed over with SetTargetPosition first; without one the effect does
  // not fire.
  if (!m_TargetPosition) return false;
  SetAnimationPosition();
  return FightEffect::Fire(nowTime);
}

void FightEffectAnimationToTargetPosition::SetAnimationPosition() {
  Ptr<fight_scene::ParentNode> node = Parent();
  // When the parent is itself an effect, the search moves up one level, so the binding is looked
  // for among the children of that effect's parent.
  if (const Ptr<FightEffect> parentEffect = As<FightEffect>(node)) node = parentEffect->Parent();
  if (node) {
    if (const Ptr<FightEffectAnimatorBindingBase> binding =
            As<FightEffectAnimatorBindingBase>(node->GetChild(effectId)))
      m_Animation = binding->Animator();
  }
  const Ptr<display::Animator> animation = m_Animation;
  // The offset is added to the target: (3, 1, 0) with an offset of (0, 2, 0) puts the animator at
  // (3, 3, 0).
  if (animation && m_TargetPosition) animation->GetTransform()->SetPosition(*m_TargetPosition + RelativePosition);
}

// Dropping the target too means that a reused effect cannot fire at the old position; it needs a
// new one first.
void FightEffectAnimationToTargetPosition::Dispose() {
  m_Animation = nullptr;
  m_TargetPosition.reset();
}

DESCRIBE(FightEffectAnimationToTargetPosition, "Fight.Effect")
    .Menu("基础效果-设置动画到目标位置")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(RelativePosition), "相对目标位置偏移")
    .Field(FIELD(effectId), "指定的效果");

}  // namespace project

// The game's animator effects: a binding whose speed follows an attribute, and parameters set when an ability ends.
#include "display/animation/animation_clip.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/animator_bindings.h"
#include "fight_scene/drawer_attributes.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"

namespace project {

using fight_scene::effect::FightEffectAnimatorBindingBase;

/// A binding whose shortest playing clip lasts as many milliseconds as the fight's attribute says.
class FightEffectAnimatorBindingForShake : public fight_scene::effect::FightEffectAnimatorBinding,
                                           public fight_scene::IUpdate {
  // The speed is worked out anew on every Update while the effect is firing, so it follows changes
  // in the attribute and in the playing clips.
  REFLECTED(FightEffectAnimatorBindingForShake);

 public:
  /// A fight attribute id.
  int64_t attribute = 0;

  void Update() override {
    Ptr<display::Animator> animator = Animator();
    Ptr<fight_scene::Fight> fight = Fight();
    if (!FireState() || WaitFireState() || !animator || !fight) return;
    Ref<Int64> value = fight->Attr().AttributeMap->GetItem(attribute);
    // A missing or zero value leaves the speed as it was; zero would also divide by zero below.
    if (!value || value->Value() == 0) return;
    const auto clips = animator->PlayingClips(layer);
    if (clips.empty()) return;
    float shortest = clips[0]->Length();
    for (const auto& clip : clips) shortest = std::min(shortest, clip->Length());
    // Clip length is in seconds and the attribute in milliseconds, hence the 1000. A clip of 0.5
    // with an attribute of 250 gives speed 2, so it plays in 0.25 seconds.
    animator->speed = shortest / static_cast<float>(value->Value()) * 1000;
  }
  bool Over() override {
    // The base decides when the binding is over. Until then the speed must stay; after that it
    // goes back to 1, because it applies to the whole animator and would also alter later
    // animations.
    if (!FightEffectAnimatorBinding::Over()) return false;
    if (Ptr<display::Animator> animator = Animator()) animator->speed = 1;
    return true;
  }
};

/// Sets the animator's parameters when its ability ends, once for each fire.
class FightEffectAnimatorParameterOnAbilityOver : public fight_scene::effect::FightEffect {
  // Initialize finds the animator through its controller, Fire hooks the end of the ability, and
  // OnAbilityOver applies the parameters. If the controller has not loaded by then, nothing is
  // set.
  REFLECTED(FightEffectAnimatorParameterOnAbilityOver);

 public:
  std::string animatorAsset;
  std::vector<FightEffectAnimatorBindingBase::Parameter> parameters;

  bool Fire(int64_t nowTime) override {
    if (!FightEffect::Fire(nowTime)) return false;
    if (auto ability = ParentAbility()) {
      // Removing first keeps a single handler when the effect fires again before the ability ends,
      // so the parameters are applied once. An effect without a parent ability still reports that
      // it fired.
      ability->OverEvent.Remove(this, &FightEffectAnimatorParameterOnAbilityOver::OnAbilityOver);
      ability->OverEvent.Add(this, &FightEffectAnimatorParameterOnAbilityOver::OnAbilityOver);
    }
    return true;
  }

 protected:
  void Initialize() override {
    if (animatorAsset.empty()) return;
    // The load may finish after the effect is gone, so the callback holds it weakly and checks
    // effect, fight and scene object before using them.
    orvanta::AssetManager::LoadAssetAsync<display::AnimatorController>(
        animatorAsset,
        [weak = Weak<FightEffectAnimatorParameterOnAbilityOver>(this)](Ref<display::AnimatorController> controller) {
          Ref<FightEffectAnimatorParameterOnAbilityOver> self = weak.Lock();
          Ptr<fight_scene::Fight> fight = self ? self->Fight() : nullptr;
          if (!fight || !fight->SceneObject() || !controller) return;
          const auto& animators = fight->Animators();
          // Walks backwards, so of several animators with this controller the last in the list is
          // taken.
          for (size_t i = animators.size(); i-- > 0;) {
            if (Ptr<display::Animator> animator = animators[i].Get();
                animator && Same(animator->Controller(), controller)) {
              self->m_Animator = animator;
              return;
            }
          }
        });
  }
  void Dispose() override { m_Animator.Reset(); }

 private:
  void OnAbilityOver(Ptr<fight_scene::container::Ability> ability) {
    // Unhooks itself, so a later end of the same ability does nothing unless the effect has fired
    // again.
    ability->OverEvent.Remove(this, &FightEffectAnimatorParameterOnAbilityOver::OnAbilityOver);
    Ptr<display::Animator> animator = m_Animator.Get();
    if (!animator || !animator->IsInitialized()) return;
    // Applies from last to first; if two entries set the same parameter to different values, the
    // one listed earlier is applied last.
    for (size_t i = parameters.size(); i-- > 0;)
      FightEffectAnimatorBindingBase::ApplyParameter(*animator, parameters[i]);
  }

  Weak<display::Animator> m_Animator;
};

DESCRIBE(FightEffectAnimatorBindingForShake, "Project.Fight.Effect")
    .Menu("基础效果-状态机绑定[前后摇]")
    .Field(FIELD(attribute), "前后摇属性");
DESCRIBE(FightEffectAnimatorParameterOnAbilityOver, "Project.Fight.Effect")
    .Menu("基础效果-设置状态机参数[技能结束设置]")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability"}})
    .Field(FIELD(animatorAsset), "状态机资源对象", fight_scene::drawer::AnimatorControllerAutoSelectAttribute{})
    .Field(FIELD(parameters));

}  // namespace project

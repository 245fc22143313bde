// The fight runtime of one scene entity: its abilities and buffs, its attribute maps, and the lists through which their
// effects and limits hear of frames, attacks and animator states. See docs/game/fight.md.
#pragma once

#include <functional>
#include <unordered_map>

#include "base/math/vec.h"
#include "fight_scene/common.h"
#include "orvanta/data_structure/dictionary.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/fight/attribute.h"

namespace display {
class Animator;
class AnimatorController;
struct AnimatorState;
}  // namespace display
namespace engine {
class SceneObject;
}  // namespace engine

namespace fight_scene {

class Fight;
namespace container {
class Ability;
class Buff;
}  // namespace container
namespace asset {
class AbilitiesAsset;
}  // namespace asset

// The listener interfaces. Effects and limits implement any of them and register with their fight when initialised.

class IUpdate {
 public:
  virtual void Update() = 0;

 protected:
  ~IUpdate() = default;
};

class IFixedUpdate {
 public:
  virtual void FixedUpdate() = 0;

 protected:
  ~IFixedUpdate() = default;
};

class ILateUpdate {
 public:
  virtual void LateUpdate() = 0;

 protected:
  ~ILateUpdate() = default;
};

/// Told when its fight attacks. The fight sets the target and the state around each call.
class IAttack {
 public:
  Ptr<Fight> AttackTarget() const { return m_AttackTarget; }
  void SetAttackTarget(Ptr<Fight> target) { m_AttackTarget = target.Get(); }
  bool AttackBeginState() const { return m_AttackBeginState; }
  void SetAttackBeginState(bool state) { m_AttackBeginState = state; }
  virtual void AttackBegin(Ptr<Fight> target) = 0;
  virtual void AttackEnd(Ptr<Fight> target) = 0;

 protected:
  ~IAttack() = default;

 private:
  Fight* m_AttackTarget = nullptr;  // only between the fight's calls; cleared by AttackEnd
  bool m_AttackBeginState = false;
};

/// Told when its fight is attacked.
class IAttacked {
 public:
  Ptr<Fight> Attacker() const { return m_Attacker; }
  void SetAttacker(Ptr<Fight> attacker) { m_Attacker = attacker.Get(); }
  bool AttackedBeginState() const { return m_AttackedBeginState; }
  void SetAttackedBeginState(bool state) { m_AttackedBeginState = state; }
  virtual void AttackedBegin(Ptr<Fight> attacker) = 0;
  virtual void AttackedEnd(Ptr<Fight> attacker) = 0;

 protected:
  ~IAttacked() = default;

 private:
  Fight* m_Attacker = nullptr;
  bool m_AttackedBeginState = false;
};

class IStateMachineChange {
 public:
  virtual void OnStateEnter(display::Animator& animator, const display::AnimatorState& state, int layerIndex) = 0;
  virtual void OnStateExit(display::Animator& animator, const display::AnimatorState& state, int layerIndex) = 0;

 protected:
  ~IStateMachineChange() = default;
};

class IStateMachineInitialize {
 public:
  virtual void OnStateMachineEnter(display::Animator& animator, int32_t stateMachinePathHash) = 0;
  virtual void OnStateMachineExit(display::Animator& animator, int32_t stateMachinePathHash) = 0;

 protected:
  ~IStateMachineInitialize() = default;
};

/// A plain object owned by its entity, which sets the hooks, fills the maps, and calls Initialize, the three passes and
/// Dispose. Main thread, but for the copying of abilities in Initialize.
class Fight : public RefCounted {
 public:
  using Attribute = fight::Attribute;

  using HpGetterFunction = std::function<Ref<Int64>(const fight::AttributeMap& map)>;
  using VelocityGetterFunction = std::function<float(const fight::AttributeMap& map)>;

  Fight() = default;
  ~Fight() override;

  Ptr<engine::SceneObject> SceneObject() const;
  Ptr<RefCounted> CustomData() const { return m_CustomData; }
  const Ref<display::AnimatorController>& MainAnimatorController() const { return m_MainAnimatorController; }
  const std::vector<Ref<container::Ability>>& FiredAbilityList() const { return m_FiredAbilityList; }
  const std::vector<Ref<container::Ability>>& AbilityList() const { return m_AbilityList; }
  const std::vector<Ref<container::Buff>>& BuffList() const { return m_BuffList; }
  const std::vector<Weak<display::Animator>>& Animators() const { return m_Animators; }
  Attribute& Attr() { return m_Attr; }
  const Attribute& Attr() const { return m_Attr; }
  Ptr<Fight> Attacker() const { return m_Attacker; }
  int32_t AttackedFrameCount() const { return m_AttackedFrameCount; }

  // The owner's hooks; each may stay unset, which gives the neutral value.
  HpGetterFunction HpGetter;
  VelocityGetterFunction MoveVelocityGetter;
  std::function<void(Attribute& attributes, bool state)> InvincibleSetter;
  std::function<void(Vec3 position)> PositionSetter;
  std::function<bool(Attribute& attacker, Attribute& target)> CalcHarm;

  int64_t Hp() const;
  int64_t MaxHp() const;
  float Velocity() const;
  Vec3 LookAtDirection() const { return m_LookAtDirection; }
  Vec3 MoveDirection() const { return m_MoveDirection; }
  void SetMoveDirection(Vec3 direction);

  /// Copies the asset's abilities on the worker, then attaches and initialises them here; `callback` follows. Without
  /// an asset the callback runs at once.
  void Initialize(Ptr<engine::SceneObject> sceneObject, Ptr<asset::AbilitiesAsset> abilitiesAsset,
                  Ptr<RefCounted> customData, std::function<void()> callback = {});
  void Dispose();
  /// Whether the fight is between Initialize and Dispose.
  bool IsInitialized() const { return m_Initialized; }
  /// Changes with every Initialize and Dispose: whatever runs later compares it with what it saw.
  uint64_t Serial() const { return m_Serial; }

  void SetPosition(Vec3 position);
  void SetInvincible(bool state);
  bool ApplyingHarm(Ptr<Fight> attacker);
  void AttackBegin(Ptr<Fight> target);
  void AttackEnd(Ptr<Fight> target);
  void DoInAttackBeginOver(std::function<void()> action);
  void DoInAttackEndOver(std::function<void()> action);

  void AddAbility(Ptr<container::Ability> ability);
  void RemoveAbility(Ptr<container::Ability> ability);
  void AddBuff(Ptr<container::Buff> buff);
  void RemoveBuff(Ptr<container::Buff> buff);
  void AddToFiredAbilities(Ptr<container::Ability> ability);
  void RemoveFromFiredAbilities(Ptr<container::Ability> ability);
  const std::vector<Ref<container::Ability>>& GetFiredAbilities() const { return m_FiredAbilityList; }
  void AddAnimator(Ptr<display::Animator> animator);

  void RegisterUpdate(IUpdate* listener);
  void UnRegisterUpdate(IUpdate* listener);
  void RegisterFixedUpdate(IFixedUpdate* listener);
  void UnRegisterFixedUpdate(IFixedUpdate* listener);
  void RegisterLateUpdate(ILateUpdate* listener);
  void UnRegisterLateUpdate(ILateUpdate* listener);
  void RegisterAttack(IAttack* listener);
  void UnRegisterAttack(IAttack* listener);
  void RegisterAttacked(IAttacked* listener);
  void UnRegisterAttacked(IAttacked* listener);
  void RegisterStateMachineInitialize(IStateMachineInitialize* listener);
  void UnRegisterStateMachineInitialize(IStateMachineInitialize* listener);
  void RegisterStateMachineChange(IStateMachineChange* listener);
  void UnRegisterStateMachineChange(IStateMachineChange* listener);

  void Update();
  void FixedUpdate();
  void LateUpdate();

  // The animator dispatch, from the state behaviour: reaches every fight that registered the animator.
  static void StateEnter(display::Animator& animator, const display::AnimatorState& state, int layerIndex);
  static void StateExit(display::Animator& animator, const display::AnimatorState& state, int layerIndex);
  static void StateMachineEnter(display::Animator& animator, int32_t stateMachinePathHash);
  static void StateMachineExit(display::Animator& animator, int32_t stateMachinePathHash);
  /// The fights that registered an animator, in order; empty for one that none registered.
  static std::vector<Ptr<Fight>> FightsOf(const display::Animator& animator);

  Event<Vec3> OnLookAtDirectionChange;
  Event<Vec3> OnMoveDirectionChange;
  Event<display::Animator&, const display::AnimatorState&, int> OnStateEnter;
  Event<display::Animator&, const display::AnimatorState&, int> OnStateExit;
  Event<display::Animator&, int32_t> OnStateMachineEnter;
  Event<display::Animator&, int32_t> OnStateMachineExit;
  Event<Ptr<container::Buff>> BuffAddEvent;
  Event<Ptr<container::Buff>> BuffRemoveEvent;

 private:
  template <class Listener>
  void ListenAttack(std::vector<Listener*>& list, Listener* listener);
  void CompleteInitialize(uint64_t serial, std::vector<Ref<container::Ability>>& copies,
                          const std::function<void()>& callback);
  void ForgetAnimators();

  Weak<engine::SceneObject> m_SceneObject;
  Weak<RefCounted> m_CustomData;
  Ref<display::AnimatorController> m_MainAnimatorController;
  std::vector<Ref<container::Ability>> m_FiredAbilityList;
  std::vector<Ref<container::Ability>> m_AbilityList;
  std::vector<Ref<container::Buff>> m_BuffList;
  std::vector<Weak<display::Animator>> m_Animators;
  Attribute m_Attr;
  Weak<Fight> m_Attacker;
  int32_t m_AttackedFrameCount = 0;
  Vec3 m_LookAtDirection{1, 0, 0};
  // The nodes in these lists are owned by the abilities and buffs above, and leave the lists when disposed.
  std::vector<IUpdate*> m_UpdateList;
  std::vector<IFixedUpdate*> m_FixedUpdateList;
  std::vector<ILateUpdate*> m_LateUpdateList;
  std::vector<IAttack*> m_AttackList;
  std::vector<IAttacked*> m_AttackedList;
  std::vector<IStateMachineInitialize*> m_StateMachineInitializeList;
  std::vector<IStateMachineChange*> m_StateMachineChangeList;
  std::vector<std::function<void()>> m_AttackBeginCallback;
  std::vector<std::function<void()>> m_AttackEndCallback;
  Vec3 m_MoveDirection{1, 0, 0};
  uint64_t m_Serial = 0;
  bool m_Initialized = false;
};

}  // namespace fight_scene

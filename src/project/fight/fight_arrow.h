// The player's arrow: it flies under the physics, harms what it touches for the player, stops at its first target, an
// obstacle or the end of its range, reports the hit and removes itself once its disappear animation is over.
#pragma once

#include "engine/scene/component.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"
#include "rules/protobuf/net_scene.pb.h"

namespace display {
class Animator;
class Collider;
class PhysicsBody;
}  // namespace display

namespace fight_scene {
class Fight;
}  // namespace fight_scene
namespace fight_scene::component {
class TriggerAttach2D;
}  // namespace fight_scene::component

namespace project {

class SpriteFight;
class SpritePlayer;

/// Main thread. Its object carries a 2D rigid body.
class FightArrow : public Component {
  REFLECTED(FightArrow);

 public:
  Weak<fight_scene::component::TriggerAttach2D> attach;
  Weak<display::Animator> animator;
  /// The sprite types it can hit.
  std::vector<int64_t> spriteTypes;

  /// The weapon whose durability the shot uses, and the launch velocity; before the arrow is enabled.
  void Aim(Ref<orvanta::Resource> weapon, Vec2 velocity) {
    m_Weapon = std::move(weapon);
    m_LaunchVelocity = velocity;
  }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void OnAttackTriggerEnter2D(Ptr<Collider> collider);
  void OnAttackTriggerExit2D(Ptr<Collider> collider);
  void AttackBegin(Ptr<fight_scene::Fight> target);
  void AttackEnd(Ptr<fight_scene::Fight> target, bool destroy);
  void Disappear();
  void Unsubscribe();
  void Stop();

  Ref<orvanta::Resource> m_Weapon;
  Vec2 m_LaunchVelocity;
  Vec2 m_StartPosition;
  Weak<SpritePlayer> m_SpritePlayer;
  Weak<display::PhysicsBody> m_Rigidbody2D;
  /// Targets in contact, by the collider they entered by; none while disabled or once disappeared.
  std::optional<OrderedMap<Weak<SpriteFight>, Weak<Collider>>> m_FightAttackMap;
  pb::net_scene_sub_durability m_RequestParameter;
  bool m_Subscribed = false;
  /// The report is out, and with its answer the weapon's pre-deduction goes back.
  bool m_Reported = false;
};

}  // namespace project

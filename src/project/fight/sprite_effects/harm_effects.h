// The effects that turn an attack pairing into harm. Each kind of target has its own; these are the ones whose
// events others may hear.
#pragma once

#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/fight.h"
#include "project/common.h"

namespace rules::pb {
class net_scene_sub_durability_back;
class resource;
}  // namespace rules::pb

namespace project {

class SpriteAlive;

/// The family's base. A harm effect goes into its container before the first animator binding there.
class FightEffectHarm : public fight_scene::effect::FightEffect, public fight_scene::IAttack {
  REFLECTED(FightEffectHarm);

 public:
  std::span<const TypeInfo* const> BeforeAt() const override;
  /// One hit when the pairing opens.
  void AttackBegin(Ptr<fight_scene::Fight> target) override { m_AttackState = Hit(target); }

 protected:
  /// One hit while firing; says whether it landed.
  bool Hit(Ptr<fight_scene::Fight> target);
  /// Whether the pairing that `target` closes opened with a hit that landed.
  bool Landed(Ptr<fight_scene::Fight> target) const { return m_AttackState && target; }
  /// The harm number, when the hit did harm.
  void ShowNumber(Ptr<fight_scene::Fight> target);
  /// Cancels the ability once the fight's attack-end walk is over, when the target has died.
  void OverAfterDeath(Ptr<fight_scene::Fight> target);
  /// The close of a landed hit: the harm number, and with `overAfterDeath` the end of the ability at a death.
  void CloseHit(Ptr<fight_scene::Fight> target, bool overAfterDeath) {
    ShowNumber(target);
    if (overAfterDeath) OverAfterDeath(target);
  }

  /// The last AttackBegin landed its hit.
  bool m_AttackState = false;
};

/// Ordinary combat; the model of the family.
class FightEffectHarmNormal : public FightEffectHarm {
  REFLECTED(FightEffectHarmNormal);

 public:
  bool overAfterTargetDeath = false;

  /// The attacker and the target, at the close of each pairing that landed.
  static inline Event<Ptr<fight_scene::Fight>, Ptr<fight_scene::Fight>> OnMosAttack;

  bool Fire(int64_t nowTime) override { return CanFire() && FightEffect::Fire(nowTime); }
  void AttackEnd(Ptr<fight_scene::Fight> target) override;
};

/// Collectable points: a landed hit is sent to the server, whose reply sets the point's presence and flies what it
/// yields into the bag.
class FightEffectHarmCollection : public FightEffectHarm {
  REFLECTED(FightEffectHarmCollection);

 public:
  std::string resourceFlyTemplate;

  /// The collected sprite, none when it went before the reply came, and what the hit yields.
  static inline Event<Ptr<SpriteAlive>, const std::vector<pb::resource>&> OnCollectEnd;

  void AttackEnd(Ptr<fight_scene::Fight> target) override;

 private:
  void OnReply(const pb::net_scene_sub_durability_back& back, Ptr<SpriteAlive> sprite, int64_t sceneTid, Vec3 position);
};

}  // namespace project

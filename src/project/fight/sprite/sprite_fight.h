#pragma once

#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// A living sprite that can be hit, die and come back. Its own collider follows its life, visibility and
/// interaction; a sprite made at run time dies when its hit points run out, an authored one when the scene state says.
class SpriteFight : public SpriteAlive {
  REFLECTED(SpriteFight);

 public:
  /// Asks the regional generator to regenerate this sprite; called on death.
  std::function<void(Ptr<SpriteFight>)> OnFlush;
  bool InteractionStateIgnoreDeath = false;
  /// When set, this class leaves the enabled flag of its collider alone.
  bool ColliderStateIgnoreDeath = false;
  Event<Ptr<SpriteFight>> OnAttackerAdd;
  Event<Ptr<SpriteFight>> OnAttackerRemove;

  int64_t FightAttributeTid() const override;
  /// The shortest and longest regeneration times of its FightSpriteTable row; (0, 0) without one.
  virtual Vec2i GetFlushTime() const;
  virtual void OnHpChange(Ptr<Object> value, const int64_t& oldHp, const int64_t& hp);
  void DoOnFlush();

  std::vector<Ptr<SpriteFight>> AttackerList() const;
  void AddAttacker(Ptr<SpriteFight> attacker);
  void RemoveAttacker(Ptr<SpriteFight> attacker);

  void SetActive(bool state) override;
  void SetVisible(bool state) override;
  void SetInteractionState(bool state) override;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

  /// Hit points below 1 after a revival are set to the maximum.
  void RefillHp();

 private:
  void ApplyColliderRule(bool enabled);

  Weak<Collider> m_Collider2D;
  struct Attacker {
    Weak<SpriteFight> sprite;
    Subscription activity;
  };
  std::vector<Attacker> m_AttackerList;
  Weak<Int64> m_WatchedHp;
  Subscription m_HpWatch;
};

}  // namespace project

// The harm numbers above hit sprites: one animated text for each number, kept in a pool for normal and one for
// critical hits.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace display {
class Animator;
}  // namespace display

namespace project {

class SpriteAlive;

/// One per scene that shows fights; reached through the static ShowHarm. Main thread.
class FightFlyTextShow : public Component {
  REFLECTED(FightFlyTextShow);

 public:
  std::string normalHarmTemplate;
  std::string criticalHarmTemplate;

  /// Shows the number above the victim, when the attacker or the victim is the player and the victim fights.
  static void ShowHarm(Ptr<SpriteAlive> attacker, Ptr<SpriteAlive> victim, int64_t harm, bool isCritical);
  /// Shows one number under the transform.
  void ShowHarm(Ptr<Transform> targetTransform, int64_t harm, bool isCritical);

  /// The enabled instance, or none.
  static Ptr<FightFlyTextShow> Instance() { return s_Instance; }

 protected:
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;
  /// After everything has moved, so that a sprite that turned this frame does not turn its numbers for a frame.
  void OnLateUpdate() override;

 private:
  using Pool = std::vector<Weak<SceneObject>>;
  struct Running {
    Weak<SceneObject> text;
    bool critical = false;
  };

  void Show(Ptr<SceneObject> text, bool critical, Ptr<Transform> anchor, int64_t harm);
  Pool& PoolOf(bool critical) { return critical ? m_CriticalHarmStack : m_NormalHarmStack; }

  static inline Weak<FightFlyTextShow> s_Instance;

  Weak<SceneObject> m_Cache;
  Pool m_NormalHarmStack;
  Pool m_CriticalHarmStack;
  std::vector<Weak<display::Animator>> m_RunningList;
  OrderedMap<Weak<display::Animator>, Running> m_RunningMap;
};

}  // namespace project

// Effects that tell the fishing presentation what happened, and one that holds its owner still while it fires.
#include "project/fight/sprite_effects/state_effects.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "project/common.h"

namespace project {

using fight_scene::effect::FightEffect;

bool FightEffectForFishingEndPrematurely::Fire(int64_t) {
  // The base is not called: it never fires, so that it may be fired again at once.
  OnFishingEndPrematurely.Raise();
  return true;
}
DESCRIBE(FightEffectForFishingEndPrematurely, "Fight.Effect")
    .Menu("事件效果-通知钓鱼提前收杆")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability"}});

bool FightEffectForFishingFail::Fire(int64_t) {
  OnFishingFail.Raise();
  return true;
}
DESCRIBE(FightEffectForFishingFail, "Fight.Effect")
    .Menu("事件效果-通知钓鱼失败")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability"}});

namespace {

/// Holds the fight's 2D body still from its fire to its end.
class FightEffectStopMove : public FightEffect, public fight_scene::IUpdate {
  REFLECTED(FightEffectStopMove);

 public:
  bool Fire(int64_t nowTime) override {
    if (!CanFire()) return false;
    if (const Ptr<PhysicsBody> body = m_Rigidbody2D) body->SetVelocity({});
    return FightEffect::Fire(nowTime);
  }
  void Update() override {
    if (const Ptr<PhysicsBody> body = m_Rigidbody2D; body && FireState()) body->SetVelocity({});
  }

 protected:
  void Initialize() override {
    const Ptr<fight_scene::Fight> fight = Fight();
    if (const Ptr<SceneObject> owner = fight ? fight->SceneObject() : nullptr)
      m_Rigidbody2D = owner->FindInChildren<PhysicsBody>();
  }
  void Dispose() override { m_Rigidbody2D = nullptr; }

 private:
  Weak<PhysicsBody> m_Rigidbody2D;
};
DESCRIBE(FightEffectStopMove, "Fight.Effect")
    .Menu("基础效果-停止移动（2D俯视角）")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});

}  // namespace
}  // namespace project

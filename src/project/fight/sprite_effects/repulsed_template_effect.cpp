// A template placed where the entity is hit, turned away from its attacker: dust thrown back by a blow.
#include "engine/assets/template.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/by_attack.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"

namespace project {

namespace {

/// From (1, 0) to `v`, in degrees, positive above the x axis.
float SignedAngle(Vec2 v) {
  const float lengths = v.Length();
  // A zero vector has no angle and would divide by zero below, so it counts as pointing along the
  // x axis.
  if (lengths < 1e-15f) return 0;
  // Rounding can carry the quotient just past 1, where acos gives NaN; the clamp prevents that.
  const float angle = std::acos(std::clamp(v.x / lengths, -1.0f, 1.0f)) * kDegreesPerRadian;
  // acos yields only 0 to 180, so the sign comes from y: (0, -2) gives 90, then -90.
  return v.y >= 0 ? angle : -angle;
}

}  // namespace

class FightEffectLoadTemplateAttackedForRepulsed : public fight_scene::effect::FightEffectByAttacked {
  REFLECTED(FightEffectLoadTemplateAttackedForRepulsed);

 public:
  std::string asset;
  /// Where the template's artwork points.
  Vec2 direction{1, 0};
  /// From the entity to where the template is placed.
  Vec2 offset;
  // Turns the entity's own move direction, not the template.
  bool faceAttacker = false;
  bool followSelf = false;
  /// Orients by mirroring x instead of rotating.
  bool onlyOverturnX = false;

 protected:
  bool FireByAttacked(int64_t nowTime) override {
    FightEffect::Fire(nowTime);
    Ptr<fight_scene::Fight> fight = Fight();
    Ptr<fight_scene::Fight> attacker = Attacker();
    Ptr<SceneObject> owner = fight ? fight->SceneObject() : nullptr;
    Ptr<SceneObject> from = attacker ? attacker->SceneObject() : nullptr;
    if (!owner || !from) return false;
    const Vec3 o = owner->GetTransform()->Position();
    // Taken at the moment of the hit, so the spot doesn't shift if the entity moves while the
    // asset loads.
    const Vec3 s{o.x + offset.x, o.y + offset.y, o.z};
    Vec3 r = s - from->GetTransform()->Position();
    // With the attacker on the same spot in the plane there is no direction to take, so the blow
    // counts as going right.
    if (Vec2{r.x, r.y}.Length() < 0.001f) r = {1, 0, 0};
    const float length = r.Length();
    r = length > 1e-5f ? r / length : Vec3{};
    // The load may finish after this effect is gone, hence the weak reference and the copies of s
    // and r.
    orvanta::AssetManager::LoadAssetAsync<Template>(
        asset, [weak = Weak<FightEffectLoadTemplateAttackedForRepulsed>(this), s, r](Ref<Template> loaded) {
          Ref<FightEffectLoadTemplateAttackedForRepulsed> self = weak.Lock();
          if (self && loaded) self->Place(*loaded, s, r);
        });
    return true;
  }

 private:
  void Place(Template& loaded, Vec3 s, Vec3 r) {
    Ptr<fight_scene::Fight> fight = Fight();
    Ptr<SceneObject> owner = fight ? fight->SceneObject() : nullptr;
    if (!owner) return;
    Ptr<SceneObject> instance = loaded.Instantiate();
    instance->GetTransform()->SetPosition(s);
    // r runs from the attacker to the spot, so its opposite faces the attacker.
    if (faceAttacker) fight->SetMoveDirection(-r);
    instance->MoveToScene(owner->GetScene());
    if (followSelf) instance->SetParent(owner);
    if (onlyOverturnX) {
      instance->GetTransform()->SetLocalAngles({});
      const float d = direction.x < 0 ? -1.0f : 1.0f;
      // Artwork pointing left has d = -1: a blow to the right gives x scale -1 and mirrors it, a
      // blow to the left gives 1. An r.x of 0 counts as left.
      instance->GetTransform()->SetLocalScale({r.x > 0 ? d : -d, direction.y < 0 ? -1.0f : 1.0f, 1});
    } else {
      // Artwork at (-1, 0) and a blow along (0, 1) give 90 - 180 = -90, which turns left into up.
      instance->GetTransform()->SetLocalAngles({0, 0, SignedAngle({r.x, r.y}) - SignedAngle(direction)});
      instance->GetTransform()->SetLocalScale({1, 1, 1});
    }
    // Set again because parenting and the new local pose may have moved it.
    instance->GetTransform()->SetPosition(s);
    Over();
  }
};

DESCRIBE(FightEffectLoadTemplateAttackedForRepulsed, "Project.Fight.Effect")
    .Menu("基础效果-加载预制体-通过被攻击[面向攻击者]")
    .Field(FIELD(asset), "预制体")
    .Field(FIELD(direction), "默认方向")
    .Field(FIELD(offset), "相对自身位置偏移")
    .Field(FIELD(faceAttacker), "面向攻击者")
    .Field(FIELD(followSelf), "跟随本对象")
    .Field(FIELD(onlyOverturnX), "仅翻转X轴");

}  // namespace project

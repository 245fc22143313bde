// Effects that place an instance of a template when an attack pairing begins: a spark on the hit, a cloud on the hurt.
#include "engine/assets/template.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/by_attack.h"
#include "orvanta/asset/asset_manager.h"

namespace fight_scene::effect {

namespace {

/// Loads `asset` and hands the instance to `place`, unless by then the effect has left its fight or the entity is gone.
template <class Effect, class Place>
void Spawn(Effect& effect, const std::string& asset, Place place) {
  orvanta::AssetManager::LoadAssetAsync<Template>(
      asset, [weak = Weak<Effect>(&effect), place = std::move(place)](Ref<Template> loaded) {
        Ref<Effect> self = weak.Lock();
        if (!self || !loaded) return;
        Ptr<fight_scene::Fight> fight = self->Fight();
        Ptr<SceneObject> owner = fight ? fight->SceneObject() : nullptr;
        if (!owner) return;
        Ptr<SceneObject> instance = loaded->Instantiate();
        instance->MoveToScene(owner->GetScene());
        place(*self, *owner, *instance);
        self->Over();
      });
}

}  // namespace

/// Places the template where the entity stands when its attack begins, on it or left behind; ends with the attack.
class FightEffectLoadTemplateAttack : public FightEffectByAttack {
  REFLECTED(FightEffectLoadTemplateAttack);

 public:
  std::string asset;
  /// Stays where it was placed instead of following the entity.
  bool global = false;

  void AttackEnd(Ptr<fight_scene::Fight> target) override { Over(); }

 protected:
  bool FireByAttack(int64_t nowTime) override { return Load(*this, nowTime); }

  template <class Self>
  static bool Load(Self& self, int64_t nowTime) {
    self.FightEffect::Fire(nowTime);
    Ptr<fight_scene::Fight> fight = self.Fight();
    const Vec3 at = fight && fight->SceneObject() ? fight->SceneObject()->GetTransform()->Position() : Vec3{};
    Spawn(self, self.asset, [at, global = self.global](FightEffect&, SceneObject& owner, SceneObject& instance) {
      instance.GetTransform()->SetPosition(at);
      if (!global) {
        instance.SetParent(&owner);
        instance.GetTransform()->SetLocalPosition({});
      }
      instance.GetTransform()->SetLocalScale({1, 1, 1});
      instance.GetTransform()->SetLocalAngles({});
    });
    return true;
  }
  friend class FightEffectLoadTemplateAttacked;
};

/// The same when the entity is attacked; it ends once the instance is placed.
class FightEffectLoadTemplateAttacked : public FightEffectByAttacked {
  REFLECTED(FightEffectLoadTemplateAttacked);

 public:
  std::string asset;
  bool global = false;

 protected:
  bool FireByAttacked(int64_t nowTime) override { return FightEffectLoadTemplateAttack::Load(*this, nowTime); }
};

DESCRIBE(FightEffectLoadTemplateAttack, "Fight.Effect")
    .Menu("基础效果-加载预制体-通过击中其它战斗对象")
    .Field(FIELD(asset), "预制体")
    .Field(FIELD(global), "加载到全局区");
DESCRIBE(FightEffectLoadTemplateAttacked, "Fight.Effect")
    .Menu("基础效果-加载预制体-通过被攻击")
    .Field(FIELD(asset), "预制体")
    .Field(FIELD(global), "加载到全局区");

}  // namespace fight_scene::effect

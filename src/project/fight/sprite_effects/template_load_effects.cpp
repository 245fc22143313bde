// Effects that put a template object into the world: the bolt and the bomb of the weapon in the player's hand, charged
// in advance, and the leaves and drops of a hit.
#include <cmath>

#include "display/animation/animator.h"
#include "engine/assets/template.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/by_attack.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"
#include "project/common.h"
#include "project/fight/fight_arrow.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite/sprite_scene.h"
#include "rules/table/workshop.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

using fight_scene::effect::FightEffect;

namespace {

/// The player of the current scene.
Ptr<SpritePlayer> CurrentPlayer() {
  const int32_t scene = CurrentSpriteScene();
  for (const Ptr<SpritePlayer>& each : SpritePlayer::PlayerList())
    if (each && each->Owner()->GetScene() && each->Owner()->GetScene()->Handle() == scene) return each;
  return nullptr;
}

/// The fight's object while the effect still has a fight that has one.
Ptr<SceneObject> OwnerObject(const FightEffect& effect) {
  const Ptr<fight_scene::Fight> fight = effect.Fight();
  return fight ? fight->SceneObject() : nullptr;
}

/// The signed angle in degrees from +x to the direction; 0 for one of no length.
float AngleOf(Vec2 direction) {
  const double lengths = direction.Length();
  if (lengths < 1e-15) return 0;
  const double angle = std::acos(std::clamp(direction.x / lengths, -1.0, 1.0)) * 57.29578;
  return static_cast<float>(direction.y < 0 ? -angle : angle);
}

/// A copy of the template that has not woken: its components start only when the caller activates it, once it is
/// placed. `templateActive` says whether the template itself was.
Ptr<SceneObject> InstantiateAsleep(const Template& model, bool& templateActive) {
  const Ptr<SceneObject> root = model.Root();
  templateActive = root && root->ActiveSelf();
  // The template is dormant: switching it off and on again runs nothing in it.
  if (templateActive) root->SetActive(false);
  const Ptr<SceneObject> instance = model.Instantiate();
  if (templateActive) root->SetActive(true);
  return instance;
}

/// An instance of the template in the scene of `owner`, not yet woken, at `position` with no rotation and scale one.
Ptr<SceneObject> Place(const Template& model, const SceneObject& owner, Vec3 position, bool& templateActive) {
  const Ptr<SceneObject> instance = InstantiateAsleep(model, templateActive);
  instance->MoveToScene(owner.GetScene());
  instance->GetTransform()->SetPosition(position);
  instance->GetTransform()->SetLocalScale(Vec3::One());
  instance->GetTransform()->SetLocalAngles({});
  return instance;
}

/// A charge taken from the utensil before its template exists; given back when the template never comes.
struct PreCharge {
  enum class Kind { None, Durability, Item };
  int64_t uid = 0;
  Kind kind = Kind::None;

  void Take() const {
    const Ptr<FightPersistenceDataManager> manager = FightPersistenceDataManager::Instance();
    if (!manager || kind == Kind::None) return;
    kind == Kind::Durability ? manager->PreSubDurability(uid, 1) : manager->PreSub(uid);
  }
  void GiveBack() const {
    const Ptr<FightPersistenceDataManager> manager = FightPersistenceDataManager::Instance();
    if (!manager || kind == Kind::None) return;
    kind == Kind::Durability ? manager->CancelPreSubDurability(uid, 1) : manager->CancelPreSub(uid);
  }
};

/// What the bolt and the bomb share: the rate limit, the utensil's template, the charge, and the wait for the load.
class FightEffectWeaponLoadTemplate : public FightEffect {
  REFLECTED(FightEffectWeaponLoadTemplate);

 public:
  bool RequireWaitFire() const override { return true; }

 protected:
  /// The utensil's template name, or empty when the effect may not fire now.
  std::string Template(Ptr<SpritePlayer>& player, uint32_t interval) const {
    if (orvanta::Time::NowMillisecond() - m_FireOverTime < static_cast<int64_t>(interval)) return {};
    player = CurrentPlayer();
    if (!player || !player->Resource) return {};
    const auto row = UtensilTable::Get(player->Resource->Tid());
    return row ? row->prefab : std::string();
  }
  /// Loads the template and charges the utensil; `place` sets up the instance, which has not woken yet, and is told
  /// whether the template was active. A template that does not come, or comes when the effect has lost its fight,
  /// gives the charge back.
  bool Load(int64_t nowTime, const std::string& name, PreCharge charge,
            std::function<void(FightEffectWeaponLoadTemplate&, SceneObject&, SceneObject&, bool)> place) {
    orvanta::AssetManager::LoadAssetAsync<engine::Template>(
        name, [weak = Weak<FightEffectWeaponLoadTemplate>(this), charge, place](Ref<engine::Template> loaded) {
          const Ref<FightEffectWeaponLoadTemplate> self = weak.Lock();
          const Ptr<SceneObject> owner = self ? OwnerObject(*self) : nullptr;
          if (!owner || !loaded) return charge.GiveBack();
          bool templateActive = false;
          const Ptr<SceneObject> instance = InstantiateAsleep(*loaded, templateActive);
          place(*self, *owner, *instance, templateActive);
        });
    charge.Take();
    return FightEffect::Fire(nowTime);
  }
  void Placed(SceneObject& instance, bool activate) {
    m_FireOverTime = orvanta::Time::NowMillisecond();
    if (activate) instance.SetActive(true);
    DoFireOver();
    Over();
  }

  int64_t m_FireOverTime = 0;
};
DESCRIBE(FightEffectWeaponLoadTemplate, "Fight.Effect");

/// Shoots a bolt from the crossbow in the player's hand, along its facing.
class FightEffectArrowLoadTemplate : public FightEffectWeaponLoadTemplate {
  REFLECTED(FightEffectArrowLoadTemplate);

 public:
  Vec2 offset;
  float velocity = 0;
  uint32_t interval = 200;

  bool Fire(int64_t nowTime) override {
    Ptr<SpritePlayer> player;
    const std::string name = Template(player, interval);
    const Ptr<SceneObject> owner = OwnerObject(*this);
    if (name.empty() || !owner) return false;
    Vec3 look = player->Fight() ? player->Fight()->LookAtDirection() : Vec3{};
    Vec3 at = owner->GetTransform()->Position();
    const float scale = player->Owner()->GetTransform()->LocalScale().x;
    if (scale * look.x < 0) look.x = -look.x;
    at.x += scale >= 0 ? offset.x : -offset.x;
    at.y += offset.y;
    const Vec2 flight = look.Normalized().XY() * velocity;
    return Load(nowTime, name, {player->Resource->Uid(), PreCharge::Kind::Durability},
                [at, look, flight, weapon = Ref<orvanta::Resource>(player->Resource)](
                    FightEffectWeaponLoadTemplate& self, SceneObject& owner, SceneObject& instance, bool) {
                  instance.MoveToScene(owner.GetScene());
                  instance.GetTransform()->SetPosition(at);
                  instance.GetTransform()->SetLocalScale(Vec3::One());
                  instance.GetTransform()->SetLocalAngles({0, 0, AngleOf(look.XY())});
                  if (const Ptr<FightArrow> arrow = instance.FindInChildren<FightArrow>(Inactive::Include)) {
                    arrow->Aim(weapon, flight);
                  }
                  // Its components start only now, aimed.
                  static_cast<FightEffectArrowLoadTemplate&>(self).Placed(instance, true);
                });
  }
};
DESCRIBE(FightEffectArrowLoadTemplate, "Fight.Effect")
    .Field(FIELD(offset), "弩箭加载位置偏移")
    .Field(FIELD(velocity), "弩箭飞行速度")
    .Field(FIELD(interval), "最小释放间隔");

/// Throws the bomb in the player's hand at the owner.
class FightEffectBombLoadTemplate : public FightEffectWeaponLoadTemplate {
  REFLECTED(FightEffectBombLoadTemplate);

 public:
  Vec2 offset;
  uint32_t interval = 500;
  bool preSubDurability = false;

  bool Fire(int64_t nowTime) override {
    Ptr<SpritePlayer> player;
    const std::string name = Template(player, interval);
    const Ptr<SceneObject> owner = OwnerObject(*this);
    if (name.empty() || !owner) return false;
    const Vec3 at = owner->GetTransform()->Position() + Vec3{offset.x, offset.y, 0};
    PreCharge charge{player->Resource->Uid(), PreCharge::Kind::None};
    if (preSubDurability) {
      charge.kind = player->Resource->GetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY)
                        ? PreCharge::Kind::Durability
                        : PreCharge::Kind::Item;
    }
    return Load(
        nowTime, name, charge,
        [at](FightEffectWeaponLoadTemplate& self, SceneObject& owner, SceneObject& instance, bool templateActive) {
          instance.MoveToScene(owner.GetScene());
          instance.GetTransform()->SetPosition(at);
          instance.GetTransform()->SetLocalScale(Vec3::One());
          instance.GetTransform()->SetLocalAngles({});
          static_cast<FightEffectBombLoadTemplate&>(self).Placed(instance, templateActive);
        });
  }
};
DESCRIBE(FightEffectBombLoadTemplate, "Fight.Effect")
    .Field(FIELD(offset), "爆炸物加载位置偏移")
    .Field(FIELD(interval), "最小释放间隔")
    .Field(FIELD(preSubDurability), "需要预扣除");

/// Fires only from a hit on its fight, and not again while a hit is being handled.
class FightEffectLoadTemplateByAttacked : public fight_scene::effect::FightEffectByAttacked {
  REFLECTED(FightEffectLoadTemplateByAttacked);

 public:
  std::string asset;

 protected:
  bool FireByAttacked(int64_t nowTime) override {
    FightEffect::Fire(nowTime);
    Work();
    return true;
  }
  virtual void Work() = 0;
};
DESCRIBE(FightEffectLoadTemplateByAttacked, "Fight.Effect").Field(FIELD(asset));

/// Plays falling leaves on an instance attached to the owner, reusing one whose leaves are over.
class FightEffectLoadTemplateAttackedForLeaf : public FightEffectLoadTemplateByAttacked {
  REFLECTED(FightEffectLoadTemplateAttackedForLeaf);

 public:
  /// For the editor's names; not read at run time.
  std::string animatorAsset;
  std::string startTriggerName;
  std::string resetTriggerName;
  int32_t layerIndex = 0;
  std::string overStateName;

 private:
  void Work() override {
    for (const Weak<SceneObject>& each : m_Instances) {
      if (!each || each->ActiveSelf()) continue;
      Play(each.Get());
      return;
    }
    orvanta::AssetManager::LoadAssetAsync<engine::Template>(
        asset, [weak = Weak<Self>(this)](Ref<engine::Template> loaded) {
          const Ref<Self> self = weak.Lock();
          const Ptr<SceneObject> owner = self ? OwnerObject(*self) : nullptr;
          if (owner && loaded) self->Arrived(*loaded, *owner);
        });
  }

  void Arrived(const engine::Template& model, SceneObject& owner) {
    if (!model.Root() || !model.Root()->FindInChildren<display::Animator>(Inactive::Include)) {
      Log::Error("The chosen template object {0} has no Animator", BaseUtility::GetPath(&owner, true));
      return;
    }
    bool templateActive = false;
    const Ptr<SceneObject> instance = Place(model, owner, owner.GetTransform()->Position(), templateActive);
    instance->SetParent(&owner, Keep::LocalPose);
    instance->GetTransform()->SetLocalPosition({});
    instance->GetTransform()->SetLocalScale(Vec3::One());
    instance->GetTransform()->SetLocalAngles({});
    if (std::ranges::none_of(m_Instances, [&](const Weak<SceneObject>& each) { return Same(each, instance); }))
      m_Instances.emplace_back(instance);
    Play(instance);
    Over();
  }

  void Play(Ptr<SceneObject> instance) {
    const Ptr<display::Animator> animator = instance->FindInChildren<display::Animator>(Inactive::Include);
    if (!animator) return;
    instance->SetActive(true);
    animator->SetTrigger(startTriggerName);
    orvanta::RoutineUtility::StartRoutine(nullptr, WatchOver(this, animator, instance));
  }

  /// Waits for the over state, then resets the leaves and puts the instance away for the next hit.
  static Routine WatchOver(Ref<Self> self, Weak<display::Animator> animator, Weak<SceneObject> instance) {
    display::AnimatorState state = animator->CurrentState(self->layerIndex);
    for (;;) {
      if (state.Is(self->overStateName)) {
        if (animator && instance) {
          animator->SetTrigger(self->resetTriggerName);
          instance->SetActive(false);
        }
        co_return;
      }
      if (!animator) co_return;
      const display::AnimatorState before = animator->CurrentState(self->layerIndex);
      co_await Wait::NextFrame();
      state = before;
    }
  }

  std::vector<Weak<SceneObject>> m_Instances;
};
DESCRIBE(FightEffectLoadTemplateAttackedForLeaf, "Fight.Effect")
    .Field(FIELD(animatorAsset), "落叶动画资源对象")
    .Field(FIELD(startTriggerName), "触发参数名")
    .Field(FIELD(resetTriggerName), "重置参数名")
    .Field(FIELD(layerIndex), "层级")
    .Field(FIELD(overStateName), "结束状态");

/// Drops `count` instances at the owner, attached to it or left where the hit was.
class FightEffectLoadTemplateAttackedForMultiple : public FightEffectLoadTemplateByAttacked {
  REFLECTED(FightEffectLoadTemplateAttackedForMultiple);

 public:
  uint32_t count = 1;
  bool global = false;

 private:
  void Work() override {
    const Ptr<SceneObject> owner = OwnerObject(*this);
    if (!owner) return;
    const Vec3 at = owner->GetTransform()->Position();
    for (uint32_t i = 0; i < count; ++i) {
      orvanta::AssetManager::LoadAssetAsync<engine::Template>(
          asset, [weak = Weak<Self>(this), at](Ref<engine::Template> loaded) {
            const Ref<Self> self = weak.Lock();
            const Ptr<SceneObject> owner = self ? OwnerObject(*self) : nullptr;
            if (!owner || !loaded) return;
            bool templateActive = false;
            const Ptr<SceneObject> instance =
                Place(*loaded, *owner, self->global ? at : owner->GetTransform()->Position(), templateActive);
            if (!self->global) {
              instance->SetParent(owner, Keep::LocalPose);
              instance->GetTransform()->SetLocalPosition({});
            }
            instance->GetTransform()->SetLocalScale(Vec3::One());
            instance->GetTransform()->SetLocalAngles({});
            instance->SetActive(templateActive);
            self->Over();
          });
    }
  }
};
DESCRIBE(FightEffectLoadTemplateAttackedForMultiple, "Fight.Effect")
    .Field(FIELD(count))
    .Field(FIELD(global), "加载到全局区");

}  // namespace
}  // namespace project

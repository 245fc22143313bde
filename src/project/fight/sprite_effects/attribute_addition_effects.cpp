// Effects that raise (or lower) one base attribute while they fire and take the change back at their end: on the
// owner, or on every fighting sprite of the owner's scene, from the fire or from a hit on the owner.
#include "fight_scene/ability/by_attack.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/fight.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "project/fight/limit/enemy_filter.h"
#include "project/fight/sprite/sprite_fight.h"
#include "rules/fight/fight_calculate.h"
#include "rules/table/fight.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

using fight_scene::effect::FightEffect;

namespace {

/// Adds `value` to the base entry of `type` (made with 0 when missing) and recomputes.
void AddTo(fight_scene::Fight::Attribute& attr, int64_t type, int64_t value) {
  if (type == 0) return;
  Ref<Int64> base = attr.BaseAttributeMap->GetItem(type);
  const int64_t now = base ? base->Value() : 0;
  attr.BaseAttributeMap->SetItem(type, now + value);
  FightCalculate::Reset(attr);
}

/// Lowers the base entry of `type` by `value`, never below 0, and recomputes; nothing for a missing entry.
void TakeBackFrom(fight_scene::Fight::Attribute& attr, int64_t type, int64_t value) {
  if (type == 0) return;
  Ref<Int64> base = attr.BaseAttributeMap->GetItem(type);
  if (!base) return;
  attr.BaseAttributeMap->SetItem(type, std::max<int64_t>(base->Value() - value, 0));
  FightCalculate::Reset(attr);
}

}  // namespace

/// The family's base: the authored attribute and amount, and the add and take-back steps. `m_Added` makes each fire's
/// addition go back once, whether the effect ends by cancel, by over or by both.
class FightEffectAttributeAdditionBase : public FightEffect {
  REFLECTED(FightEffectAttributeAdditionBase);

 public:
  int64_t attributeType = 0;
  int64_t additionValue = 0;

  bool Fire(int64_t nowTime) override {
    if (!CanFire() || !FightEffect::Fire(nowTime)) return false;
    m_Added = true;
    Add();
    return true;
  }

 protected:
  void Dispose() override { m_Added = false; }
  void UndoFire() override {
    if (!std::exchange(m_Added, false)) return;
    TakeBack();
  }

  virtual void Add() = 0;
  virtual void TakeBack() = 0;

 private:
  bool m_Added = false;
};

/// Changes the owner's attributes while it fires.
class FightEffectAttributeAdditionForSelf : public FightEffectAttributeAdditionBase {
  REFLECTED(FightEffectAttributeAdditionForSelf);

 protected:
  void Add() override {
    if (Ptr<fight_scene::Fight> fight = Fight()) AddTo(fight->Attr(), attributeType, additionValue);
  }
  void TakeBack() override {
    if (Ptr<fight_scene::Fight> fight = Fight()) TakeBackFrom(fight->Attr(), attributeType, additionValue);
  }
};

/// Changes the owner by the resource the player holds: a velocity attribute for the whole fire, any other only between
/// the start and the end of each attack. `kRequire` picks between the two readings of `resourceTypes`.
template <bool kRequire>
class ResourceTypeAddition : public FightEffectAttributeAdditionForSelf, public fight_scene::IAttack {
 public:
  int64_t entityTid = 0;
  int64_t propertyTid = 0;
  std::vector<int64_t> resourceTypes;

  bool Fire(int64_t nowTime) override {
    const int64_t kept = OwnBase();
    if (!FightEffectAttributeAdditionForSelf::Fire(nowTime)) return false;
    if (!IsVelocity()) WriteBack(kept);
    return true;
  }
  bool Cancel() override {
    return EndKeepingTheBase([this] { return FightEffectAttributeAdditionForSelf::Cancel(); });
  }
  bool Over() override {
    return EndKeepingTheBase([this] { return FightEffectAttributeAdditionForSelf::Over(); });
  }
  void AttackBegin(Ptr<fight_scene::Fight> target) override {
    if (attributeType == 0 || m_AdditionState || IsVelocity()) return;
    if (kRequire && resourceTypes.empty()) return;
    if (!resourceTypes.empty()) {
      const std::optional<bool> held = HoldsListedType();
      if (!held || *held != kRequire) return;
    }
    Ptr<fight_scene::Fight> fight = Fight();
    if (!fight) return;
    AddTo(fight->Attr(), attributeType, additionValue);
    m_AdditionState = true;
  }
  void AttackEnd(Ptr<fight_scene::Fight> target) override {
    if (!m_AdditionState || attributeType == 0 || IsVelocity()) return;
    Ptr<fight_scene::Fight> fight = Fight();
    if (!fight || !fight->Attr().BaseAttributeMap->GetItem(attributeType)) return;
    TakeBackFrom(fight->Attr(), attributeType, additionValue);
    m_AdditionState = false;
  }

 protected:
  void Dispose() override {
    FightEffectAttributeAdditionForSelf::Dispose();
    m_AdditionState = false;
  }

 private:
  bool IsVelocity() const {
    return attributeType == FightAttributeTypeCode::VELOCITY ||
           attributeType == FightAttributeTypeCode::VELOCITY_ADDITION;
  }
  /// Ends the fire and puts back the base it found, less an attack's addition that the end took back: writing that
  /// back would keep it for good, with no attack left to end.
  template <class End>
  bool EndKeepingTheBase(End end) {
    int64_t kept = OwnBase();
    const bool attacking = m_AdditionState;
    if (!end()) return false;
    if (attacking && !m_AdditionState) kept = std::max<int64_t>(kept - additionValue, 0);
    if (!IsVelocity()) WriteBack(kept);
    return true;
  }
  int64_t OwnBase() const {
    Ptr<fight_scene::Fight> fight = Fight();
    Ref<Int64> base = fight ? fight->Attr().BaseAttributeMap->GetItem(attributeType) : nullptr;
    return base ? base->Value() : 0;
  }
  void WriteBack(int64_t value) {
    Ptr<fight_scene::Fight> fight = Fight();
    if (!fight || attributeType == 0) return;
    fight->Attr().BaseAttributeMap->SetItem(attributeType, value);
    FightCalculate::Reset(fight->Attr());
  }
  /// Whether the held resource has a type of `resourceTypes`; nothing when the entity, property, resource or its row
  /// is missing.
  std::optional<bool> HoldsListedType() const {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    if (!logic) return std::nullopt;
    const std::vector<Ref<Entity>> entities = logic->EntitiesOfKind(entityTid);
    if (entities.empty()) return std::nullopt;
    const Ref<Int64> uid = As<Int64>(entities.front()->DynamicPropertyMap()->GetItem(propertyTid));
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (!uid || !resources) return std::nullopt;
    const Ref<Resource> resource = resources->GetResource(uid->Value());
    const auto row = resource ? ResourceTable::Get(resource->Tid()) : nullptr;
    if (!row) return std::nullopt;
    for (const int64_t type : resourceTypes)
      if (row->type.Contains(type)) return true;
    return false;
  }

  bool m_AdditionState = false;
};

class FightEffectAttributeAdditionForSelfExcludeResourceType : public ResourceTypeAddition<false> {
  REFLECTED(FightEffectAttributeAdditionForSelfExcludeResourceType);
};

class FightEffectAttributeAdditionForSelfOnlyResourceType : public ResourceTypeAddition<true> {
  REFLECTED(FightEffectAttributeAdditionForSelfOnlyResourceType);
};

/// Changes every fighting sprite of the owner's scene while it fires, and the sprites that come and go meanwhile.
class FightEffectAttributeAdditionForEnemy : public FightEffectAttributeAdditionBase {
  REFLECTED(FightEffectAttributeAdditionForEnemy);

 protected:
  void Initialize() override {
    SpriteBase::OnSpriteAdd.Add(this, &FightEffectAttributeAdditionForEnemy::OnSpriteAdd);
    SpriteBase::OnSpriteRemove.Add(this, &FightEffectAttributeAdditionForEnemy::OnSpriteRemove);
  }
  void Dispose() override {
    SpriteBase::OnSpriteAdd.Remove(this, &FightEffectAttributeAdditionForEnemy::OnSpriteAdd);
    SpriteBase::OnSpriteRemove.Remove(this, &FightEffectAttributeAdditionForEnemy::OnSpriteRemove);
    FightEffectAttributeAdditionBase::Dispose();
  }
  void Add() override { Walk(true); }
  void TakeBack() override { Walk(false); }

 private:
  /// The engine scene of the owner's sprite; 0 when the owner has none.
  int32_t OwnScene() const {
    Ptr<fight_scene::Fight> fight = Fight();
    Ptr<SpriteBase> sprite = fight ? As<SpriteBase>(fight->CustomData()) : nullptr;
    return sprite ? sprite->SceneHandle() : 0;
  }
  /// A fighting sprite of the owner's scene. The scene is tested on arrival and on leaving too, so that an addition
  /// never reaches a sprite of another scene, where nothing would take it back.
  Ptr<SpriteFight> Matching(Ptr<SpriteBase> sprite, int32_t scene) const {
    Ptr<SpriteFight> fighting = As<SpriteFight>(sprite);
    if (!fighting || !fighting->Fight() || scene == 0 || fighting->SceneHandle() != scene) return nullptr;
    for (const Ref<fight_scene::limit::FightLimit>& limit : Limits())
      if (const Ptr<FightLimitEnemyFilter> filter = As<FightLimitEnemyFilter>(limit); filter && !filter->Filter(sprite))
        return nullptr;
    return fighting;
  }
  void ApplyEffect(const Ptr<SpriteFight>& sprite) { AddTo(sprite->Fight()->Attr(), attributeType, additionValue); }
  void RevertEffect(const Ptr<SpriteFight>& sprite) {
    TakeBackFrom(sprite->Fight()->Attr(), attributeType, additionValue);
  }
  void Walk(bool add) {
    const int32_t scene = OwnScene();
    // A copy: a reset may make sprites come or go.
    const std::vector<Ptr<SpriteBase>> sprites = SpriteBase::SpriteList();
    for (const Ptr<SpriteBase>& each : sprites) {
      if (Ptr<SpriteFight> sprite = Matching(each, scene)) add ? ApplyEffect(sprite) : RevertEffect(sprite);
    }
  }
  void OnSpriteAdd(Ptr<SpriteBase> sprite) {
    if (!FireState()) return;
    if (Ptr<SpriteFight> fighting = Matching(sprite, OwnScene())) ApplyEffect(fighting);
  }
  void OnSpriteRemove(Ptr<SpriteBase> sprite) {
    if (!FireState()) return;
    if (Ptr<SpriteFight> fighting = Matching(sprite, OwnScene())) RevertEffect(fighting);
  }
};

/// Starts when an attack on the owner ends; the container's own fire never starts it.
template <class Base>
class ByAttackedAddition : public fight_scene::effect::AttackGate<Base>, public fight_scene::IAttacked {
 public:
  bool IsLast() const override { return true; }
  void AttackedBegin(Ptr<fight_scene::Fight> attacker) override {}
  void AttackedEnd(Ptr<fight_scene::Fight> attacker) override { this->FireOnOccasion(true); }
};

class FightEffectAttributeAdditionByAttackedForSelf : public ByAttackedAddition<FightEffectAttributeAdditionForSelf> {
  REFLECTED(FightEffectAttributeAdditionByAttackedForSelf);
};

class FightEffectAttributeAdditionByAttackedForEnemy : public ByAttackedAddition<FightEffectAttributeAdditionForEnemy> {
  REFLECTED(FightEffectAttributeAdditionByAttackedForEnemy);
};

DESCRIBE(FightEffectAttributeAdditionBase, "Project.Fight.Effect")
    .Field(FIELD(attributeType), "属性类型")
    .Field(FIELD(additionValue), "加成值");
DESCRIBE(FightEffectAttributeAdditionForSelf, "Project.Fight.Effect");
DESCRIBE(FightEffectAttributeAdditionForSelfExcludeResourceType, "Project.Fight.Effect")
    .Field(FIELD(entityTid), "实体编号")
    .Field(FIELD(propertyTid), "属性编号")
    .Field(FIELD(resourceTypes), "资源类型");
DESCRIBE(FightEffectAttributeAdditionForSelfOnlyResourceType, "Project.Fight.Effect")
    .Field(FIELD(entityTid), "实体编号")
    .Field(FIELD(propertyTid), "属性编号")
    .Field(FIELD(resourceTypes), "资源类型");
DESCRIBE(FightEffectAttributeAdditionForEnemy, "Project.Fight.Effect");
DESCRIBE(FightEffectAttributeAdditionByAttackedForSelf, "Project.Fight.Effect");
DESCRIBE(FightEffectAttributeAdditionByAttackedForEnemy, "Project.Fight.Effect");

}  // namespace project

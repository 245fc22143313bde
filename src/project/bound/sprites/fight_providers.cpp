// A sprite's abilities, attackers and fight attributes.
#include "binding/base/data_provider_of.h"
#include "binding/base/delayed_binding.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "project/bound/sprites/sprite_by_uid_providers.h"
#include "project/fight/sprite/sprite_player.h"
#include "rules/fight/attribute_set.h"
#include "rules/table/fight.schema.h"

namespace project {

using fight_scene::container::Ability;

/// Whether one of the sprite's abilities is being fired. An ability found only later counts from its next event.
class DPSpriteAbilityFired : public DataProviderOf<Boolean> {
  REFLECTED(DPSpriteAbilityFired);

  Weak<SpriteFight> sprite;
  uint32_t abilityId = 0;

  /// Kept for the component's life once found.
  Weak<Ability> m_Ability;
  DelayedBinding m_DelayInitializing;

  Ref<Object> Initialize() override {
    if (!m_Ability) m_Ability = FindAbility();
    if (const Ptr<Ability> ability = m_Ability) {
      Hook(*ability);
      return Boolean::New(ability->FireState());
    }
    m_DelayInitializing.Start(
        *this, [this] { return !sprite || (m_Ability = FindAbility()); },
        [this] {
          if (const Ptr<Ability> ability = m_Ability; ability && CurrentValue()) Hook(*ability);
        },
        "DPSpriteAbilityFired.DelayInitialize");
    return Boolean::New(false);
  }
  void UnRegisterEvent() override {
    DataProviderOf::UnRegisterEvent();
    m_DelayInitializing.Stop();
  }

  Ptr<Ability> FindAbility() const {
    const Ptr<SpriteFight> fighter = sprite;
    if (!fighter || !fighter->Fight()) return nullptr;
    for (const Ref<Ability>& ability : fighter->Fight()->AbilityList())
      if (ability->id == abilityId) return ability;
    return nullptr;
  }
  void Hook(Ability& ability) {
    Listen(ability.FireEvent, [this] { Publish(true); });
    Listen(ability.CancelEvent, [this] { Publish(false); });
    Listen(ability.OverEvent, [this] { Publish(false); });
  }
};
DESCRIBE(DPSpriteAbilityFired, kProviderSpace)
    .Menu(" 数据提供器/精灵-技能释放中")
    .Field(FIELD(sprite), "目标精灵")
    .Field(FIELD(abilityId), "目标技能编号");

/// Whether anything attacks the sprite that a uid names; false while there is none.
class DPSpriteAttackerExist : public DataProviderOf<Boolean, SpriteFollowingProvider> {
  REFLECTED(DPSpriteAttackerExist);

  Input<Int64> spriteDataProvider;

  Ref<Object> Initialize() override {
    FollowSprite(spriteDataProvider);
    return Boolean::New(Attacked());
  }
  void Take(Ptr<SpriteAlive> old, Ptr<SpriteAlive> sprite) override {
    if (const Ptr<SpriteFight> was = As<SpriteFight>(old)) {
      StopListening(was->OnAttackerAdd);
      StopListening(was->OnAttackerRemove);
    }
    if (const Ptr<SpriteFight> fighter = As<SpriteFight>(sprite)) {
      Listen(fighter->OnAttackerAdd, [this] { Publish(Attacked()); });
      Listen(fighter->OnAttackerRemove, [this] { Publish(Attacked()); });
    }
    Publish(Attacked());
  }
  bool Attacked() const {
    const Ptr<SpriteFight> fighter = As<SpriteFight>(Followed());
    return fighter && !fighter->AttackerList().empty();
  }
};
DESCRIBE(DPSpriteAttackerExist, kProviderSpace)
    .Menu(" 数据提供器/精灵-是否存在攻击者")
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器");

/// Whether the sprite's configured base value of an attribute is above 0; false when it has none.
class DPSpriteAttributeExist : public DataProviderOf<Boolean> {
  REFLECTED(DPSpriteAttributeExist);

  Weak<SpriteFight> sprite;
  int64_t attribute = 0;

  Ref<Object> Initialize() override {
    const Ptr<SpriteFight> fighter = sprite;
    if (!fighter || !fighter->Fight()) return Boolean::New(false);
    const Ptr<fight::AttributeMap> base = fighter->Fight()->Attr().BaseAttributeMap;
    RegisterCollectionEvent(base);
    const Ptr<Int64> value = base->GetItem(attribute);
    if (value) RegisterChangeEvent(value);
    return Boolean::New(value && value->Value() > 0);
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (item.key.int64Value() == attribute) RegisterChangeEvent(item.Element<Int64>());
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (item.key.int64Value() == attribute) UnRegisterChangeEvent(item.Element<Int64>());
  }
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    if (const Ptr<Int64> value = As<Int64>(obj)) Publish(value->Value() > 0);
  }
};
DESCRIBE(DPSpriteAttributeExist, kProviderSpace)
    .Menu(" 数据提供器/精灵-精灵是否存在指定属性")
    .Field(FIELD(sprite), "目标精灵")
    .Field(FIELD(attribute), "战斗属性", ExcelTidAttribute{"战斗属性类型表"});

/// The live value of one of the fight attributes of the sprite that a uid names, while the sprite is active and, for
/// the player, back at its last position; none otherwise. It waits for that, and for the attribute, and gives the value
/// up when the sprite dies.
class DPSpriteFightAttr : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteFightAttr);

  Input<Int64> spriteDataProvider;
  int64_t attrTid = 0;

  Weak<SpriteAlive> m_Sprite;
  DelayedBinding m_DelayInitializing;

  Ref<Object> Initialize() override {
    m_Sprite = FindSpriteByUid(*this, *spriteDataProvider);
    const Ptr<SpriteAlive> sprite = m_Sprite;
    if (!sprite) return nullptr;
    if (const Ptr<Int64> value = Ready() ? Attribute() : nullptr) {
      Listen(sprite->OnActiveChange, &Self::OnSpriteActiveChange);
      return value;
    }
    m_DelayInitializing.Start(
        *this, [this] { return !m_Sprite || (Ready() && Attribute()); }, [this] { ReDoInitialize(); },
        "DPSpriteFightAttr.DelayInitialize");
    return nullptr;
  }

  bool Ready() const {
    const Ptr<SpriteAlive> sprite = m_Sprite;
    if (!sprite || !sprite->Active()) return false;
    const Ptr<SpritePlayer> player = As<SpritePlayer>(sprite);
    return !player || player->RevertPosition();
  }
  Ptr<Int64> Attribute() const {
    const Ptr<SpriteAlive> sprite = m_Sprite;
    return sprite && sprite->Fight() ? sprite->Fight()->Attr().AttributeMap->GetItem(attrTid) : nullptr;
  }
  void OnSpriteActiveChange(bool active) {
    if (active) return;
    if (const Ptr<SpriteAlive> sprite = m_Sprite) StopListening(sprite->OnActiveChange);
    if (IsRunning()) ReDoInitialize();
  }
};
DESCRIBE(DPSpriteFightAttr, kProviderSpace)
    .Menu(" 数据提供器/精灵-玩家指定战斗属性")
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器")
    .Field(FIELD(attrTid), "属性编号", ExcelTidAttribute{"战斗属性类型表"});

/// The configured value of one attribute for a sprite id, from its fight row's attribute set: the first entry for that
/// attribute. None without a row or an entry.
class DPSpriteFightAttrByConfig : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteFightAttrByConfig);

  Input<Object> spriteDataProvider;
  int64_t attrTid = 0;

  Ref<Object> Initialize() override {
    const Ptr<Int64> tid = As<Int64>(spriteDataProvider.Value());
    const auto sprite = FightSpriteTable::Get(tid ? tid->Value() : 0);
    const auto set = FightAttributeTable::Get(sprite ? sprite->attribute : 0);
    if (!set) return nullptr;
    // The first entry, where a fighter made from the set takes the last.
    for (const auto [id, value] : AttributeEntries(*set))
      if (id == attrTid) return Int64::New(value);
    return nullptr;
  }
};
DESCRIBE(DPSpriteFightAttrByConfig, kProviderSpace)
    .Menu(" 数据提供器/精灵-玩家指定战斗属性（配置值）")
    .Relied(FIELD(spriteDataProvider), "精灵编号数据提供器")
    .Field(FIELD(attrTid), "属性编号", ExcelTidAttribute{"战斗属性类型表"});

}  // namespace project

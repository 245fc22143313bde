// Pickers of one logic entity for the ship editor and the scene: by a property's value, a free ship part, the part
// whose collider touches a trigger, and the main ship.
#include "binding/base/source_type.h"
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/general/reference.h"
#include "orvanta/drawer/attributes.h"
#include "project/bound/ship/ship_parts.h"
#include "project/bound/sprites/sprite_by_uid_providers.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/table/ships.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

using fight_scene::component::TriggerAttach2D;

/// The first entity of the kind whose property equals a value.
class DPEntityForDynamicProperty : public EntityPicker {
  REFLECTED(DPEntityForDynamicProperty);

  int64_t dynamicPropertyId = 0;
  Input<> dataProvider;

  bool Accepts(const Entity& entity) override {
    const Ref<Object> property = entity.DynamicPropertyMap()->GetItem(dynamicPropertyId);
    return entity.Tid() == entityTid && property && property->Equals(Any(Ref<Object>(dataProvider.Value())));
  }
};

DESCRIBE(DPEntityForDynamicProperty, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/Tarnwick-对象(指定动态属性值)")
    .Field(FIELD(dynamicPropertyId), "动态属性")
    .Relied(FIELD(dataProvider), "动态属性值");

/// A part of a ship that is neither on the ship nor being edited, for the editor to place. Once handed out, the part
/// stays the answer for its ship tid, even after it was placed.
class DPEntityForFreeShip : public EntityPicker {
  REFLECTED(DPEntityForFreeShip);

  Input<Int64> dataProvider;
  Input<ICollectionList> editedDataProvider;
  int64_t shipDynamicPropertyId = 0;
  int64_t stateDynamicPropertyId = 0;
  int64_t m_ShipTid = 0;
  Ref<Entity> m_ShipEntity;

  bool Accepts(const Entity&) override { return false; }
  Ref<Object> Initialize() override {
    if (!TarnwickManager::Instance()) return nullptr;
    const int64_t shipTid = *dataProvider;
    // Heard whatever the answer: a part handed out again must still give way when another ship tid is asked for.
    Watch(dataProvider);
    if (shipTid == 0) return nullptr;
    if (shipTid == m_ShipTid && m_ShipEntity) return m_ShipEntity;
    m_ShipTid = shipTid;
    const Ptr<ICollectionList> edited = editedDataProvider.Value();
    std::vector<Ref<Entity>> candidates;
    for (const Ref<Entity>& part : EntitiesOfKindNow(entityTid)) {
      if (ShipTidOf(*part, shipDynamicPropertyId) != shipTid) continue;
      candidates.push_back(part);
      if (StandsOnShip(*part, stateDynamicPropertyId) || IsEdited(edited, part->Uid())) continue;
      RegisterChangeEvent(ShipStateOf(*part, stateDynamicPropertyId));
      return m_ShipEntity = part;
    }
    m_ShipEntity = nullptr;
    WatchItems(editedDataProvider.Provider());
    for (const Ref<Entity>& part : candidates) RegisterChangeEvent(ShipStateOf(*part, stateDynamicPropertyId));
    return nullptr;
  }
  void OnValueChange() override { ReDoInitialize(); }
  void OnEachItemAdd(const ItemEvent&) override { ReDoInitialize(); }
  void OnEachItemDeleted(const ItemEvent&) override { ReDoInitialize(); }
};

DESCRIBE(DPEntityForFreeShip, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/建造-Tarnwick-对象(空闲船坞)")
    .Relied(FIELD(dataProvider), "船坞编号")
    .Relied(FIELD(editedDataProvider), "正在编辑中船坞唯一编号列表")
    .Field(FIELD(shipDynamicPropertyId), "船坞编号动态属性")
    .Field(FIELD(stateDynamicPropertyId), "船坞状态动态属性");

/// The entity named by the first collider inside a trigger that carries the interaction tag: the Int64 DPReference on
/// the tag's object holds its uid. Picks again as tagged colliders come and go.
class InteractionShipPicker : public EntityPicker {
  REFLECTED(InteractionShipPicker);

 protected:
  int64_t interactionTagId = 0;

  /// Hears the trigger, and looks at what is inside.
  Ref<Object> PickFrom(Ptr<TriggerAttach2D> trigger) {
    if (!trigger) return nullptr;
    Listen(trigger->OnTriggerEnter, &Self::OnShipTriggerEnter);
    Listen(trigger->OnTriggerExit, &Self::OnShipTriggerExit);
    return CheckInteraction(*trigger);
  }

 private:
  bool Accepts(const Entity&) override { return false; }
  Ptr<InteractionTag> TagOf(Ptr<Collider> collider) const {
    const Ptr<InteractionTag> tag = collider ? collider->Owner()->FindComponent<InteractionTag>() : nullptr;
    return tag && tag->interactionTagId == interactionTagId ? tag : nullptr;
  }
  Ref<Entity> CheckInteraction(const TriggerAttach2D& trigger) const {
    for (const Weak<Collider>& collider : trigger.TriggerList()) {
      const Ptr<InteractionTag> tag = TagOf(collider.Get());
      if (!tag) continue;
      for (const Ptr<DPReference>& reference : tag->Owner()->FindComponents<DPReference>()) {
        if (&reference->Type() != &TypeOf<Int64>()) continue;
        const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
        return manager ? manager->GetEntity(ValueOf(As<Int64>(reference->Value()))) : nullptr;
      }
    }
    return nullptr;
  }
  void OnShipTriggerEnter(Ptr<Collider> collider) {
    if (TagOf(collider)) ReDoInitialize();
  }
  void OnShipTriggerExit(Ptr<Collider> collider) {
    if (TagOf(collider)) ReDoInitialize();
  }
};

DESCRIBE(InteractionShipPicker, "Project.Tarnwick.DataProvider").Field(FIELD(interactionTagId), "交互标签");

/// The ship part whose tagged collider is inside a trigger.
class DPEntityForInteractionShip : public InteractionShipPicker {
  REFLECTED(DPEntityForInteractionShip);

  Weak<TriggerAttach2D> attach2D;

  Ref<Object> Initialize() override { return PickFrom(attach2D.Get()); }
};

DESCRIBE(DPEntityForInteractionShip, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/建造-Tarnwick-对象(交互的船舱)")
    .Field(FIELD(attach2D), "碰撞触发器");

/// The same, with the trigger of a sprite found by its uid: its body's, or else its interaction trigger.
class DPEntityForInteractionShipBySpriteUid : public WithSourceType<InteractionShipPicker, Int64> {
  REFLECTED(DPEntityForInteractionShipBySpriteUid);

  Input<Int64> dataProvider;
  Weak<TriggerAttach2D> m_Attach2D;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    const Ptr<SpriteAlive> sprite = FindSpriteByUid(*this, *dataProvider);
    if (!sprite) return nullptr;
    m_Attach2D = sprite->Attach2D() ? SpriteTrigger(sprite, ColliderType::Movement)
                                    : SpriteTrigger(sprite, ColliderType::Interaction);
    return PickFrom(m_Attach2D.Get());
  }
  void OnValueChange() override { ReDoInitialize(); }
};

DESCRIBE(DPEntityForInteractionShipBySpriteUid, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/建造-Tarnwick-对象[通过精灵唯一编号](交互的船舱)")
    .Relied(FIELD(dataProvider), "精灵唯一编号");

/// The main ship's part: of the player on display while another's ship is shown, else the own. Found once.
class DPEntityForMainShip : public EntityPicker {
  REFLECTED(DPEntityForMainShip);

  int64_t shipDynamicPropertyId = 0;
  int64_t mainShipType = 0;

  bool Accepts(const Entity& part) override {
    if (!OtherPlayerDisplayManager::EntityUidSet.Empty() &&
        !OtherPlayerDisplayManager::EntityUidSet.Contains(part.Uid()))
      return false;
    const RowPtr<ShipInfoTable> ship = ShipInfoTable::Get(ShipTidOf(part, shipDynamicPropertyId));
    return ship && ship->type.Contains(mainShipType);
  }
  Ref<Object> Initialize() override {
    for (const Ref<Entity>& part : EntitiesOfKindNow(entityTid)) {
      if (Accepts(*part)) return part;
    }
    return nullptr;
  }
};

DESCRIBE(DPEntityForMainShip, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/建造-Tarnwick-对象(主船)")
    .Field(FIELD(shipDynamicPropertyId), "船坞编号动态属性")
    .Field(FIELD(mainShipType), "主船类型");

}  // namespace project

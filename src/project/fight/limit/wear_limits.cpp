/*
 * Tests whether the item named by an entity's property is worn and, as a side effect, moves the
 * player's fight attributes over to that item. Check reads the item's uid from the property and
 * hands it to CheckWorn, where each subclass finds the item, applies its own conditions and calls
 * ResetFightAttr. The player's Resource is state shared by these limits: it records what was last
 * put on, so the next change knows what to take off.
 */
#include "project/fight/limit/wear_limits.h"

#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/resource/resource_manager.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/sprite_player.h"
#include "rules/fight/attribute_set.h"
#include "rules/fight/fight_calculate.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

namespace {

// A row can list several types; an item without a row has none.
bool HasType(const orvanta::Resource& item, int64_t type) {
  const auto row = ResourceTable::Get(item.Tid());
  return row && row->type.Contains(type);
}

Ref<orvanta::Resource> FromContainer(int64_t uid, Tid container) {
  const Ptr<ResourceManager> manager = ResourceManager::Instance();
  return manager ? manager->GetResourceFromContainer(uid, container) : nullptr;
}

Ref<orvanta::Resource> FromEquipment(int64_t uid) {
  const Ref<ResourceContainer> equipment = FindResourceContainer(ResourceContainerCode::EQUIPMENT);
  return equipment ? equipment->SelectByUid(uid) : nullptr;
}

}  // namespace

bool FightLimitWear::Check() {
  const Ref<Int64> uid = GetDynamicProperty<Int64>();
  // With no uid to look up, nothing counts as worn, so the attributes of the earlier item come off
  // before the check fails.
  if (!uid) {
    ResetFightAttr(nullptr);
    return false;
  }
  return CheckWorn(uid->Value());
}

Ref<Object> FightLimitWear::DynamicProperty() const {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!logic) return nullptr;
  // Only the first entity of the kind is read; with none there is no property.
  const std::vector<Ref<Entity>> entities = logic->EntitiesOfKind(entityTid);
  return entities.empty() ? nullptr : entities.front()->DynamicPropertyMap()->GetItem(propertyTid);
}

// Swaps the attributes of the item on record for those of `resource`; null only takes off. A fight
// whose custom data is no player is left alone.
void FightLimitWear::ResetFightAttr(Ptr<fight_scene::Fight> fight, Ptr<orvanta::Resource> resource) {
  const Ptr<SpritePlayer> player = fight ? As<SpritePlayer>(fight->CustomData()) : nullptr;
  if (!player) return;
  const Ref<orvanta::Resource> worn = player->Resource;
  // Compared by Tid, so repeated checks of the same kind of item don't add its values again.
  if ((!worn && !resource) || (worn && resource && worn->Tid() == resource->Tid())) return;
  fight_scene::Fight::Attribute& attr = fight->Attr();
  if (worn) {
    if (const auto set = UtensilAttributeSet(worn->Tid())) {
      // With a base of 50, a worn item giving 30 and a new one giving 45, the base goes to 20 here
      // and to 65 below. A base of 20 less 30 stops at 0.
      for (const auto [id, value] : AttributeEntries(*set))
        if (const Ref<Int64> base = attr.BaseAttributeMap->GetItem(id))
          attr.BaseAttributeMap->SetItem(id, std::max<int64_t>(base->Value() - value, 0));
    }
  }
  if (resource) {
    if (const auto set = UtensilAttributeSet(resource->Tid())) {
      for (const auto [id, value] : AttributeEntries(*set)) {
        const Ref<Int64> base = attr.BaseAttributeMap->GetItem(id);
        attr.BaseAttributeMap->SetItem(id, (base ? base->Value() : 0) + value);
      }
    }
    if (const auto row = ResourceTable::Get(resource->Tid())) {
      // The level is set rather than added, and goes into all three maps.
      for (const auto& map : {attr.AttributeMap, attr.MaxAttributeMap, attr.BaseAttributeMap})
        map->SetItem(FightAttributeTypeCode::ATTACK_LEVEL, row->level);
    }
  }
  // Must follow the changes to the base values, so that it works from the new ones.
  FightCalculate::Reset(attr);
  player->Resource = resource;
}

/// A tool of `utensilType` is in the equipment.
class FightLimitWearUtensil : public FightLimitWear {
  REFLECTED(FightLimitWearUtensil);

 public:
  int64_t utensilType = 0;

 protected:
  bool CheckWorn(int64_t uid) override {
    const Ptr<ResourceManager> manager = ResourceManager::Instance();
    const Ref<orvanta::Resource> item = manager ? manager->GetResource(uid) : nullptr;
    if (!item || !HasType(*item, utensilType)) return false;
    // Null when the item is outside the equipment: the reset then only takes off, and the check
    // fails.
    const Ref<orvanta::Resource> worn = FromEquipment(uid);
    ResetFightAttr(worn);
    return static_cast<bool>(worn);
  }
};

/// A weapon with durability left, counting what was spent and not yet confirmed, is in the equipment.
class FightLimitWearWeapon : public FightLimitWear {
  REFLECTED(FightLimitWearWeapon);

 protected:
  bool CheckWorn(int64_t uid) override {
    const Ref<orvanta::Resource> item = FromEquipment(uid);
    // Runs before the durability test, so a worn weapon with nothing left fails the check but
    // still gives its attributes.
    ResetFightAttr(item);
    if (!item) return false;
    const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance();
    const int64_t spent = persistence ? persistence->GetPreSub(item->Uid()) : 0;
    // A count of 5 with 5 spent leaves 0 and fails; 4 spent passes.
    return item->Count() - spent > 0;
  }
};

/// A tool ball with durability and a loaded item is worn; the player carries the attributes of the toolkit inside.
class FightLimitWearUtensilForToolBall : public FightLimitWear {
  REFLECTED(FightLimitWearUtensilForToolBall);

 protected:
  bool CheckWorn(int64_t uid) override {
    const Ref<orvanta::Resource> ball = FromContainer(uid, ResourceContainerCode::EQUIPMENT);
    if (!ball || !HasType(*ball, ResourceTypeCode::TOOL_BALL)) return false;
    const Ref<Int64> durability = As<Int64>(ball->GetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY));
    if (!durability || durability->Value() <= 0) return false;
    const Ref<Int64> included = As<Int64>(ball->GetExtra(logic::ResourcePropertyCode::INCLUDED_RES_UID));
    if (!included) return false;
    const Ref<orvanta::Resource> inner = FromContainer(included->Value(), ResourceContainerCode::TOOL_BALL_SPACE);
    if (!inner) return false;
    const Ptr<fight_scene::Fight> fight = Fight();
    const Ptr<SpritePlayer> player = fight ? As<SpritePlayer>(fight->CustomData()) : nullptr;
    // The ball, not the toolkit, is put on record below, so later checks with the same ball skip
    // the reset. An inner item that is no toolkit passes null: it adds no attributes, yet the
    // check succeeds.
    if (player && !Same(player->Resource, ball)) {
      ResetFightAttr(HasType(*inner, ResourceTypeCode::TOOLKIT) ? Ptr<orvanta::Resource>(inner) : nullptr);
      player->Resource = ball;
    }
    return true;
  }
};

DESCRIBE(FightLimitWear, "Project.Fight.Limit").Field(FIELD(entityTid)).Field(FIELD(propertyTid));
DESCRIBE(FightLimitWearUtensil, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(utensilType));
DESCRIBE(FightLimitWearWeapon, "Project.Fight.Limit").With(fight_scene::drawer::DisallowMultipleAttribute{});
DESCRIBE(FightLimitWearUtensilForToolBall, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});

}  // namespace project

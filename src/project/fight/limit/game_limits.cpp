// The game's limits that test what only the game knows: attributes of the fight and of its attacker, chance, facing,
// resources, sprite types and sprite variables, and how many attacks a buff has left.
#include "project/fight/limit/game_limits.h"
#include "base/system/random.h"
#include "engine/frame/frame.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/ability/fight_limit.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/resource/resource_container.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_kinds/sprite_parts.h"
#include "rules/table/container.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/sprites.schema.h"

namespace project {

using fight_scene::limit::FightLimit;

namespace {

/// The current value of an attribute; 0 when the fight or the entry is missing.
int64_t ValueOf(Ptr<fight_scene::Fight> fight, int64_t attribute) {
  if (!fight) return 0;
  const Ref<Int64> value = fight->Attr().AttributeMap->GetItem(attribute);
  return value ? value->Value() : 0;
}

bool Present(Ptr<fight_scene::Fight> fight, int64_t attribute) { return ValueOf(fight, attribute) > 0; }

/// The attack target of the limit's parent effect, when that takes part in attacks.
Ptr<fight_scene::Fight> TargetOf(const FightLimit& limit, bool& takesPart) {
  auto* attack = dynamic_cast<fight_scene::IAttack*>(limit.ParentEffect().Get());
  takesPart = attack != nullptr;
  return attack ? attack->AttackTarget() : nullptr;
}

bool RowHasType(Tid resourceTid, int64_t type) {
  const auto row = ResourceTable::Get(resourceTid);
  return row && row->type.Contains(type);
}

}  // namespace

class FightLimitAlive : public FightLimit {
  REFLECTED(FightLimitAlive);

 public:
  bool Check() override { return ValueOf(Fight(), FightAttributeTypeCode::HP) > 0; }
};

/// Every listed attribute present on the fight.
class FightLimitAttributeExist : public FightLimit {
  REFLECTED(FightLimitAttributeExist);

 public:
  std::vector<int64_t> attributes;

  bool Check() override {
    return std::ranges::all_of(attributes, [&](int64_t id) { return Present(Fight(), id); });
  }
};

/// Every listed attribute absent on the fight.
class FightLimitAttributeNotExist : public FightLimit {
  REFLECTED(FightLimitAttributeNotExist);

 public:
  std::vector<int64_t> attributes;

  bool Check() override {
    return std::ranges::none_of(attributes, [&](int64_t id) { return Present(Fight(), id); });
  }
};

/// Hears of the attacks on its fight and keeps the last attacker.
class AttackedLimit : public FightLimit, public fight_scene::IAttacked {
 public:
  void AttackedBegin(Ptr<fight_scene::Fight>) override {}
  void AttackedEnd(Ptr<fight_scene::Fight>) override {}
};

/// At least one listed attribute present on the attacker.
class FightLimitAttributeExistForAttacker : public AttackedLimit {
  REFLECTED(FightLimitAttributeExistForAttacker);

 public:
  std::vector<int64_t> attributes;

  bool Check() override {
    if (attributes.empty()) return true;
    const Ptr<fight_scene::Fight> attacker = Attacker();
    return attacker && std::ranges::any_of(attributes, [&](int64_t id) { return Present(attacker, id); });
  }
};

/// At least one listed attribute absent on the attacker.
class FightLimitAttributeNotExistForEnemy : public AttackedLimit {
  REFLECTED(FightLimitAttributeNotExistForEnemy);

 public:
  std::vector<int64_t> attributes;

  bool Check() override {
    if (attributes.empty()) return true;
    const Ptr<fight_scene::Fight> attacker = Attacker();
    return attacker && std::ranges::any_of(attributes, [&](int64_t id) { return !Present(attacker, id); });
  }
};

/// A chance out of 10000, rolled once a frame and once an attack on the fight: all checks of one frame agree, and a
/// firing effect keeps its last result.
class FightLimitRandom : public AttackedLimit {
  REFLECTED(FightLimitRandom);

 public:
  int32_t probability = 10000;

  bool Check() override {
    const int64_t frame = engine::Frame::Count();
    const Ptr<fight_scene::effect::FightEffect> effect = ParentEffect();
    if (frame != m_AttackedFrameCount && frame != m_FrameCount && !(effect && effect->FireState())) {
      m_FrameCount = frame;
      Roll();
    }
    return m_State;
  }
  void AttackedBegin(Ptr<fight_scene::Fight>) override {
    m_FrameCount = m_AttackedFrameCount = engine::Frame::Count();
    Roll();
  }
  void AttackedEnd(Ptr<fight_scene::Fight>) override { m_FrameCount = m_AttackedFrameCount = engine::Frame::Count(); }

 private:
  void Roll() { m_State = m_Random.Int32(0, 10000) < probability; }

  /// Seeded from the local time's ticks when the limit is made, so limits made in one tick roll alike.
  Random m_Random = Random::SeededByLocalTicks();
  int64_t m_FrameCount = -1;
  int64_t m_AttackedFrameCount = -1;
  bool m_State = false;
};

void FightLimitBuffLifeForTimes::AttackEnd(Ptr<fight_scene::Fight>) {
  Ref<FightLimitBuffLifeForTimes> keep(this);
  TimesChangeEvent.Raise();
  if (m_FiredTimes < static_cast<int64_t>(times)) return;
  const Ptr<fight_scene::effect::FightEffect> effect = ParentEffect();
  if (const Ptr<fight_scene::container::Buff> buff =
          effect ? As<fight_scene::container::Buff>(effect->Parent()) : nullptr)
    buff->RemoveFromTarget();
}

/// The fight's facing, as a set of directions, is one of `playerControls` (whole values, not bits).
class FightLimitLastDirectionControl : public FightLimit {
  REFLECTED(FightLimitLastDirectionControl);

 public:
  std::vector<uint32_t> playerControls;

  bool Check() override {
    const Ptr<fight_scene::Fight> fight = Fight();
    if (!fight) return false;
    const Vec3 look = fight->LookAtDirection();
    constexpr float kEpsilon = 1e-5f;
    uint32_t set = look.x > kEpsilon ? 8u : look.x < -kEpsilon ? 4u : 0u;
    set |= look.y > kEpsilon ? 1u : look.y < -kEpsilon ? 2u : 0u;
    return std::ranges::find(playerControls, set) != playerControls.end();
  }
};

/// Some listed resource is in the backpack.
class FightLimitResource : public FightLimit {
  REFLECTED(FightLimitResource);

 public:
  std::vector<int64_t> resources;

  bool Check() override {
    if (resources.empty()) return true;
    const Ref<ResourceContainer> backpack = FindResourceContainer(ResourceContainerCode::BACKPACK);
    return backpack && std::ranges::any_of(resources, [&](int64_t tid) { return backpack->HasResource(tid); });
  }
};

/// The attacked resource sprite is one of the listed resources; any other target passes.
class FightLimitResourceOfSprite : public FightLimit {
  REFLECTED(FightLimitResourceOfSprite);

 public:
  std::vector<int64_t> resources;

  bool Check() override {
    bool takesPart = false;
    const Ptr<fight_scene::Fight> target = TargetOf(*this, takesPart);
    if (resources.empty() || !target) return true;
    const std::optional<Tid> tid = ResourceTidOfSprite(target->CustomData());
    return !tid || std::ranges::find(resources, *tid) != resources.end();
  }
};

/// The attacked resource sprite's resource is of that type. A target that is no resource sprite fails.
class FightLimitResourceTypeOfSprite : public FightLimit {
  REFLECTED(FightLimitResourceTypeOfSprite);

 public:
  int64_t resourceType = 0;

  bool Check() override {
    bool takesPart = false;
    const Ptr<fight_scene::Fight> target = TargetOf(*this, takesPart);
    if (resourceType == 0 || !target) return true;
    const std::optional<Tid> tid = ResourceTidOfSprite(target->CustomData());
    return tid && RowHasType(*tid, resourceType);
  }
};

/// The resource that the player picks up is of that type; any other owner passes.
class FightLimitResourceTypeOfSpriteByPickup : public FightLimit {
  REFLECTED(FightLimitResourceTypeOfSpriteByPickup);

 public:
  int64_t resourceType = 0;

  bool Check() override {
    const Ptr<fight_scene::Fight> fight = Fight();
    const Ptr<SpritePlayer> player = fight ? As<SpritePlayer>(fight->CustomData()) : nullptr;
    if (resourceType == 0 || !player) return true;
    return RowHasType(player->PickupResourceTid()->Value(), resourceType);
  }
};

/// The attacked sprite's type is listed.
class FightLimitSpriteType : public FightLimit {
  REFLECTED(FightLimitSpriteType);

 public:
  std::vector<int64_t> spriteTypes;

  bool Check() override {
    bool takesPart = false;
    const Ptr<fight_scene::Fight> target = TargetOf(*this, takesPart);
    if (spriteTypes.empty() || !target) return true;
    const Ptr<SpriteAlive> sprite = As<SpriteAlive>(target->CustomData());
    const auto row = sprite ? SpriteTable::Get(sprite->spriteId) : nullptr;
    const int64_t type = row ? row->type : 0;
    return std::ranges::find(spriteTypes, type) != spriteTypes.end();
  }
};

/// A boolean sprite variable of the owner has that value; a missing one counts as false.
class FightLimitSpriteVariableForBool : public FightLimit {
  REFLECTED(FightLimitSpriteVariableForBool);

 public:
  int64_t variableId = 0;
  bool value = false;

  bool Check() override {
    const Ptr<fight_scene::Fight> fight = Fight();
    const Ptr<SpriteAlive> sprite = fight ? As<SpriteAlive>(fight->CustomData()) : nullptr;
    const Ref<Boolean> variable = sprite ? As<Boolean>(sprite->GetVariable(variableId)) : nullptr;
    return (variable && variable->Value()) == value;
  }
};

DESCRIBE(FightLimitAlive, "Project.Fight.Limit").With(fight_scene::drawer::DisallowMultipleAttribute{});
DESCRIBE(FightLimitAttributeExist, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(attributes));
DESCRIBE(FightLimitAttributeNotExist, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(attributes));
DESCRIBE(FightLimitAttributeExistForAttacker, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(attributes));
DESCRIBE(FightLimitAttributeNotExistForEnemy, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(attributes));
DESCRIBE(FightLimitRandom, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(probability));
DESCRIBE(FightLimitBuffLifeForTimes, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(times));
DESCRIBE(FightLimitLastDirectionControl, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(playerControls));
DESCRIBE(FightLimitResource, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(resources));
DESCRIBE(FightLimitResourceOfSprite, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(resources));
DESCRIBE(FightLimitResourceTypeOfSprite, "Project.Fight.Limit").Field(FIELD(resourceType));
DESCRIBE(FightLimitResourceTypeOfSpriteByPickup, "Project.Fight.Limit").Field(FIELD(resourceType));
DESCRIBE(FightLimitSpriteType, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(spriteTypes));
DESCRIBE(FightLimitSpriteVariableForBool, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(variableId))
    .Field(FIELD(value));

}  // namespace project

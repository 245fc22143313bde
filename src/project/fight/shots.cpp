/*
 * Decides which sprite a shot may strike, and applies what follows a landed one. ShotTarget
 * filters and changes nothing. AfterShotHit reads the target's current attributes, so the shot's
 * harm must already be in them when it is called; it writes the stagger first and shows the harm
 * number last.
 */
#include "project/fight/shots.h"

#include "display/physics/colliders.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/fight.h"
#include "project/fight/fight_fly_text_show.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_kinds/sprite_parts.h"
#include "rules/table/fight.schema.h"
#include "rules/table/sprites.schema.h"

namespace project {
namespace {

using Code = FightAttributeTypeCode;

Ref<Int64> Current(Ptr<fight_scene::Fight> fight, int64_t id) { return fight->Attr().AttributeMap->GetItem(id); }

}  // namespace

Ptr<SpriteFight> ShotTarget(Ptr<Collider> collider, Ptr<SpritePlayer> shooter, const std::vector<int64_t>& types) {
  const Ptr<SpriteFight> candidate = collider ? collider->Owner()->FindComponent<SpriteFight>() : nullptr;
  if (!candidate || Same(candidate, shooter) || !candidate->Fight() || ResourceTidOfSprite(candidate)) return nullptr;
  // A sprite without a table row counts as type 0, so it can be hit just when the list holds 0.
  const auto row = SpriteTable::Get(candidate->spriteId);
  return std::ranges::find(types, row ? row->type : 0) != types.end() ? candidate : nullptr;
}

void AfterShotHit(Ptr<fight_scene::Fight> target, Ptr<SpritePlayer> shooter) {
  // Makes sure the attribute exists. A value already there stays, unless the probability below is
  // at least 1.
  if (!Current(target, Code::STIFFNESS)) target->Attr().AttributeMap->SetItem(Code::STIFFNESS, int64_t{0});
  // A draw below the probability out of the probability itself always succeeds, so none is drawn.
  if (const Ref<Int64> chance = Current(target, Code::STIFFNESS_PROBABILITY); chance && chance->Value() >= 1)
    target->Attr().AttributeMap->SetItem(Code::STIFFNESS, int64_t{1});
  const Ref<Int64> harm = Current(target, Code::HARM);
  const Ref<Int64> critical = Current(target, Code::CRITICAL_STATE);
  // Harm of 0 or less shows no number, and a missing critical state counts as not critical.
  if (harm && harm->Value() >= 1)
    FightFlyTextShow::ShowHarm(shooter, As<SpriteAlive>(target->CustomData()), harm->Value(),
                               critical && critical->Value() > 0);
}

}  // namespace project

/*
 * Supplies two concrete enemy filters: one rejects each sprite it is asked about, the other looks
 * the sprite up in the sprite table and compares types. Neither keeps state between calls.
 */
#include "project/fight/limit/enemy_filter.h"

#include "fight_scene/drawer_attributes.h"
#include "project/fight/sprite/sprite_fight.h"
#include "rules/table/sprites.schema.h"

namespace project {

/// Lets no sprite through.
class FightLimitEnemyFilterAttacked : public FightLimitEnemyFilter {
  REFLECTED(FightLimitEnemyFilterAttacked);

 public:
  bool Filter(Ptr<SpriteBase>) override { return false; }
};

/// Lets through the fighting sprites of one sprite type.
class FightLimitEnemyFilterSpriteType : public FightLimitEnemyFilter {
  REFLECTED(FightLimitEnemyFilterSpriteType);

 public:
  // Compared as it stands: the default 0 is no wildcard and matches only rows whose type is 0.
  int64_t spriteType = 0;

  bool Filter(Ptr<SpriteBase> sprite) override {
    const Ptr<SpriteFight> fighting = As<SpriteFight>(sprite);
    if (!fighting) return false;
    // An id without a table row is turned away.
    const auto row = SpriteTable::Get(fighting->spriteId);
    return row && row->type == spriteType;
  }
};

DESCRIBE(FightLimitEnemyFilter, "Project.Fight.Limit");
DESCRIBE(FightLimitEnemyFilterAttacked, "Project.Fight.Limit").With(fight_scene::drawer::DisallowMultipleAttribute{});
DESCRIBE(FightLimitEnemyFilterSpriteType, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(spriteType));

}  // namespace project

/*
 * Registers the minimap marker's type field for reflection and finds the tracked sprite on the
 * component's own object.
 */
#include "project/fight/sprite_marks/sprite_show_in_minimap.h"

#include "project/fight/sprite/sprite_base.h"

namespace project {

DESCRIBE(SpriteShowInMinimap, "Project.Fight.Sprite.Extension").Field(FIELD(mapType));

Ptr<SpriteBase> SpriteShowInMinimap::SelfSprite() const { return Owner()->FindComponent<SpriteBase>(); }

}  // namespace project

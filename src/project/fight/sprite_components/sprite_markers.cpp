/*
 * Registers the marker components and the AttackPointInfo record with reflection under their
 * category names, along with the fields that hold their points, states and mode. Several types
 * have no field, so their presence on an object is the whole message. SpriteForWindStation also
 * has behaviour: it keeps a static list of its enabled instances, whose getter expects the main
 * thread.
 */
#include "project/fight/sprite_components/sprite_markers.h"

namespace project {

DESCRIBE(SpriteFightAttackedPoint, "Project.Fight.Sprite.Extension").Field(FIELD(attackedPoint));
DESCRIBE(AttackPointInfo, "Project.Fight.Sprite.Extension").Field(FIELD(state)).Field(FIELD(attackPoint));
DESCRIBE(SpriteFightAttackPoint, "Project.Fight.Sprite.Extension").Field(FIELD(attackPoints));
DESCRIBE(SpriteFightFlyTextPoint, "Project.Fight.Sprite.Extension").Field(FIELD(flyTextPoint));
DESCRIBE(SpriteTalkPoint, "Project.Fight.Sprite.Extension").Field(FIELD(talkPoint));
DESCRIBE(SpriteInteractButtonDisable, "Project.Fight.Sprite.Extension");
DESCRIBE(SpriteUnarmedOutput, "Project.Fight.Sprite.Extension").Field(FIELD(unarmedPoint)).Field(FIELD(mode));
DESCRIBE_ENUM(SpriteUnarmedOutput::Mode, "Project.Fight.Sprite.Extension.SpriteUnarmedOutput", High, Middle, Low);
DESCRIBE(SpriteNotShowInMinimap, "Project.Fight.Sprite.Extension");
DESCRIBE(SpritePreventResourceDrop, "Project.Fight.Sprite.Extension");
DESCRIBE(SpriteForWindStation, "Project.Fight.Sprite.Extension");

}  // namespace project

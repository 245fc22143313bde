/*
 * Registers the decoration interaction types, and the fields of those that list some, with the
 * reflection system under one shared name prefix; it holds no run-time behaviour.
 */
#include "project/fight/sprite_interaction/sprite_decorate_interaction.h"

namespace project {

namespace {

constexpr char kSpace[] = "Project.Fight.Sprite.Extension";

}  // namespace

DESCRIBE(SpriteDecorateInteraction, kSpace);
DESCRIBE(SpriteDecorateInteractionHandSwing, kSpace).Field(FIELD(animator)).Field(FIELD(parameter));
DESCRIBE(SpriteDecorateInteractionAnimationCustomization, kSpace)
    .Field(FIELD(animator))
    .Field(FIELD(triggerParameter))
    .Field(FIELD(stopParameter));
DESCRIBE(SpriteDecorateInteractionSortingLayerOrderCustomization, kSpace).Field(FIELD(frontRenderer));
DESCRIBE(SpriteDecorateInteractionPose, kSpace)
    .Field(FIELD(rootTransform))
    .Field(FIELD(syncTransform))
    .Field(FIELD(overturnSyncTransform));
DESCRIBE(SpriteDecorateInteractionSitDown, kSpace).Field(FIELD(mode));
// The enum is nested in its class, so its prefix is kSpace with the class name appended. A new
// mode has to be added to this list as well.
DESCRIBE_ENUM(SpriteDecorateInteractionSitDown::Mode, "Project.Fight.Sprite.Extension.SpriteDecorateInteractionSitDown",
              Stretch, Drop);
DESCRIBE(SpriteDecorateInteractionLieDown, kSpace);

}  // namespace project

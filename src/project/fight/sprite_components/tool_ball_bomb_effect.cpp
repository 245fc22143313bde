/*
 * Puts one tool icon on every listed sprite renderer that still exists; all of them refer to the
 * same sprite object.
 */
#include "project/fight/sprite_components/tool_ball_bomb_effect.h"

#include "display/render/components/sprite_renderer.h"

namespace project {

void ToolBallBombEffect::SetToolIcon(Ptr<display::Sprite> sprite) {
  for (const Weak<display::SpriteRenderer>& each : IconSpriteRenderers)
    if (const Ptr<display::SpriteRenderer> renderer = each.Get()) renderer->sprite = sprite;
}

DESCRIBE(ToolBallBombEffect, "Project.Fight").Field(FIELD(IconSpriteRenderers));

}  // namespace project

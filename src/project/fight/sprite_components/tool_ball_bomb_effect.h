// The hit effect of a tool ball's blast on a target, which shows the packed tool's icon.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace display {
class Sprite;
class SpriteRenderer;
}  // namespace display

namespace project {

/// The hit effect that a tool ball's target shows, with the packed tool's icon.
class ToolBallBombEffect : public Component {
  REFLECTED(ToolBallBombEffect);

 public:
  std::vector<Weak<display::SpriteRenderer>> IconSpriteRenderers;

  void SetToolIcon(Ptr<display::Sprite> sprite);
};

}  // namespace project

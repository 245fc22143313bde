#pragma once

#include "display/common.h"
#include "display/events/raycaster.h"
#include "engine/scene/component.h"

namespace display {

/// Lets pointers hit the colliders that the camera on its object sees. A collider ranks like the renderer on its
/// object.
class PhysicsRaycaster final : public Component, public Raycaster {
  REFLECTED(PhysicsRaycaster);

 public:
  void Raycast(Vec2 screenPoint, std::vector<RaycastHit>& hits) override;

  /// One bit for each layer that can be hit.
  int32_t eventMask = ~0;
  /// Only so many of the front-most hits count; with 0, all do.
  int32_t maxHits = 0;

 private:
  void OnEnabled() override { SetCasting(true); }
  void OnDisabled() override { SetCasting(false); }
};

}  // namespace display

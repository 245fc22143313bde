#pragma once

#include "display/common.h"
#include "display/events/pointer_event.h"

namespace display {

/// Finds one sort of thing under a pointer: graphics, or the colliders that a camera sees. Main thread only.
class Raycaster {
 public:
  Raycaster(const Raycaster&) = delete;
  Raycaster& operator=(const Raycaster&) = delete;

  /// What all listed raycasters find at a point of the screen, front to back.
  static std::vector<RaycastHit> CastAll(Vec2 screenPoint);

  /// Appends its hits. Of two with equal rank, the one appended first is in front. Must not change the scene.
  virtual void Raycast(Vec2 screenPoint, std::vector<RaycastHit>& hits) = 0;

 protected:
  Raycaster() = default;
  ~Raycaster() { SetCasting(false); }

  /// A component casts while it is enabled.
  void SetCasting(bool casting);
};

}  // namespace display

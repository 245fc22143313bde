#pragma once

#include "display/common.h"

namespace display {

/// What a camera sees through.
struct Lens {
  RECORD(Lens);

  /// Half the height of the view, in world units.
  float orthographicSize = 5;

  friend bool operator==(const Lens&, const Lens&) = default;
};

/// Where a virtual camera would put the real one, as of its last update.
struct CameraState {
  Lens lens;
  /// Where its body put it, before any extension.
  Vec3 rawPosition;
  /// Added by extensions, such as a confiner.
  Vec3 positionCorrection;
  /// Angles in degrees, as a transform's.
  Vec3 rotation;
  Vec3 referenceUp{0, 1, 0};

  Vec3 FinalPosition() const { return rawPosition + positionCorrection; }
};

}  // namespace display

#pragma once

#include "display/ui/rect_transform.h"
#include "project/common.h"

namespace project {

struct RectTransformExtension {
  /// Bit 0 is the right side, bit 1 the top.
  enum class Edge : int32_t { LeftButton, RightButton, LeftTop, RightTop };

  /// From that corner of the parent to the same corner of the rectangle, positive inward. Zero without a parent.
  static Vec2 GetEdgeDistance(Ptr<const RectTransform> rectTransform, Edge edge, bool ignoreScale);
};

}  // namespace project

#pragma once

#include "binding/base/data_consumer.h"
#include "binding/common.h"

namespace binding {

/// The base of the renderers that move, turn or scale something. An object carries at most one.
class DRTransform : public DataRenderer {
  REFLECTED(DRTransform);

 public:
  /// Tells the components on and below the target's object.
  static void TransformChanged(Ptr<SceneItem> target) { target->Owner()->BroadcastTransformChanged(); }
};

class DRRectTransform : public DRTransform {
  REFLECTED(DRRectTransform);

 public:
  static void RectTransformChanged(Ptr<SceneItem> target) { target->Owner()->BroadcastRectTransformChanged(); }
};

}  // namespace binding

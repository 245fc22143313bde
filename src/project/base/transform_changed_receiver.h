#pragma once

#include "engine/scene/scene_object.h"
#include "project/common.h"

namespace project {

/// Turns SceneObject::BroadcastTransformChanged into an event.
class TransformChangedReceiver : public Component {
  REFLECTED(TransformChangedReceiver);

 public:
  /// With its object and that object's world position.
  Event<Ptr<SceneObject>, Vec3> OnPositionChanged;

 private:
  void OnTransformChanged() override { OnPositionChanged(Owner(), GetTransform()->Position()); }
};

}  // namespace project

// Small motions of scene objects and UI elements: entering, being pressed, and scaling with the distance to a focus.
#pragma once

#include "display/tween/tween.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Plays when enabled, on `go` or, with `altParentNode`, on the parent of its own object. Whatever ran on that
/// transform before jumps to its end first, so the object always comes to rest where it was laid out.
class ObjectEnterEffect : public Component {
  REFLECTED(ObjectEnterEffect);

 public:
  Weak<SceneObject> go;
  bool altParentNode = true;
  /// Seconds, kept within 0.01 to 2.
  float duration = 0.3f;
  /// The library's ease when it has no keys.
  Curve animationCurve;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  virtual Ref<Tween> Play(Transform& transform) = 0;
};

/// Grows from its scale times `beginScale` to its scale.
class ObjectEnterEffectPop : public ObjectEnterEffect {
  REFLECTED(ObjectEnterEffectPop);

 public:
  Vec3 beginScale{1, 0.5f, 1};

 protected:
  Ref<Tween> Play(Transform& transform) override;
};

/// Slides from its position plus `enterOffset` to its position, in world space.
class ObjectEnterEffectSlide : public ObjectEnterEffect {
  REFLECTED(ObjectEnterEffectSlide);

 public:
  Vec3 enterOffset;

 protected:
  Ref<Tween> Play(Transform& transform) override;
};

/// Shrinks `effectGO` while `monitorGO` is held down, and brings it back when let go.
class ObjectPressEffectScale : public Component {
  REFLECTED(ObjectPressEffectScale);

 public:
  Weak<SceneObject> monitorGO;
  Weak<SceneObject> effectGO;
  /// Either of the two that is not set becomes the parent of its own object.
  bool altParentNode = true;
  Vec3 downScale{0.95f, 0.95f, 0.95f};
  /// Seconds, kept within 0.01 to 2.
  float downDuration = 0.15f;
  float upDuration = 0.15f;
  Curve animationCurve;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  bool OnPointerDown() { return ScaleTo(m_OriginalScale * downScale, downDuration); }
  bool OnPointerUp() { return ScaleTo(m_OriginalScale, upDuration); }
  bool ScaleTo(Vec3 scale, float seconds);

  Vec3 m_OriginalScale = Vec3::One();
  Weak<SceneObject> m_Bound;
};

/// Scales each item of a list between `closestScale` and `farthestScale` by its distance to this object.
class ListEffectFocusScale : public Component {
  REFLECTED(ListEffectFocusScale);

 public:
  /// Its children are the items.
  Weak<SceneObject> listContentObject;
  float maxDistance = 100;
  Vec3 closestScale = Vec3::One();
  Vec3 farthestScale{1, 0.8f, 1};
  /// When set, its local scale is the items' resting scale.
  Weak<Transform> originalTransform;

 protected:
  void OnCreated() override;

 private:
  void OnUpdate() override;

  Vec3 m_OriginalScale = Vec3::One();
};

}  // namespace project

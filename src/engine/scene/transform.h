#pragma once

#include "engine/scene/component.h"

namespace engine {

/// A linear map followed by a shift, given by where it takes the three axes and the origin.
struct Affine {
  Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, origin;

  /// Scales, turns about z, then x, then y (in degrees), then shifts.
  static Affine FromPose(Vec3 position, Vec3 angles, Vec3 scale);

  Vec3 Vector(Vec3 v) const { return x * v.x + y * v.y + z * v.z; }
  Vec3 Point(Vec3 p) const { return Vector(p) + origin; }
  Vec2 Point(Vec2 p) const { return {x.x * p.x + y.x * p.y + origin.x, x.y * p.x + y.y * p.y + origin.y}; }
  /// `inner` first, then this.
  Affine operator*(const Affine& inner) const {
    return {Vector(inner.x), Vector(inner.y), Vector(inner.z), Point(inner.origin)};
  }
};

/// The pose of a scene object, and always its first component. Angles are in degrees; z turns counter-clockwise.
/// Scales may be negative or zero.
class Transform : public Component {
  REFLECTED(Transform);

 public:
  Vec3 LocalPosition() const { return m_LocalPosition; }
  Vec3 LocalAngles() const { return m_LocalAngles; }
  Vec3 LocalScale() const { return m_LocalScale; }
  virtual void SetLocalPosition(Vec3 position) { StoreLocalPosition(position); }
  void SetLocalAngles(Vec3 angles);
  void SetLocalScale(Vec3 scale);

  Vec3 Position() const { return LocalToWorld().origin; }
  void SetPosition(Vec3 position);
  /// The sum of the angles up the tree.
  Vec3 Angles() const;
  void SetAngles(Vec3 angles);
  /// The product of the scales up the tree.
  Vec3 Scale() const;

  const Affine& LocalToWorld() const;
  Vec3 ToWorld(Vec3 localPoint) const { return LocalToWorld().Point(localPoint); }
  /// An axis that is scaled to nothing gives 0.
  Vec3 ToLocal(Vec3 worldPoint) const;

  Ptr<Transform> Parent() const;

  /// Grows when the world pose may have changed, for those who cache something derived from it.
  uint32_t WorldVersion() const;
  /// For those who would rather not poll: raised when the world pose goes stale, and not again until it has been read.
  /// A handler only takes a note; it must not change or read the scene.
  Event<> OnMoved;

 protected:
  void StoreLocalPosition(Vec3 position);
  void OnFieldsChanged() override { Invalidate(); }
  /// The object has been given this transform, or another parent or none. Called whether awake or not, before any hook.
  virtual void OnPlaced() {}

 private:
  friend class SceneObject;

  void Invalidate();

  Vec3 m_LocalPosition;
  Vec3 m_LocalAngles;
  Vec3 m_LocalScale = Vec3::One();
  mutable Affine m_LocalToWorld;
  mutable uint32_t m_WorldVersion = 0;
  /// A stale transform has only stale descendants.
  mutable bool m_Stale = true;
};

}  // namespace engine

/*
 * Computes poses lazily. A setter that changes a value calls Invalidate, which marks this
 * transform and its descendants stale and raises OnMoved. The next read of LocalToWorld rebuilds
 * the matrix, first asking the parent for its own, and raises the version. World setters convert
 * to local values through the parent and then take the same path.
 */
#include "engine/scene/transform.h"

#include "engine/scene/scene_object.h"

namespace engine {

DESCRIBE(Transform, "Engine")
    .Field(FIELD_AS(m_LocalPosition, "position"))
    .Field(FIELD_AS(m_LocalAngles, "angles"))
    .Field(FIELD_AS(m_LocalScale, "scale"));

Affine Affine::FromPose(Vec3 position, Vec3 angles, Vec3 scale) {
  Affine pose{{scale.x, 0, 0}, {0, scale.y, 0}, {0, 0, scale.z}};
  // Each turn is multiplied on the left, so it acts after those before it. A zero angle would give
  // the identity and is skipped.
  if (angles.z != 0) {
    const auto [cos, sin] = Vec2::FromDegrees(angles.z);
    pose = Affine{.x = {cos, sin, 0}, .y = {-sin, cos, 0}} * pose;
  }
  if (angles.x != 0) {
    const auto [cos, sin] = Vec2::FromDegrees(angles.x);
    pose = Affine{.y = {0, cos, sin}, .z = {0, -sin, cos}} * pose;
  }
  if (angles.y != 0) {
    const auto [cos, sin] = Vec2::FromDegrees(angles.y);
    pose = Affine{.x = {cos, 0, -sin}, .z = {sin, 0, cos}} * pose;
  }
  pose.origin = position;
  return pose;
}

void Transform::StoreLocalPosition(Vec3 position) {
  if (!Identical(std::exchange(m_LocalPosition, position), position)) Invalidate();
}

void Transform::SetLocalAngles(Vec3 angles) {
  if (!Identical(std::exchange(m_LocalAngles, angles), angles)) Invalidate();
}

void Transform::SetLocalScale(Vec3 scale) {
  if (!Identical(std::exchange(m_LocalScale, scale), scale)) Invalidate();
}

void Transform::SetPosition(Vec3 position) { SetLocalPosition(Parent() ? Parent()->ToLocal(position) : position); }

Vec3 Transform::Angles() const { return Parent() ? Parent()->Angles() + m_LocalAngles : m_LocalAngles; }

void Transform::SetAngles(Vec3 angles) { SetLocalAngles(Parent() ? angles - Parent()->Angles() : angles); }

Vec3 Transform::Scale() const { return Parent() ? Parent()->Scale() * m_LocalScale : m_LocalScale; }

const Affine& Transform::LocalToWorld() const {
  if (!m_Stale) return m_LocalToWorld;
  m_LocalToWorld = Affine::FromPose(m_LocalPosition, m_LocalAngles, m_LocalScale);
  // Refreshing the parent first also keeps the rule that a fresh transform has no stale ancestor,
  // on which Invalidate relies.
  if (Ptr<Transform> parent = Parent()) m_LocalToWorld = parent->LocalToWorld() * m_LocalToWorld;
  m_Stale = false;
  ++m_WorldVersion;
  return m_LocalToWorld;
}

Vec3 Transform::ToLocal(Vec3 worldPoint) const {
  // Undone level by level, since the whole map has no inverse when one scale is zero.
  const Vec3 offset = (Parent() ? Parent()->ToLocal(worldPoint) : worldPoint) - m_LocalPosition;
  const Affine turn = Affine::FromPose({}, m_LocalAngles, Vec3::One());
  // The turned axes are perpendicular and of length one, so a dot product undoes the turn. An
  // offset of 6 along an axis scaled by 2 gives 3.
  auto along = [&](Vec3 axis, float scale) { return scale == 0 ? 0 : Dot(offset, axis) / scale; };
  return {along(turn.x, m_LocalScale.x), along(turn.y, m_LocalScale.y), along(turn.z, m_LocalScale.z)};
}

Ptr<Transform> Transform::Parent() const {
  const SceneObject* object = Owner().Get();
  return object && object->m_Parent ? object->m_Parent->GetTransform() : nullptr;
}

uint32_t Transform::WorldVersion() const {
  // Brings the pose up to date first, since the version is raised there and not when a value is
  // set.
  LocalToWorld();
  return m_WorldVersion;
}

void Transform::Invalidate() {
  // If it was stale already, so are its descendants, and the walk can stop here. This makes many
  // changes between two reads cheap.
  if (std::exchange(m_Stale, true) || !Owner()) return;
  OnMoved.Raise();
  for (const Ref<SceneObject>& child : Owner()->m_Children.Items()) child->GetTransform()->Invalidate();
}

}  // namespace engine

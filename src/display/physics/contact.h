#pragma once

#include "display/common.h"

namespace display {

class Collider;

/// Where a collider presses against another.
struct ContactPoint {
  Weak<Collider> other;
  /// In the world.
  Vec2 point;
  /// Of unit length, pointing away from `other`.
  Vec2 normal;
};

/// Two colliders that touch, as one of them sees it.
struct Contact {
  Weak<Collider> own;
  Weak<Collider> other;

  friend bool operator==(const Contact&, const Contact&) = default;
};

/// For components that want to know what touches a collider on their object, or one attached to their object's body.
/// Only running components are told. A handler may do anything except step the physics.
///
/// Each enter is followed by exactly one exit, while both colliders still exist: after a step, or at once when one of
/// the two is disabled or destroyed.
class ContactListener {
 public:
  // At least one of the two is a trigger.
  virtual void OnTriggerEntered(const Contact& contact) {}
  virtual void OnTriggerStayed(const Contact& contact) {}
  virtual void OnTriggerExited(const Contact& contact) {}

  virtual void OnCollisionEntered(const Contact& contact) {}
  virtual void OnCollisionStayed(const Contact& contact) {}
  virtual void OnCollisionExited(const Contact& contact) {}

 protected:
  ~ContactListener() = default;
};

}  // namespace display

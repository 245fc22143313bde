#pragma once

#include "base/object/change.h"
#include "display/common.h"
#include "display/physics/contact.h"
#include "display/physics/physics_body.h"
#include "display/physics/shape.h"

class b2Fixture;

namespace display {

class CompositeCollider;
struct ContactPair;

struct ColliderSurface {
  RECORD(ColliderSurface);

  float friction = 0.4f;
  /// From 0, which stops a body dead, to 1.
  float bounciness = 0;

  friend bool operator==(const ColliderSurface&, const ColliderSurface&) = default;
};

/// A shape that follows its transform, on the layer of its object. It belongs to the nearest body on its object or
/// above, and is static without one. Changes are cheap, legal at any time, and count from the next step on. Setters
/// throw for what is not a usable number.
class Collider : public Component {
  REFLECTED(Collider);

 public:
  /// A trigger stops nothing; it only reports what overlaps it.
  bool IsTrigger() const { return m_Trigger; }
  void SetTrigger(bool trigger) {
    if (Change(m_Trigger, trigger)) Invalidate();
  }
  Vec2 Offset() const { return m_Offset; }
  void SetOffset(Vec2 offset) {
    if (Change(m_Offset, UsableMeasure(offset, "offset"))) Invalidate();
  }
  const ColliderSurface& Surface() const { return m_Surface; }
  void SetSurface(const ColliderSurface& surface) {
    if (Change(m_Surface, surface)) Invalidate();
  }
  /// Whether it only lends its area to the composite collider beside its body, if there is one.
  bool UsedByComposite() const { return m_UsedByComposite && CanMerge(); }
  void SetUsedByComposite(bool used) {
    if (Change(m_UsedByComposite, used)) Invalidate();
  }
  /// Whether effectors act on it. Kept only: nothing in the engine reads it.
  bool UsedByEffector() const { return m_UsedByEffector; }
  void SetUsedByEffector(bool used) { m_UsedByEffector = used; }

  Ptr<PhysicsBody> AttachedBody() const;
  /// `space` maps from the collider's transform. This works whether or not the collider is running.
  ColliderShape ShapeIn(const Affine& space) const;
  Rect WorldExtent() const { return ShapeIn(GetTransform()->LocalToWorld()).Extent(); }

  // As of the last step; inside a listener, the event being delivered is already accounted for.

  /// What it touches or overlaps, each once, in the order in which the contacts began.
  std::vector<Ptr<Collider>> Contacts() const;
  bool IsTouching(Ptr<const Collider> other) const;
  /// Contacts with triggers have no points.
  std::vector<ContactPoint> ContactPoints() const;

 protected:
  /// `space` has the offset in it.
  virtual ColliderShape MakeShape(const Affine& space) const = 0;
  /// Whether the shape is nothing but an area.
  virtual bool CanMerge() const { return false; }

  /// Call when MakeShape would give another answer.
  void Invalidate() const { m_Stale = true; }
  void OnEnabled() override;
  void OnDisabled() override;
  void OnParentChanged() override { Invalidate(); }
  void OnFieldsChanged() override { Invalidate(); }

 private:
  friend class CompositeCollider;
  friend class ContactTable;
  friend class PhysicsBody;
  friend class PhysicsWorld;

  void Sync();
  void Attach();
  void Detach();
  Affine Placement() const;
  BodyType Mobility() const { return m_Body ? m_Body->m_AppliedType : BodyType::Static; }
  b2Body& Handle() const { return m_Body ? *m_Body->m_Handle : *m_OwnHandle; }

  bool m_Trigger = false;
  Vec2 m_Offset;
  ColliderSurface m_Surface;
  bool m_UsedByComposite = false;
  bool m_UsedByEffector = false;

  bool m_Listed = false;
  mutable bool m_Stale = true;
  // What it was attached with.
  Weak<PhysicsBody> m_Body;
  Weak<Collider> m_Composite;
  b2Body* m_OwnHandle = nullptr;
  std::vector<b2Fixture*> m_Fixtures;
  /// From its transform to its body.
  Affine m_Placement;
  int m_Layer = 0;
  uint32_t m_SeenVersion = 0;

  std::vector<ContactPair*> m_Pairs;
};

}  // namespace display

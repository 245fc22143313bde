// Contact recorders: the colliders that overlap a trigger, or touch a solid collider, as plain events.
#pragma once

#include "display/physics/collider.h"
#include "display/physics/contact.h"
#include "engine/frame/routine.h"
#include "engine/scene/component.h"
#include "fight_scene/common.h"

namespace fight_scene::component {

/// Keeps the colliders inside its own trigger collider. A routine catches exits that the physics never reports, and
/// exists only while the list is not empty.
class TriggerAttach2D : public Component, public ContactListener {
  REFLECTED(TriggerAttach2D);

 public:
  Ptr<Collider> Collider2D() const { return m_Collider2D.Get(); }
  void SetCollider2D(Ptr<Collider> collider) { m_Collider2D = collider; }
  const std::vector<Weak<Collider>>& TriggerList() const { return m_TriggerList; }
  /// When set, a collider enters only if this says so. No code of the game sets it.
  std::function<bool(Ptr<Collider> collider)> Filter;

  Event<Ptr<Collider>> OnTriggerEnter;
  Event<Ptr<Collider>> OnTriggerStay;
  Event<Ptr<Collider>> OnTriggerExit;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void OnTriggerEntered(const Contact& contact) override;
  void OnTriggerStayed(const Contact& contact) override;
  void OnTriggerExited(const Contact& contact) override;

 private:
  Routine CheckExit();
  bool Listed(const Collider* collider) const;
  std::vector<Ptr<Collider>> CurrentContacts() const;
  void StartCheck();

  Weak<Collider> m_Collider2D;
  std::vector<Weak<Collider>> m_TriggerList;
  RoutineHandle m_CheckExit;
};

/// The same for solid collisions. Scenes may use it; no code subscribes.
class CollisionAttach2D : public Component, public ContactListener {
  REFLECTED(CollisionAttach2D);

 public:
  Ptr<Collider> Collider2D() const { return m_Collider2D.Get(); }
  const std::vector<Contact>& CollisionList() const { return m_CollisionList; }
  std::function<bool(const Contact& collision)> Filter;

  Event<const Contact&> OnCollisionEnter;
  Event<const Contact&> OnCollisionStay;
  Event<const Contact&> OnCollisionExit;

 protected:
  void OnCreated() override;
  void OnDestroyed() override { m_CollisionList.clear(); }
  void OnCollisionEntered(const Contact& contact) override;
  void OnCollisionStayed(const Contact& contact) override;
  void OnCollisionExited(const Contact& contact) override;

 private:
  Weak<Collider> m_Collider2D;
  std::vector<Contact> m_CollisionList;
};

}  // namespace fight_scene::component

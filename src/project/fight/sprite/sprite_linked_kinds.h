// The kinds bound to a logic entity through the entity provider on their own object.
#pragma once

#include "binding/base/data_rendering.h"
#include "binding/provider/entity/entity_provider.h"
#include "project/fight/sprite/sprite_fight_kinds.h"

namespace project {

/// The shared half of a sprite's tie to its entity: the observable uid, the provider's registration and the linked
/// set. Each step is a no-op without a provider.
class SpriteEntityLink {
 public:
  /// The uid of the bound entity; 0 until known. None once the sprite is destroyed.
  Ref<Int64> EntityUid = Int64::New(0);

  /// Before the first frame: registers with the provider for rebuilds, and takes the entity's uid when it has one.
  void Start(Component& sprite, ISpriteEntityLinked& linked);
  /// After a rebuild of the provider.
  void Refresh(ISpriteEntityLinked& linked);
  /// When destroyed.
  void End(Component& sprite, ISpriteEntityLinked& linked);

 private:
  Weak<DPEntityBase> m_Provider;
};

/// A sprite of class `Base` bound to a logic entity.
template <class Base>
class EntityLinkedOf : public Base, public IDataRendering, public ISpriteEntityLinked {
 public:
  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override { m_Link.Refresh(*this); }
  Ref<Int64> EntityUid() const { return m_Link.EntityUid; }

 protected:
  void OnFirstFrame() override {
    m_Link.Start(*this, *this);
    Base::OnFirstFrame();
  }
  void OnDestroyed() override {
    m_Link.End(*this, *this);
    Base::OnDestroyed();
  }

 private:
  SpriteEntityLink m_Link;
};

/// A building bound to a logic entity.
class SpriteBuilding : public EntityLinkedOf<SpriteAlive> {
  REFLECTED(SpriteBuilding);
};

/// A resource point bound to a logic entity.
class SpriteResourcePointForInteract : public EntityLinkedOf<SpriteResourcePoint> {
  REFLECTED(SpriteResourcePointForInteract);
};

/// A resource point that never stays dead: a fall of its hit points to 0 passes it through death and back at once,
/// its collider untouched.
class SpriteImmortalTree : public SpriteResourcePointForInteract {
  REFLECTED(SpriteImmortalTree);

 public:
  void OnHpChange(Ptr<Object> value, const int64_t& oldHp, const int64_t& hp) override;
};

}  // namespace project

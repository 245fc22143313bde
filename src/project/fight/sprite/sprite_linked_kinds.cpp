/*
 * Keeps the observable uid of a sprite in step with the entity held by its provider, from the
 * first frame through rebuilds to destruction, and puts the immortal tree through death and
 * revival in one call. Start comes first, as it alone stores the provider that Refresh and End
 * use.
 */
#include "project/fight/sprite/sprite_linked_kinds.h"

namespace project {

namespace {

Ptr<Entity> ProvidedEntity(const Ptr<DPEntityBase>& provider) {
  if (!provider) return nullptr;
  return Cast<Entity>(provider->Value());
}

}  // namespace

void SpriteEntityLink::Start(Component& sprite, ISpriteEntityLinked& linked) {
  const Ptr<DPEntityBase> provider = sprite.Owner()->FindComponent<DPEntityBase>();
  if (!provider) return;
  m_Provider = provider;
  const Ptr<Entity> entity = ProvidedEntity(provider);
  // Registered even when the entity is not there yet, so that a later rebuild can supply the uid
  // through Refresh.
  provider->RegisterDoInitialize(&sprite);
  if (!entity) return;
  EntityUid->SetValue(entity->Uid());
  ISpriteEntityLinked::Register(&linked);
}

void SpriteEntityLink::Refresh(ISpriteEntityLinked& linked) {
  const Ptr<Entity> entity = ProvidedEntity(m_Provider.Get());
  if (!entity || !EntityUid) return;
  EntityUid->SetValue(entity->Uid());
  ISpriteEntityLinked::Register(&linked);
}

void SpriteEntityLink::End(Component& sprite, ISpriteEntityLinked& linked) {
  if (const Ptr<DPEntityBase> provider = m_Provider.Get()) provider->UnRegisterDoInitialize(&sprite);
  m_Provider = nullptr;
  if (EntityUid) EntityUid->Recycle();
  // A recycled value may be handed out again: none is better than someone else's.
  EntityUid = nullptr;
  ISpriteEntityLinked::UnRegister(&linked);
}

void SpriteImmortalTree::OnHpChange(Ptr<Object>, const int64_t& oldHp, const int64_t& hp) {
  // The refill during revival is a rise from 0, which ends here, so the method does not loop.
  if (oldHp <= 0 || hp >= 1 || !Active()) return;
  ColliderStateIgnoreDeath = true;
  SpriteResourcePoint::SetActive(false);
  SpriteResourcePoint::SetActive(true);
  ColliderStateIgnoreDeath = false;
}

DESCRIBE(SpriteBuilding, "Project.Fight.Sprite");
DESCRIBE(SpriteResourcePointForInteract, "Project.Fight.Sprite");
DESCRIBE(SpriteImmortalTree, "Project.Fight.Sprite");

}  // namespace project

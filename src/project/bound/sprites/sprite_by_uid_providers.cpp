/*
 * Resolves uids to sprites and keeps a following provider on the sprite its uid names.
 * FollowSprite stores the input, subscribes, then makes the first Take. From then on uid changes,
 * arriving sprites and leaving ones go through Replace, which swaps m_Sprite before it calls Take
 * with the old and new sprite.
 */
#include "project/bound/sprites/sprite_by_uid_providers.h"

#include "engine/scene/scene.h"
#include "project/fight/sprite/sprite_linked_kinds.h"

namespace project {

Ptr<SpriteAlive> FindSpriteByUid(const Component& owner, int64_t uid) {
  const Ptr<Scene> scene = owner.GetScene();
  // Without a scene the handle passed is 0. The cast keeps the low 32 bits, so a uid of 4294967301
  // looks up sprite 5.
  return SpriteAlive::GetSpriteByUid(scene ? scene->Handle() : 0, static_cast<int32_t>(uid));
}

Ptr<Int64> LinkedEntityUid(Ptr<SpriteBase> sprite) {
  if (const Ptr<SpriteBuilding> building = As<SpriteBuilding>(sprite)) return building->EntityUid();
  if (const Ptr<SpriteResourcePointForInteract> point = As<SpriteResourcePointForInteract>(sprite))
    return point->EntityUid();
  return nullptr;
}

Ptr<fight_scene::component::TriggerAttach2D> SpriteTrigger(Ptr<SpriteBase> sprite, ColliderType type) {
  if (!sprite) return nullptr;
  const Ptr<Collider> trigger = sprite->Trigger(type);
  return trigger ? trigger->Owner()->FindOrAddComponent<fight_scene::component::TriggerAttach2D>() : nullptr;
}

void SpriteFollowingProvider::FollowSprite(const Input<Int64>& uid) {
  // Only the address is kept, so the input must live as long as this provider uses it; a leaf's
  // own member does.
  m_Uid = &uid;
  Listen(SpriteBase::OnSpriteAdd, &Self::OnSpriteAdd);
  Listen(SpriteBase::OnSpriteRemove, &Self::OnSpriteRemove);
  Watch(uid);
  const Ptr<SpriteAlive> sprite = FindSpriteByUid(*this, *uid);
  m_Sprite = sprite;
  Take(nullptr, sprite);
}

void SpriteFollowingProvider::OnValueChange() {
  if (!m_Uid || !CurrentValue()) return;
  // The double dereference goes from the stored pointer to the input, then to its uid.
  Replace(FindSpriteByUid(*this, **m_Uid));
}

void SpriteFollowingProvider::UnRegisterEvent() {
  DataProvider::UnRegisterEvent();
  m_Sprite = nullptr;
}

void SpriteFollowingProvider::Replace(Ptr<SpriteAlive> sprite) {
  const Ptr<SpriteAlive> old = m_Sprite;
  m_Sprite = sprite;
  Take(old, sprite);
}

void SpriteFollowingProvider::OnSpriteAdd(Ptr<SpriteBase> added) {
  const Ptr<SpriteAlive> sprite = As<SpriteAlive>(added);
  // In any scene: a sprite that comes with the next scene is taken up as it registers.
  if (!sprite || !m_Uid || !m_Uid->Value() || !CurrentValue() || sprite->uidInScene != **m_Uid) return;
  Replace(sprite);
}

void SpriteFollowingProvider::OnSpriteRemove(Ptr<SpriteBase> removed) {
  // A sprite that leaves as it is destroyed may test as gone already.
  const bool followed = Same(removed, m_Sprite.Get()) || (m_Sprite.IsSet() && !m_Sprite);
  // The old sprite may be gone by now, so a leaf's Take must cope with none for both arguments.
  if (CurrentValue() && followed) Replace(nullptr);
}

DESCRIBE(SpriteFollowingProvider, "Project.Tarnwick.DataProvider");

}  // namespace project

// Providers of what touches one of a sprite's triggers.
#pragma once

#include "binding/base/data_provider_of.h"
#include "binding/base/delayed_binding.h"
#include "project/bound/sprites/sprite_by_uid_providers.h"

namespace project {

/// A Boolean test of the colliders in a sprite's trigger, made again on each enter and exit. While the sprite or its
/// trigger is missing the value is false, and a routine waits for them; once it binds, the value moves with the next
/// enter or exit. A provider without its sprite starts afresh when the scene changes.
class SpriteTriggerProvider : public DataProviderOf<Boolean> {
  REFLECTED(SpriteTriggerProvider);

 protected:
  using TriggerAttach2D = fight_scene::component::TriggerAttach2D;

  /// The sprite, looked up anew each frame while it is missing.
  virtual Ptr<SpriteBase> FindSprite() = 0;
  virtual ColliderType SelectedTrigger() const = 0;
  virtual bool Test(TriggerAttach2D& trigger) = 0;
  /// Whether a missing sprite, and a missing trigger of a found one, are waited for; else the value stays false.
  virtual bool WaitsForSprite() const { return true; }
  virtual bool WaitsForTrigger() const { return true; }

  Ptr<SpriteBase> Sprite() const { return m_SpriteBase; }

  Ref<Object> Initialize() override;
  void UnRegisterEvent() override;

 private:
  Ptr<TriggerAttach2D> Trigger() const { return SpriteTrigger(m_SpriteBase, SelectedTrigger()); }
  void Hook(TriggerAttach2D& trigger);
  void OnTagObjectTriggerEnter2D() { OnTriggerChange(); }
  void OnTagObjectTriggerExit2D() { OnTriggerChange(); }
  void OnTriggerChange();
  void OnSceneChange();

  Weak<SpriteBase> m_SpriteBase;
  DelayedBinding m_DelayInitializing;
};

}  // namespace project

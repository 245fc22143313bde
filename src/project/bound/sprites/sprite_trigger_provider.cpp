/*
 * Publishes a Boolean test of what is in a sprite's trigger. Initialize hooks the trigger's events
 * if it is there; otherwise it returns false and may leave a delayed binding to look for sprite
 * and trigger. Each later enter or exit runs Test again through OnTriggerChange.
 */
#include "project/bound/sprites/sprite_trigger_provider.h"

#include "project/scene/scene_manager.h"

namespace project {

Ref<Object> SpriteTriggerProvider::Initialize() {
  Listen(SceneManager::SceneChange, &Self::OnSceneChange);
  m_SpriteBase = FindSprite();
  if (const Ptr<TriggerAttach2D> trigger = Trigger()) {
    Hook(*trigger);
    return Boolean::New(Test(*trigger));
  }
  if (m_SpriteBase ? WaitsForTrigger() : WaitsForSprite()) {
    m_DelayInitializing.Start(
        *this,
        [this] {
          if (!m_SpriteBase) m_SpriteBase = FindSprite();
          // True ends the wait, either because all is found or because the leaf does not wait for
          // what is missing.
          if (!m_SpriteBase) return !WaitsForSprite();
          return !WaitsForTrigger() || Trigger();
        },
        [this] {
          // The wait can end without a trigger, so it is looked up again before hooking.
          if (const Ptr<TriggerAttach2D> trigger = CurrentValue() ? Trigger() : nullptr) Hook(*trigger);
        },
        "SpriteTriggerProvider.DelayInitialize");
  }
  return Boolean::New(false);
}

void SpriteTriggerProvider::UnRegisterEvent() {
  DataProviderOf::UnRegisterEvent();
  m_DelayInitializing.Stop();
  m_SpriteBase = nullptr;
}

void SpriteTriggerProvider::Hook(TriggerAttach2D& trigger) {
  Listen(trigger.OnTriggerEnter, &Self::OnTagObjectTriggerEnter2D);
  Listen(trigger.OnTriggerExit, &Self::OnTagObjectTriggerExit2D);
}

void SpriteTriggerProvider::OnTriggerChange() {
  const Ptr<TriggerAttach2D> trigger = Trigger();
  if (trigger && CurrentValue()) Publish(Test(*trigger));
}

void SpriteTriggerProvider::OnSceneChange() {
  if (!m_SpriteBase) ReDoInitialize();
}

DESCRIBE(SpriteTriggerProvider, "Project.Tarnwick.DataProvider");

}  // namespace project

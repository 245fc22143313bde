#pragma once

#include "binding/base/data_provider_of.h"
#include "binding/base/delayed_binding.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_interaction/sprite_in_interaction.h"

namespace forms {
class Form;
}  // namespace forms

namespace project {

/// The sprite that the player can interact with now (SpriteInInteraction): the nearest eligible one in the player's
/// interaction trigger, chosen each frame and on each enter and exit. The choice is process-wide, and the highlights
/// follow it; the provider's own value holds still while a window of the main band is open, and falls to 0 only a frame
/// after the choice did, so that a target lost and replaced in one frame never shows 0. Main thread.
class DPSpriteInteractionInstanceId : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteInteractionInstanceId);

 public:
  /// The choice itself, by the sprite's uid in its scene; 0 for none.
  static int64_t SpriteUidInInteraction() { return SpriteInInteraction::Uid(); }
  static void SetSpriteUidInInteraction(int64_t uid) { SpriteInInteraction::Set(uid); }
  static inline Event<>& OnSpriteInInteractionChange = SpriteInInteraction::Changed;

 private:
  /// The player's sprite.
  binding::Input<Int64> spriteDataProvider;
  /// The types of sprite, other than resources, that may be chosen.
  std::vector<int64_t> spriteTypes;

  Ref<Object> Initialize() override;
  void UnRegisterEvent() override;
  void OnUpdate() override;

  void OnSpriteTriggerEnter2D() { OnTrigger(); }
  void OnSpriteTriggerExit2D() { OnTrigger(); }
  void OnTrigger();
  void OnFormOpen(Ptr<Form> form);
  void OnFormClose(Ptr<Form> form);
  void OnSceneChange();

  Ptr<SpriteAlive> FindPlayer() const;
  /// Fills the candidates, chooses, and makes it the process's choice.
  void Choose();
  void PublishChoice(int64_t choice);

  Weak<SpriteAlive> m_Sprite;
  Weak<SpriteAlive> m_SpriteAlive;
  /// Refilled for each choice.
  std::vector<Weak<SpriteAlive>> m_SpriteInteractionList;
  DelayedBinding m_DelayInitializing;
  bool m_FormOpened = false;
  /// The frame in which the choice became 0, while the value has yet to follow; 0 for none.
  int64_t m_ResetFrameCount = 0;
};

}  // namespace project

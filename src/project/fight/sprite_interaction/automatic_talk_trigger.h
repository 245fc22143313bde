// Talk bubbles that characters show by themselves when the player comes near.
#pragma once

#include "binding/provider/storage/storage.h"
#include "display/physics/contact.h"
#include "project/common.h"

namespace project {

class SpriteAlive;

/// Shows a character's automatic talk in a bubble, without a window, when a body with the trigger's interaction tag
/// enters the character's 2D trigger. The lines of the chain follow on timers, and a line of another character is
/// shown by that character's nearest trigger. Main thread.
class AutomaticTalkTrigger : public Component, public ContactListener {
  REFLECTED(AutomaticTalkTrigger);

 public:
  Weak<SpriteAlive> sprite;
  /// Optional: true while a line is shown.
  Weak<DPStorageForBool> showStatus;
  /// The talk of the line shown.
  Weak<DPStorageForInt64> currentTalkId;
  int64_t interactionTagId = 0;

  /// Shows one line, and schedules the rest of its chain.
  void ShowTalk(int64_t talkId);
  /// Shows or hides the bubble's canvas.
  void SetState(bool state);
  bool IsTalking() const { return m_IsTalking; }

  /// The enabled triggers of the sprite's characters.
  static std::vector<Ptr<AutomaticTalkTrigger>> Of(Tid spriteId);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnTriggerEntered(const Contact& contact) override;

 private:
  Tid SpriteId() const;
  /// Among the triggers of the sprite, the one whose character stands nearest to this one's; none but this one.
  Ptr<AutomaticTalkTrigger> Nearest(Tid spriteId) const;
  void OnShown(int64_t talkId);
  void OnOver(int64_t talkId, bool ok);
  void SetShowing(bool showing);
  void StopTimers();

  bool m_IsTalking = false;
  uint32_t m_DisplayTimer = 0;
  uint32_t m_BlankTimer = 0;
  /// The sprite id under which it joined the map.
  Tid m_JoinedSprite = 0;
};

}  // namespace project

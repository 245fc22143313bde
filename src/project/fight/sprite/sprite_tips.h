#pragma once

#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// A name floating at the sprite while it is the player's interaction target; story steps, building editing, the ship
/// display and cameras switch it too.
class SpriteNameTip : public Component {
  REFLECTED(SpriteNameTip);

 public:
  /// Its parent; the sprite's root when unset.
  Weak<Transform> tipPoint;
  std::string nameTipTemplate;

  /// Shows or hides the tip, loading it the first time.
  void SetNameTipRenderState(bool state);
  Ptr<SceneObject> TipObject() const { return m_TipObject; }

 protected:
  void OnEnabled() override;
  /// A shown tip stays shown.
  void OnDisabled() override { m_InteractionChange = {}; }

 private:
  void OnInteractionChange();
  void OnTipLoaded(Ptr<SceneObject> tip);

  Weak<SpriteAlive> m_Sprite;
  Weak<SceneObject> m_TipObject;
  /// A load is out, or failed: then the tip is never asked for again.
  bool m_LoadingState = false;
  bool m_RenderState = false;
  Subscription m_InteractionChange;
};

struct SpriteNameTipExtension {
  /// Nothing for no sprite, or one without a name tip.
  static void SetNameTipRenderState(Ptr<SpriteBase> sprite, bool state);
};

}  // namespace project

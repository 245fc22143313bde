#pragma once

#include "binding/provider/storage/storage.h"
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

/// On a favour tip's template: where the tip reads what to show.
class SpriteFavorHelper : public Component {
  REFLECTED(SpriteFavorHelper);

 public:
  Weak<tarnwick::DPStorageForDouble> favorValue;
  Weak<tarnwick::DPStorageForDouble> favorOldValue;
  Weak<tarnwick::DPStorageForInt64> spriteTid;
};

/// Shows a character's favour above it when that changes while the player is at it.
class SpriteFavorTip : public Component {
  REFLECTED(SpriteFavorTip);

 public:
  /// Its parent; the sprite's root when unset.
  Weak<Transform> tipPoint;
  std::string favorTemplate;

  void SetFavorTipRenderState(bool state, double oldValue, double value);
  Ptr<SceneObject> TipObject() const { return m_TipObject; }
  /// The favour value it watches, once the game has one for the character.
  Ptr<Double> FavorValue() const { return m_FavorValue; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override { Recycle(); }

 private:
  void Init();
  void Recycle();
  void OnItemAdd(Ptr<Object> collection, const Reference& key, const Reference& value);
  void OnFavorValueChange(Ptr<Object> value, const double& oldValue, const double& newValue);
  void OnTipLoaded(Ptr<SceneObject> tip);
  void WriteValues(Ptr<SceneObject> tip) const;

  Weak<SpriteAlive> m_Sprite;
  Ref<Double> m_FavorValue;
  Weak<SceneObject> m_TipObject;
  bool m_LoadingState = false;
  bool m_RenderState = false;
  double m_OldValue = 0;
  double m_Value = 0;
  Subscription m_EntityAdd;
  Subscription m_PropertyAdd;
  Subscription m_FavorAdd;
  Subscription m_FavorChange;
};

struct SpriteNameTipExtension {
  /// Nothing for no sprite, or one without a name tip.
  static void SetNameTipRenderState(Ptr<SpriteBase> sprite, bool state);
};

}  // namespace project

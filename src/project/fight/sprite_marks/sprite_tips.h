#pragma once

#include "binding/provider/storage/storage.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// What the floating tips share: the tip is made from a template the first time it is shown, under its tip point.
class SpriteTip : public Component {
 public:
  /// Its parent; the sprite's root when unset.
  Weak<Transform> tipPoint;

  Ptr<SceneObject> TipObject() const { return m_TipObject; }

 protected:
  /// Loads the tip under the tip point; OnTipLoaded follows.
  void LoadTip(const std::string& templateName);
  virtual void OnTipLoaded(Ptr<SceneObject> tip) = 0;
  /// The end of a load: the tip stands at its parent, shown or hidden as last asked, and is kept.
  void PlaceTip(Ptr<SceneObject> tip);

  Weak<SpriteAlive> m_Sprite;
  Weak<SceneObject> m_TipObject;
  /// A load is out, or failed: then the tip is never asked for again.
  bool m_LoadingState = false;
  bool m_RenderState = false;
};

/// A name floating at the sprite while it is the player's interaction target; story steps, building editing, the ship
/// display and cameras switch it too.
class SpriteNameTip : public SpriteTip {
  REFLECTED(SpriteNameTip);

 public:
  std::string nameTipTemplate;

  /// Shows or hides the tip, loading it the first time.
  void SetNameTipRenderState(bool state);

 protected:
  void OnEnabled() override;
  /// A shown tip stays shown.
  void OnDisabled() override { m_InteractionChange = {}; }
  void OnTipLoaded(Ptr<SceneObject> tip) override;

 private:
  void OnInteractionChange();

  Subscription m_InteractionChange;
};

/// On a favour tip's template: where the tip reads what to show.
class SpriteFavorHelper : public Component {
  REFLECTED(SpriteFavorHelper);

 public:
  Weak<binding::DPStorageForDouble> favorOldValue;
  Weak<binding::DPStorageForDouble> favorValue;
  Weak<binding::DPStorageForInt64> spriteTid;
};

/// Shows a character's favour above it when that changes while the player is at it.
class SpriteFavorTip : public SpriteTip {
  REFLECTED(SpriteFavorTip);

 public:
  std::string favorTemplate;

  void SetFavorTipRenderState(bool state, double oldValue, double value);
  /// The favour value it watches, once the game has one for the character.
  Ptr<Double> FavorValue() const { return m_FavorValue; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override { Recycle(); }
  void OnTipLoaded(Ptr<SceneObject> tip) override;

 private:
  void Init();
  void Recycle();
  void OnItemAdd(Ptr<Object> collection, const Reference& key, const Reference& value);
  void OnFavorValueChange(Ptr<Object> value, const double& oldValue, const double& newValue);
  void WriteValues(Ptr<SceneObject> tip) const;

  Ref<Double> m_FavorValue;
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

// What the interaction panel shows of the sprite the player stands at: its name and its kind of interaction.
#pragma once

#include "binding/base/data_provider.h"
#include "binding/provider/general/reference.h"
#include "binding/provider/storage/storage.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// Hands the sprite's display name and interaction type to the scene's receiver while the sprite is the player's
/// interaction target.
class SpriteInteractionInfoBase : public Component {
  REFLECTED(SpriteInteractionInfoBase);

 public:
  virtual Ptr<DataProvider> DisplayName() const = 0;
  virtual Ptr<DataProvider> InteractionType() const = 0;
  /// Offers or withdraws this info at the receiver.
  void SetNameTipRenderState(bool state);
  Ptr<SpriteAlive> Sprite() const { return m_Sprite; }

 protected:
  void OnCreated() override { m_Sprite = FindComponent<SpriteAlive>(); }
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void OnInteractionChange();

  Weak<SpriteAlive> m_Sprite;
  Subscription m_InteractionChange;
};

/// The form whose providers are authored.
class SpriteInteractionInfo : public SpriteInteractionInfoBase {
  REFLECTED(SpriteInteractionInfo);

 public:
  Weak<DataProvider> dpDisplayName;
  Weak<DataProvider> dpInteractionType;

  Ptr<DataProvider> DisplayName() const override { return dpDisplayName; }
  Ptr<DataProvider> InteractionType() const override { return dpInteractionType; }
};

/// The forms built in code: constant providers of a name and a type, added beside it when it is created.
class SpriteInteractionInfoOfConstants : public SpriteInteractionInfoBase {
  REFLECTED(SpriteInteractionInfoOfConstants);

 public:
  Ptr<DataProvider> DisplayName() const override { return m_DisplayName; }
  Ptr<DataProvider> InteractionType() const override { return m_InteractionType; }

 protected:
  /// Adds the two providers, the name localised from its text id (empty when there is none).
  void AddProviders(int64_t nameKey, int64_t type);

 private:
  Weak<DataProvider> m_DisplayName;
  Weak<DataProvider> m_InteractionType;
};

/// Any other sprite: its map name, else its name, and type 2.
class SpriteInteractionInfoForSprite : public SpriteInteractionInfoOfConstants {
  REFLECTED(SpriteInteractionInfoForSprite);

 protected:
  void OnCreated() override;
};

/// The scene's one receiver: points the panel's two references at the current target's providers.
class SpriteInteractionInfoReceiver : public Component {
  REFLECTED(SpriteInteractionInfoReceiver);

 public:
  static Ptr<SpriteInteractionInfoReceiver> Instance() { return s_Instance; }
  static inline Event<> OnSourceChanged;

  Weak<SpriteInteractionInfoBase> usingComponent;
  Weak<binding::DPReference> displayNameRef;
  Weak<binding::DPReference> interactionTypeRef;

  /// Both need an active receiver.
  static void Set(Ptr<SpriteInteractionInfoBase> info);
  static void Clear();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  static inline Weak<SpriteInteractionInfoReceiver> s_Instance;
  static inline Weak<DataProvider> m_DisplayNameRefDefaultValue;
  static inline Weak<DataProvider> m_InteractionTypeRefDefaultValue;
  Subscription m_SceneChange;
};

/// On a name tip's template: the tip writes its sprite's uid, and a building's entity, for the tip's own renderers.
class SpriteNameReceiver : public Component {
  REFLECTED(SpriteNameReceiver);

 public:
  Weak<binding::DPStorageForInt64> spriteUid;
  Weak<binding::DPStorageForInt64> entityId;
};

}  // namespace project

// The resource the player sprite holds picked up.
#include "binding/base/data_provider_of.h"
#include "project/fight/sprite/sprite_player.h"

namespace project {

/// The tid of the resource that the player sprite on this object or above it holds: the sprite's own observable, so
/// that whoever depends on it sees every change. Without a player sprite there, none.
class DPResourceTidByPickup : public DataProviderOf<Int64> {
  REFLECTED(DPResourceTidByPickup);

  /// The value is the player's; it stays the player's.
  bool AutoDispose() const override { return false; }

  Ref<Object> Initialize() override {
    m_SpritePlayer = FindInParents<SpritePlayer>(Inactive::Include);
    const Ptr<SpritePlayer> player = m_SpritePlayer;
    if (!player) return nullptr;
    RegisterChangeEvent(player->PickupResourceTid());
    return player->PickupResourceTid();
  }

  void Dispose() override {
    if (const Ptr<SpritePlayer> player = m_SpritePlayer) UnRegisterChangeEvent(player->PickupResourceTid());
  }

  Weak<SpritePlayer> m_SpritePlayer;
};

DESCRIBE(DPResourceTidByPickup, "Tarnwick.DataProvider");

}  // namespace project

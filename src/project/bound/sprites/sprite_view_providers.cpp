// What a scene sprite shows of itself: visible, drawn, on land.
#include "binding/base/data_provider_of.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/tilemap/tilemap_collider_combine.h"

namespace project {

namespace {

constexpr char kSpace[] = "Project.Tarnwick.DataRendering.DataProvider";

/// A sprite's switch as a Boolean. Without a sprite, a false that never changes.
class SpriteStateProvider : public DataProviderOf<Boolean> {
  REFLECTED(SpriteStateProvider);

 public:
  Weak<SpriteAlive> sprite;
};

}  // namespace

/// Whether the sprite is shown.
class DPSpriteVisible : public SpriteStateProvider {
  REFLECTED(DPSpriteVisible);

  Ref<Object> Initialize() override {
    const Ptr<SpriteAlive> watched = sprite;
    if (!watched) return Boolean::New(false);
    Listen(watched->OnVisibleChange, [this](Ptr<SpriteBase>, bool visible) { Publish(visible); });
    return Boolean::New(watched->Visible());
  }
};

/// Whether the sprite is shown and its renderers may draw.
class DPSpriteRenderEnabled : public SpriteStateProvider {
  REFLECTED(DPSpriteRenderEnabled);

  Ref<Object> Initialize() override {
    const Ptr<SpriteAlive> watched = sprite;
    if (!watched) return Boolean::New(false);
    Listen(watched->OnVisibleChange,
           [this](Ptr<SpriteBase> changed, bool visible) { Publish(visible && changed && changed->RenderState()); });
    Listen(watched->OnRenderStateChange,
           [this](Ptr<SpriteBase> changed, bool render) { Publish(render && changed && changed->Visible()); });
    return Boolean::New(watched->Visible() && watched->RenderState());
  }
};

/// Whether the sprite stands on a terrain layer. Only the player reports changes; for others it is the state when it
/// was made.
class DPSpriteOnLand : public SpriteStateProvider {
  REFLECTED(DPSpriteOnLand);

  Ref<Object> Initialize() override {
    const Ptr<SpriteAlive> watched = sprite;
    if (!watched) return Boolean::New(false);
    if (const Ptr<SpritePlayer> player = As<SpritePlayer>(watched)) {
      if (!player->Combine2DInitialized()) {
        // No value yet, so that what depends on it waits for the player's layer.
        RoutineUtility::DelayOneFrame(this, [this] { ReDoInitialize(); }, "DPSpriteOnLand.Initialize");
        return nullptr;
      }
      Listen(player->OnCombine2DChange, &Self::OnSpriteCombine2DChange);
    }
    return Boolean::New(static_cast<bool>(watched->Combine2D()));
  }

  void OnSpriteCombine2DChange() {
    const Ptr<SpriteAlive> watched = sprite;
    if (!watched) return;
    if (const Ptr<SpritePlayer> player = As<SpritePlayer>(watched); player && !player->Combine2DInitialized()) {
      ReDoInitialize();
      return;
    }
    Publish(static_cast<bool>(watched->Combine2D()));
  }
};

DESCRIBE(SpriteStateProvider, kSpace).Field(FIELD(sprite));
DESCRIBE(DPSpriteVisible, kSpace);
DESCRIBE(DPSpriteRenderEnabled, kSpace);
DESCRIBE(DPSpriteOnLand, kSpace);

}  // namespace project

#pragma once

#include "display/common.h"
#include "display/render/sprite.h"

namespace display {

/// Sprites whose images are packed together when it is loaded, so that they can be drawn in one call.
class SpriteAtlas : public Asset {
  REFLECTED(SpriteAtlas);

 public:
  using Delivery = Callback<void(Ref<SpriteAtlas>)>;

  SpriteAtlas() = default;
  explicit SpriteAtlas(std::vector<Ref<Sprite>> sprites);

  const std::vector<Ref<Sprite>>& Sprites() const { return m_Sprites; }
  /// One of its sprites, or of their parts, by name.
  Ref<Asset> FindPart(std::string_view name) override;

  /// Says that a sprite has been loaded that belongs to the atlas of this name. Until that arrives the sprite is drawn
  /// from its own image.
  static void Want(const std::string& name);
  /// Raised once for each wanted atlas that is not loaded, in the first frame that has a handler. The handler loads it,
  /// at leisure, and delivers it.
  static Event<const std::string&, Delivery> OnRequested;

 protected:
  void OnLoaded() override;

 private:
  void Pack() const;

  std::vector<Ref<Sprite>> m_Sprites;
};

}  // namespace display

// Images that adapt their rectangles to the sprites put into them.
#pragma once

#include "display/ui/graphics/image.h"
#include "project/common.h"

namespace project {

/// What puts sprites into the image on its object, and says so after each.
struct IImageSpriteSetter {
  virtual ~IImageSpriteSetter() = default;
  /// The image, with its new sprite.
  Event<Ptr<Image>> OnSpriteSet;
};

}  // namespace project

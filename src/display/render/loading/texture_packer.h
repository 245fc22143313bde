#pragma once

#include "display/common.h"
#include "display/render/texture.h"

namespace display {

/// Copies textures onto as few pages as it can, and tells each where its copy lies. Those that would not draw the same
/// from a page (they repeat, are not filtered, or are too large) stay as they are.
void PackTextures(std::vector<Ref<Texture>> textures);

}  // namespace display

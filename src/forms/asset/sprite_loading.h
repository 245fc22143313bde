// The loads of what a screen draws, beside AssetManager's of everything else.
#pragma once

#include "display/render/sprite.h"
#include "display/render/texture.h"
#include "forms/common.h"
#include "orvanta/asset/asset_manager.h"

namespace forms {

/// None for an empty name, a missing asset or one of another type.
Ref<Sprite> LoadSprite(std::string_view assetName);
Ref<Texture> LoadTexture2D(std::string_view assetName);
/// Calls back with the same in a later frame; for an empty name, at once.
void LoadSpriteAsync(std::string_view assetName, AssetManager::Loaded<Sprite> callback);
void LoadTexture2DAsync(std::string_view assetName, AssetManager::Loaded<Texture> callback);

}  // namespace forms

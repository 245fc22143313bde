/*
 * Forwards each load to AssetManager with the asset type fixed; the asynchronous pair moves its
 * callback along, and the other pair returns the asset itself.
 */
#include "forms/asset/sprite_loading.h"

namespace forms {

Ref<Sprite> LoadSprite(std::string_view assetName) { return AssetManager::LoadAsset<Sprite>(assetName); }

Ref<Texture> LoadTexture2D(std::string_view assetName) { return AssetManager::LoadAsset<Texture>(assetName); }

void LoadSpriteAsync(std::string_view assetName, AssetManager::Loaded<Sprite> callback) {
  AssetManager::LoadAssetAsync<Sprite>(assetName, std::move(callback));
}

void LoadTexture2DAsync(std::string_view assetName, AssetManager::Loaded<Texture> callback) {
  AssetManager::LoadAssetAsync<Texture>(assetName, std::move(callback));
}

}  // namespace forms

/*
 * The static front of asset loading: loads go to AssetCache, conversions between id and path to
 * the current PackageIndex, and deferred loads to LoadQueue, whose jobs come back through Load.
 */
#include "engine/assets/assets.h"

#include "base/system/fresh_start.h"

#include "engine/assets/asset_cache.h"
#include "engine/assets/load_queue.h"
#include "engine/assets/package_index.h"

namespace engine {

Ref<Asset> Assets::Load(const TypeInfo& type, std::string_view name) {
  Ref<Asset> asset;
  // If the cache throws, the assignment does not happen and the result stays null. Require has no
  // such guard, so its caller gets the error itself.
  Guarded([&] { asset = AssetCache::Instance().Load(type, name); });
  return asset;
}

Ref<Asset> Assets::Require(const TypeInfo& type, std::string_view name) {
  Ref<Asset> asset = AssetCache::Instance().Load(type, name);
  if (!asset) ThrowNoAsset(type, name);
  return asset;
}

void Assets::LoadAsync(const TypeInfo& type, std::string_view name, Callback<void(Ref<Asset>)> done) {
  // The name is copied because the caller's text may be gone when the job runs. The type is held
  // by reference and must still exist then. A failed load still calls `done`, with null.
  LoadQueue::Add(Format("the asset {0}", name), [&type, name = std::string(name), done] { done(Load(type, name)); });
}

void Assets::SetLoadBudget(double seconds) { LoadQueue::SetBudget(seconds); }

std::optional<std::string> Assets::Locate(const TypeInfo& type, std::string_view name) {
  const std::optional<Manifest::File> file = AssetCache::Instance().Locate(type, name);
  return file ? std::optional(file->path) : std::nullopt;
}

std::string Assets::PathOfId(std::string_view id) {
  const Manifest::File* file = PackageIndex::Current()->FindId(id);
  return file ? file->path : std::string(id);
}

std::string Assets::IdOfPath(std::string_view path) {
  const Manifest::File* file = PackageIndex::Current()->FindPath(path);
  return file ? file->id : std::string(path);
}

void Assets::UnloadAll() { AssetCache::Instance().Clear(); }

/// What is loaded stays with whoever holds it; the cache, and what it remembers of broken files, start again.
ON_FRESH_START(AssetCache) {
  Assets::UnloadAll();
  PackageIndex::Invalidate();
}

}  // namespace engine

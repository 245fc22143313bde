#pragma once

#include "engine/assets/asset_kinds.h"
#include "engine/assets/manifest.h"

namespace engine {

/// How one sort of file becomes one type of asset.
struct AssetKind {
  const TypeInfo* type;
  std::string ending;
  AssetLoader create;
  /// Optional. Runs when the asset can already be found, so what it loads may refer back to it.
  std::function<void(const AssetFile&, Asset&)> fill;
};

/// What is behind Assets and the registering of kinds.
class AssetCache {
 public:
  static AssetCache& Instance();

  void AddKind(AssetKind kind) { m_Kinds.push_back(std::move(kind)); }
  void AddPlaceholder(const TypeInfo& type, std::function<Ref<Asset>()> make) {
    m_Placeholders[&type] = std::move(make);
  }

  /// Whether an asset that is missing or cannot be read is stood in for by its type's placeholder, with an error in the
  /// log, as the game does so as to go on; else it is refused, as a check of the content must.
  void SetStandingIn(bool standsIn) { m_StandsIn = standsIn; }

  /// None when there is no such asset of that type. Throws for a wrong file and for a name that fits several.
  Ref<Asset> Load(const TypeInfo& type, std::string_view name);
  /// What the file at `from` calls `name`, or its placeholder. Throws when there is neither.
  Ref<Asset> Follow(std::string_view from, const TypeInfo& type, std::string_view name);
  std::optional<Manifest::File> Locate(const TypeInfo& type, std::string_view name) const;
  /// The name by which everybody knows what the file at `from` calls `name`: its neighbours come first.
  std::string NameFrom(std::string_view from, const TypeInfo& type, std::string_view name) const;
  /// Throws when there is no such file.
  AssetFile Read(const TypeInfo& type, std::string_view name) const;
  /// Forgets what was loaded, and which problems were reported, so that a file still broken is reported again.
  void Clear();

 private:
  /// The hash is part of it so that an update takes effect for whatever is asked for afterwards.
  using Key = std::tuple<const AssetKind*, std::string, std::string>;

  const AssetKind* FindKind(const TypeInfo& type, std::string_view path) const;
  Ref<Asset> LoadFile(const AssetKind& kind, const Manifest::File& file);
  /// None for a type that has no placeholder.
  Ref<Asset> StandIn(const TypeInfo& type, std::string_view name, std::string_view problem);
  void ForgetSince(size_t count);

  std::deque<AssetKind> m_Kinds;
  /// An empty entry is being created.
  std::map<Key, Ref<Asset>> m_Loaded;
  std::vector<Key> m_LoadOrder;
  std::map<const TypeInfo*, std::function<Ref<Asset>()>> m_Placeholders;
  /// The names that a placeholder has been reported for.
  std::unordered_set<std::string> m_Reported;
  int m_Depth = 0;
  bool m_StandsIn = true;
};

[[noreturn]] void ThrowNoAsset(const TypeInfo& type, std::string_view name);

}  // namespace engine

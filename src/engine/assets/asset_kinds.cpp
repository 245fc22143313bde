/*
 * Registers the plain file kinds and `.asset`, and passes the registrations of other modules to
 * the shared AssetCache. What a loader asks of its AssetFile goes to AssetCache::Follow or to a
 * FieldReader, both given the file's path so that relative names start from it.
 */
#include "engine/assets/asset_kinds.h"

#include "base/text/text.h"
#include "engine/assets/asset_cache.h"
#include "engine/assets/field_reader.h"

namespace engine {

DESCRIBE(Asset, "Engine");
DESCRIBE(TextAsset, "Engine");

ON_LOAD(PlainAssetKinds) {
  for (const char* ending : {".txt", ".json", ".csv", ".xml", ".html", ".bytes"}) {
    RegisterAssetKind<TextAsset>(ending, [](const AssetFile& file) { return Make<TextAsset>(file.bytes); });
  }
  RegisterJsonAssetKind<Asset>(".asset");
}

std::string_view TextAsset::Text() const { return WithoutBom(m_Bytes); }

Ref<Asset> AssetFile::Require(const TypeInfo& type, std::string_view name) const {
  return AssetCache::Instance().Follow(path, type, name);
}

void AssetFile::ReadObject(const Json& value, Reflected& target) const { FieldReader(path).ReadFields(value, target); }

void AssetFile::ReadValue(const Json& value, const TypeInfo& type, void* target) const {
  FieldReader(path).Read(value, type, target);
}

void RegisterAssetKind(const TypeInfo& type, std::string ending, AssetLoader loader) {
  AssetCache::Instance().AddKind({&type, std::move(ending), std::move(loader)});
}

void RegisterPlaceholder(const TypeInfo& type, std::function<Ref<Asset>()> make) {
  AssetCache::Instance().AddPlaceholder(type, std::move(make));
}

void RegisterJsonAssetKind(const TypeInfo& type, std::string ending) {
  // Only the object is made here, of the class that "$type" names. Its fields wait for fill, which
  // the cache runs after storing the object; reading them here would make files that refer to each
  // other fail as needing themselves.
  const auto create = [&type](const AssetFile& file) {
    return Cast<Asset>(CreateAsWritten(Json::Parse(file.bytes), type));
  };
  const auto fill = [](const AssetFile& file, Asset& asset) { file.ReadInto(asset); };
  AssetCache::Instance().AddKind({&type, std::move(ending), create, fill});
}

}  // namespace engine

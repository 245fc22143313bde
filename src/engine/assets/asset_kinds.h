// How a module teaches the engine a kind of file:
//
//     ON_LOAD(SoundKinds) {
//       RegisterAssetKind<Sound>(".wav", [](const AssetFile& file) { return Make<Sound>(Decode(file.bytes)); });
//       RegisterJsonAssetKind<SoundBank>(".bank");
//     }
#pragma once

#include "engine/assets/asset.h"
#include "engine/assets/json.h"

namespace engine {

/// What a loader is given.
struct AssetFile {
  std::string path;
  std::string bytes;

  /// Reads the file, which is JSON, into the fields of a described record or class, by the rules of scene files.
  template <class T>
  void ReadInto(T& target) const {
    ReadInto(Json::Parse(bytes), target);
  }
  /// The same for one value of a file that the loader takes apart itself. T may be any type that a field can have.
  template <class T>
  void ReadInto(const Json& value, T& target) const {
    if constexpr (std::is_base_of_v<Reflected, T>) {
      ReadObject(value, target);
    } else {
      ReadValue(value, TypeOf<T>(), &target);
    }
  }

  /// Another asset that this file names: a neighbour by its relative path, or any by path, id or bare name. Throws when
  /// there is none.
  template <class T>
  Ref<T> Require(std::string_view name) const {
    return Cast<T>(Require(TypeOf<T>(), name));
  }
  Ref<Asset> Require(const TypeInfo& type, std::string_view name) const;

 private:
  void ReadObject(const Json& value, Reflected& target) const;
  void ReadValue(const Json& value, const TypeInfo& type, void* target) const;
};

/// Runs on the main thread. What it throws is reported with the file's path.
using AssetLoader = std::function<Ref<Asset>(const AssetFile&)>;

/// Files whose names end in `ending` can be loaded as `type`. One ending may have several kinds (a picture is a texture
/// and a sprite): the type asked for chooses, and else the first registered.
void RegisterAssetKind(const TypeInfo& type, std::string ending, AssetLoader loader);
template <class T>
void RegisterAssetKind(std::string ending, AssetLoader loader) {
  RegisterAssetKind(TypeOf<T>(), std::move(ending), std::move(loader));
}

/// Such files hold the fields of a T, or of the subclass that their "$type" names. They may refer to each other in
/// cycles.
void RegisterJsonAssetKind(const TypeInfo& type, std::string ending);
template <class T>
void RegisterJsonAssetKind(std::string ending) {
  RegisterJsonAssetKind(TypeOf<T>(), std::move(ending));
}

/// Keeps one bad picture from costing a whole scene: a file of this type that is wrong, or that another file names in
/// vain, is reported once, and a new object from `make` stands in its place.
void RegisterPlaceholder(const TypeInfo& type, std::function<Ref<Asset>()> make);

/// Lets files write a name, such as "ItemCode.COIN", for an integer. The resolver gives nothing for a name that is not
/// its.
void RegisterConstants(std::function<std::optional<int64_t>(std::string_view name)> resolver);

}  // namespace engine

#pragma once

#include "engine/assets/asset.h"

namespace engine {

/// Loads assets from the package. A name is a path ("ui/coin.png"), an id, or a bare file name, the first and last with
/// or without their ending; "#part" may follow. An asset is loaded once and then kept. Main thread only.
class Assets {
 public:
  /// None when there is no such asset of that type. A file that is there and wrong is also logged.
  static Ref<Asset> Load(const TypeInfo& type, std::string_view name);
  template <class T>
  static Ref<T> Load(std::string_view name) {
    return As<T>(Load(TypeOf<T>(), name));
  }

  /// Throws ContentError where Load gives none.
  static Ref<Asset> Require(const TypeInfo& type, std::string_view name);
  template <class T>
  static Ref<T> Require(std::string_view name) {
    return Cast<T>(Require(TypeOf<T>(), name));
  }

  /// Calls `done` with what Load gives: always in a later frame, and in the order of the requests.
  static void LoadAsync(const TypeInfo& type, std::string_view name, Callback<void(Ref<Asset>)> done);
  template <class T>
  static void LoadAsync(std::string_view name, Callback<void(Ref<T>)> done) {
    LoadAsync(TypeOf<T>(), name, [done](Ref<Asset> asset) { done(As<T>(asset)); });
  }
  /// How long a frame may spend on asynchronous loads. It always does one.
  static void SetLoadBudget(double seconds);

  /// The path of the file that a name leads to, without loading it.
  static std::optional<std::string> Locate(const TypeInfo& type, std::string_view name);
  // Both give back what they are given when it is no known id or path.
  static std::string PathOfId(std::string_view id);
  static std::string IdOfPath(std::string_view path);

  /// Lets go of every asset; those that others hold live on.
  static void UnloadAll();
};

}  // namespace engine

#pragma once

#include "engine/scene/sibling_list.h"

namespace engine {

/// A set of root objects that are loaded and unloaded together. An unloaded scene tests false.
class Scene final : public RefCounted {
 public:
  /// A new, loaded, empty scene. `path` is the asset that it comes from.
  static Ptr<Scene> Create(std::string path);
  /// In order of loading, without the persistent one.
  static std::vector<Ptr<Scene>> Loaded();
  static Ptr<Scene> FindByPath(std::string_view path);
  static Ptr<Scene> FindByHandle(int32_t handle);
  /// Where new roots go: the one chosen, else the first loaded, else the persistent one.
  static Ptr<Scene> Active();
  static void SetActive(Ptr<Scene> scene);
  /// The home of objects that survive every scene load.
  static Ptr<Scene> Persistent();
  /// Destroys every object there is.
  static void UnloadAll();

  /// The roots of all scenes.
  static std::vector<Ptr<SceneObject>> AllRoots();
  /// Active objects only.
  static std::vector<Ptr<SceneObject>> FindAllWithTag(std::string_view tag);
  static Ptr<SceneObject> FindWithTag(std::string_view tag);
  template <class T>
  static std::vector<Ptr<T>> FindAll(Inactive inactive = Inactive::Skip) {
    std::vector<Ptr<T>> found;
    for (Ptr<SceneItem> root : SearchRoots(inactive)) {
      std::ranges::copy(root->FindAllInChildren<T>(inactive), std::back_inserter(found));
    }
    return found;
  }
  template <class T>
  static Ptr<T> Find(Inactive inactive = Inactive::Skip) {
    for (Ptr<SceneItem> root : SearchRoots(inactive)) {
      if (Ptr<T> found = root->FindInChildren<T>(inactive)) return found;
    }
    return nullptr;
  }

  /// Never zero, never reused.
  int32_t Handle() const { return m_Handle; }
  const std::string& Path() const { return m_Path; }
  /// The path without folder and extension.
  std::string Name() const;
  std::vector<Ptr<SceneObject>> Roots() const { return m_Roots.Snapshot(); }
  /// The first of its objects, depth first, that carries the tag and is active by its own switch, whatever its
  /// parents are.
  Ptr<SceneObject> FirstTaggedActiveSelf(std::string_view tag) const;

  /// Takes dormant trees in as roots. All are in place before the first one wakes.
  void AddRoots(std::span<const Ref<SceneObject>> roots);
  /// Destroys its objects inside the call.
  void Unload();
  /// Its objects are being taken down, so they need not keep each other up to date. Whoever begins that ahead of Unload
  /// says so.
  bool IsUnloading() const { return m_Unloading; }
  void SetUnloading(bool unloading) { m_Unloading = unloading; }

 private:
  friend class SceneObject;

  explicit Scene(std::string path);
  static std::vector<Ptr<SceneItem>> SearchRoots(Inactive inactive);
  void DestroyRoots();

  int32_t m_Handle;
  std::string m_Path;
  SiblingList m_Roots;
  bool m_Unloading = false;
};

}  // namespace engine

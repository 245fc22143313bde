#pragma once

#include "engine/common.h"

namespace engine {

class Component;
class Scene;
class SceneObject;
class Transform;

enum class Inactive { Skip, Include };

/// What scene objects and components share: an id, a place in a tree, and destruction. Main thread only.
/// Fields point at them with Weak. A Ptr to one stays safe to test until the end of the frame.
class SceneItem : public Reflected {
  REFLECTED(SceneItem);

 public:
  /// Never zero, never reused.
  int64_t Id() const { return m_Id; }
  /// The scene object that this is, or is on; none after destruction.
  Ptr<SceneObject> Owner() const { return m_Owner; }
  Ptr<Transform> GetTransform() const;
  /// None in a template.
  Ptr<Scene> GetScene() const;
  /// "Root/Child/Name", and the class of a component.
  std::string ToString() const;

  // Lookup by class, base class or interface. Searches start with the own object; children are searched depth first.

  template <class T>
  Ptr<T> FindComponent() const {
    return First<T>(Reach::Self, Inactive::Include);
  }
  template <class T>
  std::vector<Ptr<T>> FindComponents() const {
    return All<T>(Reach::Self, Inactive::Include);
  }
  template <class T>
  Ptr<T> FindInChildren(Inactive inactive = Inactive::Skip) const {
    return First<T>(Reach::Children, inactive);
  }
  template <class T>
  std::vector<Ptr<T>> FindAllInChildren(Inactive inactive = Inactive::Skip) const {
    return All<T>(Reach::Children, inactive);
  }
  template <class T>
  Ptr<T> FindInParents(Inactive inactive = Inactive::Skip) const {
    return First<T>(Reach::Parents, inactive);
  }
  template <class T>
  std::vector<Ptr<T>> FindAllInParents(Inactive inactive = Inactive::Skip) const {
    return All<T>(Reach::Parents, inactive);
  }
  Ptr<Component> FindComponent(const TypeInfo& type) const;

 protected:
  SceneItem();

 private:
  friend class SceneObject;
  friend class Component;
  friend void DestroyNow(Ptr<SceneItem> item);

  enum class Reach { Self, Children, Parents };
  /// Returns true to end the search.
  using Visitor = bool (*)(SceneItem& component, void* result);

  void Search(Reach reach, Inactive inactive, Visitor visit, void* result) const;
  virtual void Demolish() = 0;
  /// Ends the item, and keeps its memory to the end of the frame.
  void Bury();

  template <class T>
  Ptr<T> First(Reach reach, Inactive inactive) const {
    T* found = nullptr;
    auto visit = [](SceneItem& component, void* result) {
      return (*static_cast<T**>(result) = dynamic_cast<T*>(&component)) != nullptr;
    };
    Search(reach, inactive, visit, &found);
    return found;
  }

  template <class T>
  std::vector<Ptr<T>> All(Reach reach, Inactive inactive) const {
    std::vector<Ptr<T>> found;
    auto visit = [](SceneItem& component, void* result) {
      if (T* match = dynamic_cast<T*>(&component)) static_cast<std::vector<Ptr<T>>*>(result)->push_back(match);
      return false;
    };
    Search(reach, inactive, visit, &found);
    return found;
  }

  int64_t m_Id;
  SceneObject* m_Owner = nullptr;
  /// Its destruction has begun.
  bool m_Dying = false;
};

/// Destroys the item once this frame's updates are over, or once `delay` seconds of scaled time have passed.
void Destroy(Ptr<SceneItem> item, float delay = 0);
/// Destroys it inside the call: disabled, then destroyed. Legal anywhere, even in the item's own hooks.
void DestroyNow(Ptr<SceneItem> item);

/// Driven by Frame.
class DestructionPasses {
 public:
  static void DestroyDueItems();
  static void FreeDestroyedItems();
};

}  // namespace engine

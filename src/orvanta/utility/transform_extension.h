#pragma once

#include "engine/scene/scene_object.h"
#include "orvanta/common.h"

namespace orvanta {

/// Walks over the tree of a scene object, given as itself or as one of its components. Descendants are visited depth
/// first, active or not, without the root; a missing root is an AbsentError. Main thread.
class TransformExtension {
 public:
  using Objects = std::vector<Ptr<SceneObject>>;

  /// Sets the own switch of every descendant.
  static void SetChildrenActive(Ptr<SceneItem> transform, bool active);
  /// Inside the call when `delayTime` is below 0, else after that many seconds.
  static void DestroyChildren(Ptr<SceneItem> transform, float delayTime);

  /// Whether `transform` is `target` or one of its ancestors.
  static bool IsParent(Ptr<SceneItem> transform, Ptr<SceneItem> target);
  /// The nearest T at or above the object; none for no object.
  template <class T>
  static Ptr<T> FindInParent(Ptr<SceneItem> transform) {
    return transform ? transform->FindInParents<T>(Inactive::Include) : nullptr;
  }
  /// The first T of the outermost object that has one.
  template <class T>
  static Ptr<T> FindLastInParent(Ptr<SceneItem> transform) {
    Ptr<T> last;
    for (Ptr<SceneObject> object = transform ? transform->Owner() : nullptr; object; object = object->Parent()) {
      if (Ptr<T> found = object->FindComponent<T>()) last = found;
    }
    return last;
  }

  static Ptr<SceneObject> FindWithTag(Ptr<SceneItem> transform, std::string_view tag);
  static Objects FindsWithTag(Ptr<SceneItem> transform, std::string_view tag);
  static Ptr<SceneObject> FindWithLayer(Ptr<SceneItem> transform, int32_t layer);
  static Objects FindsWithLayer(Ptr<SceneItem> transform, int32_t layer);

  /// What `callback` gives for each descendant: a pointer, which is kept if it exists, or a list, which is kept whole.
  template <class T>
  static std::vector<Ptr<T>> Finds(Ptr<SceneItem> transform, auto callback) {
    std::vector<Ptr<T>> found;
    ForeachChild(transform, [&](Ptr<SceneObject> child) {
      const auto result = callback(child);
      if constexpr (requires { result.begin(); }) {
        found.insert(found.end(), result.begin(), result.end());
      } else if (result) {
        found.push_back(result);
      }
    });
    return found;
  }

 private:
  /// `visit` may destroy the child that it is given.
  static void ForeachChild(Ptr<SceneItem> transform, const std::function<void(Ptr<SceneObject>)>& visit);
};

}  // namespace orvanta

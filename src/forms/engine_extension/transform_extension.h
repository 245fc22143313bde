#pragma once

#include "engine/scene/scene_object.h"
#include "forms/common.h"

namespace forms {

/// What a search of the descendants finds. Nothing is searched until a walk over it begins, and every walk searches
/// anew, so that it yields the tree as it was at its start. A root that is gone by then is an AbsentError.
template <class T>
class Descendants {
 public:
  using Search = std::function<void(Ptr<SceneItem> root, std::vector<Ptr<T>>& found)>;

  class Iterator {
   public:
    using value_type = Ptr<T>;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    explicit Iterator(std::shared_ptr<const std::vector<Weak<T>>> found) : m_Found(std::move(found)) {}

    Ptr<T> operator*() const { return (*m_Found)[m_Index]; }
    Iterator& operator++() {
      ++m_Index;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++m_Index;
      return before;
    }
    bool operator==(const Iterator& other) const { return m_Index == other.m_Index; }
    bool operator==(std::default_sentinel_t) const { return m_Index == m_Found->size(); }

   private:
    std::shared_ptr<const std::vector<Weak<T>>> m_Found;
    size_t m_Index = 0;
  };

  Descendants(Ptr<SceneItem> root, Search search) : m_Root(root), m_Search(std::move(search)) {}

  Iterator begin() const {
    const Ref<SceneItem> root = m_Root.Lock();
    if (!root) ThrowAbsent("the root of a search");
    std::vector<Ptr<T>> found;
    m_Search(root, found);
    // A walk may outlast the frame: what it found is remembered, so that one destroyed meanwhile reads as absent.
    return Iterator(std::make_shared<const std::vector<Weak<T>>>(found.begin(), found.end()));
  }
  std::default_sentinel_t end() const { return {}; }

  /// One walk, kept.
  std::vector<Ptr<T>> ToVector() const {
    std::vector<Ptr<T>> found;
    for (Ptr<T> each : *this) found.push_back(each);
    return found;
  }

 private:
  Weak<SceneItem> m_Root;
  Search m_Search;
};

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
  static Descendants<SceneObject> FindsWithLayer(Ptr<SceneItem> transform, int32_t layer);

  /// What `callback` gives for each descendant: a pointer, which is kept if it exists, or a list, which is kept whole.
  /// An empty callback finds nothing.
  template <class T>
  static Descendants<T> Finds(Ptr<SceneItem> transform, auto callback) {
    return Descendants<T>(transform, [callback = std::move(callback)](Ptr<SceneItem> root, std::vector<Ptr<T>>& found) {
      if constexpr (std::is_constructible_v<bool, decltype(callback)>) {
        if (!callback) return;
      }
      ForeachChild(root, [&](Ptr<SceneObject> child) {
        const auto result = callback(child);
        if constexpr (requires { result.begin(); }) {
          found.insert(found.end(), result.begin(), result.end());
        } else if (result) {
          found.push_back(result);
        }
      });
    });
  }

 private:
  /// `visit` may destroy the child that it is given.
  static void ForeachChild(Ptr<SceneItem> transform, const std::function<void(Ptr<SceneObject>)>& visit);
};

}  // namespace forms

#pragma once

#include "engine/scene/scene_item.h"

namespace engine {

/// The children of an object, or the roots of a scene, which it owns. Removal leaves a gap that the next read closes,
/// so destroying many siblings takes linear time.
class SiblingList {
 public:
  size_t Size() const { return m_Size; }
  /// Invalid after any change to the list.
  std::span<const Ref<SceneObject>> Items() const;
  std::vector<Ptr<SceneObject>> Snapshot() const;
  size_t IndexOf(const SceneObject& object) const;

  void Append(Ref<SceneObject> object);
  void Remove(const SceneObject& object);
  void Move(const SceneObject& object, size_t index);

 private:
  void Renumber() const;

  mutable std::vector<Ref<SceneObject>> m_Slots;
  /// Slots before this are empty.
  mutable size_t m_First = 0;
  size_t m_Size = 0;
};

}  // namespace engine

#pragma once

#include "display/animation/animation_clip.h"
#include "display/common.h"

namespace display {

/// Mixes clips into the fields of one tree of objects. For each frame: Add clips, layer by layer, then Write.
///
/// A field's *rest value* is what it held when a clip began to drive it. It fills whatever weight the clips leave, and
/// the field gets it back, once, when no clip drives it any more. Only the first use of a clip allocates.
class ClipBlender {
 public:
  ClipBlender();
  ~ClipBlender();

  /// The weights of a layer should sum to at most 1. What cannot be blended follows a clip from weight 0.5.
  void Add(const SceneObject& root, AnimationClip& clip, float place, float weight);
  /// What is added from now on is laid over what has been added so far.
  void NextLayer() { ++m_Layer; }
  /// Calls hooks, and those may use this blender again.
  void Write();
  /// Gives every field its rest value. Objects are looked for anew from then on.
  void Release();

 private:
  struct Field;
  struct Binding;

  const Binding& Bind(const SceneObject& root, AnimationClip& clip);
  static bool WriteField(Field& field);

  std::vector<Field> m_Fields;
  std::vector<Binding> m_Bindings;
  /// Components whose fields have been written, and that have not been told.
  std::vector<Weak<Component>> m_Changed;
  uint32_t m_Layer = 0;
};

}  // namespace display

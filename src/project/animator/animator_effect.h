// One-shot effect objects that play an animation and go back to a pool.
#pragma once

#include "display/animation/animator.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// On an effect template: its instance returns to the pool once `stateName` has played. Main thread.
class AnimatorEffect : public Component {
  REFLECTED(AnimatorEffect);

 public:
  Weak<Animator> animator;
  int32_t layerIndex = 0;
  std::string stateName;

  /// An active instance of that template, taken from the pool or made; none when the template has no animated
  /// effect. The caller places it.
  static Ptr<SceneObject> GetEffect(const std::string& assetGuid);
  /// Not for objects that GetEffect did not make.
  static void Recycle(Ptr<AnimatorEffect> effect);
  void Reset() { m_StatePlayed = false; }
  const std::string& AssetGuid() const { return m_AssetGuid; }
  /// The idle instances of a template that still exist.
  static size_t IdleCount(const std::string& assetGuid);

 protected:
  void OnUpdate() override;

 private:
  std::string m_AssetGuid;
  bool m_StatePlayed = false;
  static inline OrderedMap<std::string, std::vector<Weak<AnimatorEffect>>> s_InstanceStackMap;
  static inline Weak<SceneObject> s_RecycledInstanceContainer;
};

}  // namespace project

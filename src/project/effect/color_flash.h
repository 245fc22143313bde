// Colour flashes: a UI graphic or a renderer that pulses between two colours while enabled.
#pragma once

#include "display/render/components/renderer.h"
#include "display/tween/tween.h"
#include "display/ui/graphic.h"
#include "project/common.h"

namespace project {

/// What a colour flash shares: its two colours, how long it takes to go from one to the other, and its running tweens.
class ColorFlash : public Component {
 public:
  Rgba startColor = Rgba::White();
  Rgba endColor{0, 0, 0, 0};
  /// Milliseconds from one colour to the other.
  uint32_t duration = 200;

  const std::vector<Ref<Tween>>& TweenList() const { return m_TweenList; }

 protected:
  std::vector<Ref<Tween>> m_TweenList;
};

/// A graphic that goes from `startColor` to `endColor` and back, over and over, while enabled. Main thread.
class GraphicDoColorFlash : public ColorFlash {
  REFLECTED(GraphicDoColorFlash);

 public:
  Weak<Graphic> graphic;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  /// One way, from `from` to `to`; what follows is up to OnTweenDone.
  void RunTween(Rgba from, Rgba to);
  virtual void OnTweenDone(const Ref<Tween>& tween, Rgba from, Rgba to);
  void Forget(const Ref<Tween>& tween);

  Rgba m_OriginColor;
};

/// As GraphicDoColorFlash, holding each end colour for a while before turning back.
class GraphicDoColorFlashPause : public GraphicDoColorFlash {
  REFLECTED(GraphicDoColorFlashPause);

 public:
  /// Milliseconds held at each end.
  uint32_t startPauseDuration = 200;
  uint32_t endPauseDuration = 200;

 protected:
  void OnDisabled() override;
  void OnTweenDone(const Ref<Tween>& tween, Rgba from, Rgba to) override;

 private:
  Routine PauseTime(float seconds, Rgba from, Rgba to);

  RoutineHandle m_Routine;
};

/// A renderer that goes from `startColor` to `endColor`, then jumps back and goes again. Mesh renderers that show the
/// same material flash together through one copy of it and one tween; any other renderer flashes its own materials.
class RendererDoColorFlash : public ColorFlash {
  REFLECTED(RendererDoColorFlash);

 public:
  Weak<Renderer> renderer;

  /// The enabled ones on mesh renderers, in the order they were enabled.
  static const std::vector<Weak<RendererDoColorFlash>>& InstanceList() { return s_InstanceList; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void RunTween(Ptr<RefCounted> target, Callback<void(Rgba)> setter, Rgba from, Rgba to);
  /// Asks for the merged grid meshes to be made again when the object carries a build grid, so that they show the
  /// material it has now.
  void CombineGrid() const;

  static inline std::vector<Weak<RendererDoColorFlash>> s_InstanceList;
  /// A mesh renderer's own material to the copy that flashes in its place. Entries stay for the process.
  static inline std::vector<std::pair<Ref<Material>, Ref<Material>>> s_MaterialMap;

  std::vector<std::pair<Ref<Material>, Rgba>> m_OriginColorMap;
};

}  // namespace project

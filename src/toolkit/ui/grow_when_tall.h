#pragma once

#include "display/ui/layout/zoom_to_fit.h"
#include "display/ui/rect_transform.h"
#include "toolkit/common.h"

namespace toolkit {

/// Draws a thing larger by as much as a `ZoomToFit` over the room it is laid out in would zoom in, read once a frame
/// while it is enabled, and as authored while it is not. `Base` is the kind of component it is; a leaf says where its
/// room is and how its scale follows.
template <class Base>
class GrowingWhenTall : public Base {
 public:
  /// 1 or more: how many times larger it is drawn than authored.
  float Growth() const { return m_Growth; }

  /// In the room's units: the least room that the zoom it follows needs.
  Vec2 referenceResolution{720, 1280};

 protected:
  /// The room it is laid out in now; none leaves it as authored.
  virtual std::optional<Vec2> Room() const = 0;
  /// Draws it `to` times larger than authored, where it was drawn `from` times larger.
  virtual void Scale(float from, float to) = 0;

  float GrowthIn(std::optional<Vec2> room) const { return room ? ZoomToFit::ZoomFor(*room, referenceResolution) : 1; }

  void OnEnabled() override { OnLateUpdate(); }
  void OnDisabled() override { Apply(1); }
  // A window changes its shape between frames, so the room is read once a frame; nothing changes while it holds.
  void OnLateUpdate() override { Apply(GrowthIn(Room())); }

 private:
  void Apply(float growth) {
    if (growth != m_Growth) Scale(std::exchange(m_Growth, growth), growth);
  }

  float m_Growth = 1;
};

/// Draws a rectangle larger, about its pivot, by as much as a `ZoomToFit` over the whole screen would zoom in: on a
/// window much taller than it is wide, a small name on a picture that is laid out for a wide screen stays as readable
/// as the zoomed layers beside it. The screen is the rectangle of the nearest canvas around it, as a form's; within a
/// zoom it does not grow.
class GrowWhenTall final : public GrowingWhenTall<UIComponent> {
  REFLECTED(GrowWhenTall);

 private:
  std::optional<Vec2> Room() const override;
  void Scale(float from, float to) override;
};

}  // namespace toolkit

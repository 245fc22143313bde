#pragma once

#include "binding/base/data_provider.h"
#include "display/ui/widgets/scroll_rect.h"
#include "project/common.h"
#include "rules/asset/game_assets.h"

namespace project {

/// Scrolls a view to one of its items.
class ScrollToItem : public Component {
  REFLECTED(ScrollToItem);

 public:
  /// Along the asset's curve, during which the player cannot scroll and further jumps are ignored; without a curve, at
  /// once.
  void JumpTo(Ptr<Transform> item);

  Weak<display::ScrollRect> targetScrollRect;
  Ref<FormEffectForOpenAsset> asset;

 private:
  /// Between normalised positions.
  struct Leg {
    Axis axis;
    float start;
    float end;
  };

  static Routine Move(Ref<ScrollToItem> self, std::vector<Leg> legs);
  void Place(const std::vector<Leg>& legs, float progress);
  void AllowScrolling(const std::vector<Leg>& legs, bool allow);

  bool m_Jumping = false;
};

/// A component that places its scroll view by itself, such as one that jumps to the top. While it reports IsDefault,
/// whatever keeps a scroll view's place, like a form's open effect, leaves that view alone.
class IScrollRectJump {
 public:
  virtual bool IsDefault() const = 0;
  virtual void Jump() = 0;

 protected:
  ~IScrollRectJump() = default;
};

/// Marks a list's item as the target of an automatic jump, while its provider is true.
class JumpItem : public Component {
  REFLECTED(JumpItem);

 public:
  binding::Input<Boolean> dpJump;
};

}  // namespace project

#pragma once

#include "display/ui/rect_transform.h"
#include "toolkit/common.h"

namespace toolkit {

/// Moves a rectangle by `offset` from where it is authored while the nearest `ZoomToFit` around it zooms in, as on a
/// window taller than it is wide: a row that is laid out for a wide screen can put some of its buttons on a second row
/// there, where the narrower layout leaves them no room side by side. It can change its size there too, as a panel of
/// two columns that puts the second below the first.
class ShiftWhenZoomed final : public UIComponent {
  REFLECTED(ShiftWhenZoomed);

 public:
  /// Whether it stands moved now.
  bool Shifted() const { return m_Shifted; }

  /// In its parent's units, added to its anchored position.
  Vec2 offset;
  /// In its parent's units, added to its size meanwhile.
  Vec2 grow;

 protected:
  void OnEnabled() override { OnLateUpdate(); }
  void OnDisabled() override { Apply(false); }

 private:
  void OnLateUpdate() override;
  void Apply(bool shifted);

  bool m_Shifted = false;
};

}  // namespace toolkit

#pragma once

#include "display/common.h"
#include "display/events/receivers.h"
#include "display/ui/graphic.h"

namespace display {

/// A control. A press selects it, and it shows its state by tinting a graphic. Subclasses call the hooks they override.
class Selectable : public UIComponent,
                   public IPointerDown,
                   public IPointerUp,
                   public IPointerEnter,
                   public IPointerExit,
                   public ISelect,
                   public IDeselect {
  REFLECTED(Selectable);

 public:
  /// A control that is not still catches pointers, and does nothing with them.
  bool Interactable() const { return m_Interactable; }
  void SetInteractable(bool interactable);
  bool IsSelected() const { return m_Selected; }
  void Select();
  void Deselect();

  void OnPointerDown(PointerEvent& event) override;
  void OnPointerUp(PointerEvent& event) override;
  void OnPointerEnter(PointerEvent& event) override;
  void OnPointerExit(PointerEvent& event) override;
  void OnSelect(InputEvent& event) override { m_Selected = true; }
  void OnDeselect(InputEvent& event) override { m_Selected = false; }

  /// The graphic on its own object, if none is given.
  Weak<Graphic> targetGraphic;
  Rgba hoverTint{0.94f, 0.94f, 0.94f, 1};
  Rgba pressedTint{0.78f, 0.78f, 0.78f, 1};
  Rgba disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

 protected:
  Selectable() = default;

  bool IsUsable() const { return IsRunning() && m_Interactable; }

  void OnEnabled() override {
    ShowState();
    ShowValue();
  }
  void OnDisabled() override;
  void OnFieldsChanged() override {
    ShowState();
    ShowValue();
  }
  /// Shows what the control holds: its value, its text. Called when it starts and whenever its fields are written.
  virtual void ShowValue() {}

 private:
  Rgba StateTint() const;
  void ShowState();

  bool m_Interactable = true;
  bool m_Pressed = false;
  bool m_Hovered = false;
  bool m_Selected = false;
};

}  // namespace display

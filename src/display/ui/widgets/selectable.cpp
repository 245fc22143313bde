/*
 * Tracks whether a control is pressed, hovered or selected, and turns the first two into a tint
 * through ShowState. Selection itself belongs to the current event system: Select asks it, and
 * m_Selected follows from its callbacks or from Deselect.
 */
#include "display/ui/widgets/selectable.h"

#include "display/events/event_system.h"

namespace display {

DESCRIBE(Selectable, "Engine")
    .With(OnePerObject())
    .Field(FIELD_AS(m_Interactable, "interactable"))
    .Field(FIELD(targetGraphic))
    .Field(FIELD(hoverTint))
    .Field(FIELD(pressedTint))
    .Field(FIELD(disabledTint));

void Selectable::SetInteractable(bool interactable) {
  m_Interactable = interactable;
  if (!interactable) Deselect();
  ShowState();
}

void Selectable::Select() {
  if (IsUsable() && EventSystem::Current()) EventSystem::Current()->SetSelected(Owner());
}

void Selectable::Deselect() {
  const Ptr<EventSystem> system = EventSystem::Current();
  // Cleared only if this control holds the selection, or it would take it from another one.
  if (system && Same(system->Selected(), Owner())) system->SetSelected(nullptr);
  m_Selected = false;
}

void Selectable::OnPointerDown(PointerEvent& event) {
  m_Pressed = true;
  ShowState();
  Select();
}

void Selectable::OnPointerUp(PointerEvent& event) {
  m_Pressed = false;
  ShowState();
}

void Selectable::OnPointerEnter(PointerEvent& event) {
  m_Hovered = true;
  ShowState();
}

void Selectable::OnPointerExit(PointerEvent& event) {
  m_Hovered = false;
  ShowState();
}

void Selectable::OnDisabled() {
  // Forgotten here, so that the control does not come back looking pressed or hovered.
  m_Pressed = m_Hovered = false;
  Deselect();
  ShowState();
}

Rgba Selectable::StateTint() const {
  if (!IsRunning()) return Rgba::White();
  // The order is the precedence: disabled hides pressed, and pressed hides hovered.
  if (!m_Interactable) return disabledTint;
  if (m_Pressed) return pressedTint;
  return m_Hovered ? hoverTint : Rgba::White();
}

void Selectable::ShowState() {
  const Ptr<Graphic> graphic = targetGraphic ? Ptr<Graphic>(targetGraphic) : FindComponent<Graphic>();
  if (graphic) graphic->SetTint(StateTint());
}

}  // namespace display

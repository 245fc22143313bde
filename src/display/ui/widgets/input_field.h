#pragma once

#include "display/common.h"
#include "display/ui/ui_text.h"
#include "display/ui/widgets/selectable.h"

namespace display {

struct Keystroke;

/// One line of text, edited while the field is selected. What an input method is still composing is shown at the caret,
/// and is no part of the text. Enter and Escape end the editing.
class InputField : public Selectable, public IUpdateSelected {
  REFLECTED(InputField);

 public:
  const std::string& Text() const { return m_Text; }
  /// Drops control characters and whatever is over the limit. The caret keeps its distance from the end.
  void SetText(std::string_view text);
  /// For every change, by typing or by code. A handler may set the text again, to filter it.
  Event<const std::string&> OnValueChanged;

  void OnPointerDown(PointerEvent& event) override;
  void OnSelect(InputEvent& event) override;
  void OnDeselect(InputEvent& event) override;
  void OnUpdateSelected(InputEvent& event) override;

  /// Shows the text, without markup, aligned to the left. The field slides it sideways to keep the caret in view, so it
  /// belongs in a rectangle of its own size with a mask.
  Weak<UIText> label;
  /// Shown while there is no text.
  Weak<Graphic> placeholder;
  /// In characters as a reader counts them; 0 for no limit.
  int32_t characterLimit = 0;

 protected:
  void OnDisabled() override;
  void OnFieldsChanged() override;

 private:
  std::string_view BeforeCaret() const { return std::string_view(m_Text).substr(0, m_Caret); }
  std::string_view AfterCaret() const { return std::string_view(m_Text).substr(m_Caret); }
  void Strike(const Keystroke& stroke);
  void Insert(std::string_view typed);
  /// Takes a text that is already clean.
  void Commit(std::string text, size_t caret);
  void EndEditing();

  void ShowValue() override;
  void ShowCaret();
  void Slide(float distance);

  std::string m_Text;

  /// In bytes.
  size_t m_Caret = 0;
  std::string m_Composition;
  /// Exists while the field is being edited.
  Weak<Graphic> m_CaretMark;
  double m_LastEditTime = 0;
  /// How far the label has been moved to the left.
  float m_Slid = 0;
};

}  // namespace display

#pragma once

#include "display/common.h"
#include "display/ui/ui_text.h"
#include "display/ui/widgets/toggle.h"

namespace display {

/// One of several texts, chosen from a list that a click opens. The list is authored, inactive, as a descendant. It is
/// drawn over everything else, and a click beside it closes it.
class Dropdown : public Selectable, public IPointerClick {
  REFLECTED(Dropdown);

 public:
  const std::vector<std::string>& Options() const { return m_Options; }
  /// Closes the list. The value stays, or becomes the last option's, and no change is reported.
  void SetOptions(std::vector<std::string> options);
  /// The chosen option's index; 0 when there are none.
  int32_t Value() const { return m_Value; }
  void SetValue(int32_t index);
  /// For every change of the choice, by click or by SetValue.
  Event<int32_t> OnValueChanged;

  bool IsOpen() const { return static_cast<bool>(m_Blocker); }
  void Open();
  void Close();

  void OnPointerClick(PointerEvent& event) override;

  /// Shows the chosen option.
  Weak<UIText> caption;
  /// If it scrolls, its height is the most that it takes. It opens the other way where it would leave the screen.
  Weak<RectTransform> list;
  /// In the list, under a layout group, with a text in it. It is copied for each option.
  Weak<Toggle> item;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  int32_t Allowed(int32_t index) const;
  void ShowValue() override;
  void AddBlocker();
  void AddList();
  void AddItem(const Toggle& model, int32_t index);
  void FitList();

  std::vector<std::string> m_Options;
  int32_t m_Value = 0;

  // While it is open.
  Weak<SceneObject> m_Blocker;
  /// A copy of `list`.
  Weak<RectTransform> m_OpenList;
};

}  // namespace display

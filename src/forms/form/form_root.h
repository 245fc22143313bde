#pragma once

#include "display/ui/rect_transform.h"
#include "engine/scene/component.h"
#include "forms/common.h"

namespace forms {

class Form;

/// The canvas under which all open forms stand. It measures the screen for FormManager, and keeps each form's safe root
/// within the safe area. There is one; any further one logs an error and does nothing.
class FormRoot : public Component {
  REFLECTED(FormRoot);

 public:
  static Ptr<FormRoot> Instance() { return s_Instance; }

  /// Chooses the side of the screen that the canvas scales with, and measures the screen.
  void Initialize();
  /// Fits the rectangle of a form that has just been put under the root.
  static void SetResolution(Ptr<RectTransform> rect);

 private:
  void OnCreated() override;
  void OnUpdate() override;
  static void FitSafeRoot(const Form& form);

  static inline Weak<FormRoot> s_Instance;
  /// In pixels, as last measured.
  static inline Rect s_SafeArea;
  /// Its size in canvas units.
  static inline Vec2 s_SafeSize;

  int32_t m_Layer = 0;
  /// On a screen that is narrower than this for its height, the canvas scales with the width.
  Vec2 m_NarrowestResolution{1280, 720};
};

}  // namespace forms

#pragma once

#include "display/ui/graphic.h"
#include "forms/common.h"

namespace forms {

/// Holds the one material with which graphics are greyed out. The component that woke last serves everybody.
class GrayForImage : public Component {
  REFLECTED(GrayForImage);

 public:
  static Ptr<GrayForImage> Instance() { return s_Instance; }

  /// Swaps the graphic's material for the grey one, or back. Does nothing without a graphic or an Instance.
  static void SetGray(Ptr<Graphic> graphic, bool isGray);

  Ref<Material> grayMaterial;

 private:
  void OnCreated() override { s_Instance = this; }

  static inline Weak<GrayForImage> s_Instance;
};

}  // namespace forms

#pragma once

#include "display/render/material.h"
#include "display/render/sprite.h"
#include "display/text/font.h"
#include "display/ui/graphic.h"
#include "project/common.h"

namespace project {

/// Greys out buttons with pictures and font materials that were made for it. The first one that wakes serves all.
class GrayCustomForImage : public Component {
  REFLECTED(GrayCustomForImage);

 public:
  struct Sprites {
    RECORD(Sprites);

    Ref<Sprite> normal, gray, error;
  };
  /// For texts in that font whose material has the shader of `originMaterial`.
  struct Fonts {
    RECORD(Fonts);

    Ref<Font> fontAsset;
    Ref<Material> originMaterial;
    std::string materialAsset;
  };

  static Ptr<GrayCustomForImage> Instance() { return s_Instance; }

  /// Says whether it has a rule for the graphic. With `buttonDisable`, images get their `gray` sprite and every
  /// RichTextUI turns grey; without it, images get their `error` sprite and texts are left alone.
  static bool SetGray(Ptr<Graphic> graphic, bool isGray, bool buttonDisable);

  std::vector<Sprites> sprites{1};
  std::vector<Fonts> fonts{1};

 private:
  void OnCreated() override;

  static inline Weak<GrayCustomForImage> s_Instance;
};

}  // namespace project

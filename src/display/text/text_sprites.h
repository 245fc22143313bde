#pragma once

#include "display/common.h"
#include "display/render/sprite.h"
#include "display/text/markup.h"
#include "engine/assets/asset.h"

namespace display {

/// The pictures that sprite tags choose from, by their place in the list or by their names.
class TextSprites : public Asset {
  REFLECTED(TextSprites);

 public:
  static constexpr char kDefaultName[] = "text_sprites.asset";

  /// What a text uses when it names none. The content need not have one.
  static Ref<TextSprites> Default();

  /// Empty when one of them is missing, which is reported once.
  std::span<const Ref<Sprite>> Frames(const SpriteTag& tag) const;

  std::vector<Ref<Sprite>> sprites;

 private:
  mutable std::unordered_set<std::string> m_Reported;
};

}  // namespace display

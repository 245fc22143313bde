/*
 * Finds the sprites that a tag asks for, by name or by a range of places, and returns them as a
 * view into the list, which holds only while the list is unchanged.
 */
#include "display/text/text_sprites.h"

#include "engine/assets/assets.h"

namespace display {

DESCRIBE(TextSprites, "Engine").Field(FIELD(sprites));

Ref<TextSprites> TextSprites::Default() {
  static const Ref<TextSprites> none = Make<TextSprites>();
  const Ref<TextSprites> found = Assets::Load<TextSprites>(kDefaultName);
  return found ? found : none;
}

std::span<const Ref<Sprite>> TextSprites::Frames(const SpriteTag& tag) const {
  const auto isUsable = [](const Ref<Sprite>& sprite) { return static_cast<bool>(sprite); };
  if (!tag.name.empty()) {
    const auto named =
        std::ranges::find_if(sprites, [&](const auto& each) { return each && each->Name() == tag.name; });
    if (named != sprites.end()) return {named, 1};
  } else if (tag.first >= 0 && tag.last < std::ssize(sprites)) {
    // Both ends count, so 2 to 4 gives three frames, and one null among them fails the whole
    // range.
    const auto frames = std::span(sprites).subspan(tag.first, tag.last - tag.first + 1);
    if (std::ranges::all_of(frames, isUsable)) return frames;
  }

  // Only a warning, since players can write tags too.
  const std::string wanted = tag.name.empty() ? ToText(tag.last) : tag.name;
  if (m_Reported.insert(wanted).second) Log::Warning("There is no text sprite \"{0}\"", wanted);
  return {};
}

}  // namespace display

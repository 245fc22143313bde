#include "display/text/text_layout.h"
#include "support/fuzz.h"

// Markup comes from the translations, and from other players in names and letters.
FUZZ(std::string_view source) {
  using namespace display;
  const auto square = [](const SpriteTag& tag) { return tag.name.empty() ? std::optional(1.f) : std::nullopt; };
  TextLayout layout(Markup::Parse(source, {.size = 20}), Typeface::Default(), 1, square);
  layout.Arrange({0, 0, 100, 100}, TextAlignment::Center, true);
  layout.LinkAt({50, 50});
  layout.CaretBox(layout.CaretAt({50, 50}));

  const Vec2 size = layout.Measure(100);
  if (!std::isfinite(size.x + size.y) || layout.Lines().back().end != std::ssize(layout.Characters())) std::abort();
}

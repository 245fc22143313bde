/*
 * Looks a key's name up in a table of special keys, then falls back to single printable
 * characters.
 */
#include "display/input/key.h"

namespace display {

Key KeyNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Key> kNames[] = {
      {"backspace", Key::Backspace}, {"tab", Key::Tab},         {"enter", Key::Enter}, {"escape", Key::Escape},
      {"space", Key::Space},         {"delete", Key::Delete},   {"up", Key::Up},       {"down", Key::Down},
      {"right", Key::Right},         {"left", Key::Left},       {"home", Key::Home},   {"end", Key::End},
      {"shift", Key::Shift},         {"control", Key::Control},
  };
  for (const auto& [known, key] : kNames) {
    if (name == known) return key;
  }
  // "W" and "w" both give 119, but table names must match in case, so "Escape" gives None. The
  // range check also keeps negative chars from std::tolower.
  const bool printable = name.size() == 1 && name[0] > ' ' && name[0] <= '~';
  return printable ? Key(std::tolower(name[0])) : Key::None;
}

}  // namespace display

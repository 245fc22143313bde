#pragma once

#include "display/common.h"

namespace display {

/// A key of the keyboard. Content stores these numbers. A key that prints a character has the ASCII code of its
/// lower-case form, so `Key('w')` is the W key.
enum class Key : int32_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Enter = 13,
  Escape = 27,  ///< Also the device's back key.
  Space = 32,
  Delete = 127,
  Up = 273,
  Down = 274,
  Right = 275,
  Left = 276,
  Home = 278,
  End = 279,
  Shift = 304,
  Control = 306,
};

/// The key called "escape", "left", "w" and so on, or None.
Key KeyNamed(std::string_view name);

}  // namespace display

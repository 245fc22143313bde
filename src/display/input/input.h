#pragma once

#include "display/common.h"
#include "display/input/key.h"

namespace display {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// A finger on the screen, or the mouse while its left button is down. Every touch is seen for at least two frames:
/// one in which it began, and one in which it ended.
struct Touch {
  /// The lowest number from 0 up that no other touch had when this one began.
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  /// In pixels from the screen's lower left.
  Vec2 position;
  /// The movement since the last frame.
  Vec2 delta;
  bool isMouse = false;
  /// From 0 to 1; 1 for the mouse and for screens that cannot tell.
  float pressure = 1;
  /// In pixels, on each axis, with the uncertainty of that; 0 where the screen cannot tell.
  Vec2 radius;
  Vec2 radiusVariance;
  /// In radians: a stylus upright has π/2, and its azimuth turns counter-clockwise from the screen's x axis.
  float altitudeAngle = kPiF / 2;
  float azimuthAngle = 0;

  bool IsOver() const { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
};

/// Something typed: a text, or the press of a key (again and again while it is held).
struct Keystroke {
  Key key = Key::None;
  std::string text;
  bool shift = false;
  bool control = false;
};

/// The state of fingers, mouse and keyboard. It changes once a frame, at its start. Main thread only.
class Input {
 public:
  /// In the order in which they began.
  static std::span<const Touch> Touches();

  /// Where the mouse is, pressed or not; nothing while it is outside the window or a finger was used last.
  static std::optional<Vec2> MousePosition();
  /// Notches turned in this frame; positive away from the user.
  static float Wheel();

  static bool IsKeyHeld(Key key);
  /// Whether the key went down in this frame.
  static bool WasKeyPressed(Key key);
  /// Whether any key, the mouse button or a finger is down.
  static bool IsAnyKeyHeld();

  /// What was typed in this frame, in order.
  static std::span<const Keystroke> Keystrokes();
  /// The text that an input method is still composing (the Latin spelling of a Chinese word, say).
  static const std::string& Composition();
  /// Turns the input method on; it shows its candidates beside `caret`, in screen pixels. Call again to move it.
  static void StartTextEntry(const Rect& caret);
  static void StopTextEntry();
  /// The caret, while text is being entered.
  static std::optional<Rect> TextEntry();

  /// The system's clipboard while there is a window, else the process's own.
  static std::string Clipboard();
  static void SetClipboard(const std::string& text);
};

/// Where input comes from: the window, a play script or a test. What is fed shows in Input from the next frame on, in
/// order; whatever would hide an earlier event (a release in the frame of its press) waits a frame more.
class InputFeed {
 public:
  /// The `pointer` of the mouse. Fingers have any other number that stays the same from press to release.
  static constexpr int64_t kMouse = -1;

  static void Press(Vec2 position, int64_t pointer = kMouse, float pressure = 1);
  static void Move(Vec2 position, int64_t pointer = kMouse, float pressure = 1);
  static void Release(Vec2 position, int64_t pointer = kMouse);
  static void MouseLeft();
  static void TurnWheel(float notches);

  /// A second KeyDown without a KeyUp is the keyboard's repeat: a keystroke, but no new press.
  static void KeyDown(Key key);
  static void KeyUp(Key key);
  static void Type(std::string text);
  static void Compose(std::string text);

  /// Cancels every touch and lets go of every key, as when the window loses the focus.
  static void CancelAll();

  /// Whether Input has shown everything that was fed.
  static bool IsDrained();
  /// Raised at the start of each frame. What a handler feeds still shows in that frame.
  static Event<> OnPoll;
};

}  // namespace display

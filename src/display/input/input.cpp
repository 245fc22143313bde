/*
 * Turns fed input into a state that holds for a frame. Each InputFeed call queues a change in one
 * process-wide InputState; the Input phase raises OnPoll, then Advance clears what belonged to the
 * last frame and applies changes from the front of the queue. The first change that answers false
 * stops the queue, so nothing behind it overtakes it. The clipboard and the start and stop of text
 * entry bypass the queue and take effect at once. Nothing here takes a lock, so feeding and
 * reading belong on one thread.
 */
#include "display/input/input.h"

#include <SDL.h>

#include <deque>
#include <set>

#include "base/system/fresh_start.h"
#include "engine/frame/frame.h"

namespace display {
namespace {

class InputState {
 public:
  /// Applies itself and answers true, or answers false to be tried again in the next frame.
  using Change = std::function<bool(InputState&)>;

  std::deque<Change> pending;
  std::vector<Touch> touches;
  std::optional<Vec2> mouse;
  float wheel = 0;
  std::set<Key> held;
  std::set<Key> pressed;
  std::vector<Keystroke> keystrokes;
  std::string composition;
  std::optional<Rect> caret;
  std::string clipboard;

  // The last frame's traces go first, so a touch that began then is Stationary by now and its
  // waiting release can apply. Press at x 10, Move to 14 and Release at 15, all fed together, show
  // as one frame with Began at 10, then one with Ended at 15 and a delta of 5.
  void Advance() {
    std::erase_if(touches, [](const Touch& touch) { return touch.IsOver(); });
    for (Touch& touch : touches) {
      touch.phase = TouchPhase::Stationary;
      touch.delta = {};
    }
    wheel = 0;
    pressed.clear();
    keystrokes.clear();
    while (!pending.empty() && pending.front()(*this)) pending.pop_front();
  }

  bool Press(Vec2 position, int64_t pointer, float pressure) {
    // A second press of a pointer that is still down is dropped. If its touch is over, the press
    // waits until Advance has removed that touch.
    if (const Touch* touch = TouchOf(pointer)) return !touch->IsOver();
    int fingerId = 0;
    while (std::ranges::count(touches, fingerId, &Touch::fingerId) != 0) ++fingerId;
    // Replaces what an earlier touch with this id left here. Entries are not erased, but TouchOf
    // only looks up the ids of touches in the list.
    m_Pointers[fingerId] = pointer;
    touches.push_back({.fingerId = fingerId,
                       .position = position,
                       .isMouse = pointer == InputFeed::kMouse,
                       .pressure = std::clamp(pressure, 0.0f, 1.0f)});
    Hover(position, pointer);
    return true;
  }

  bool Move(Vec2 position, int64_t pointer, TouchPhase phase, std::optional<float> pressure = std::nullopt) {
    if (Touch* touch = TouchOf(pointer)) {
      if (pressure) touch->pressure = std::clamp(*pressure, 0.0f, 1.0f);
      if (touch->phase == TouchPhase::Began || touch->IsOver()) return false;
      // A move to the same spot leaves the touch Stationary, but an end counts wherever it
      // happens.
      if (phase != TouchPhase::Moved || position != touch->position) touch->phase = phase;
      touch->delta += position - touch->position;
      touch->position = position;
    }
    Hover(position, pointer);
    return true;
  }

  bool KeyDown(Key key) {
    if (held.insert(key).second) pressed.insert(key);
    // Shift and Control are read at this point of the queue: a Shift fed before the key counts,
    // one fed after it does not.
    keystrokes.push_back({.key = key, .shift = held.contains(Key::Shift), .control = held.contains(Key::Control)});
    return true;
  }

  bool KeyUp(Key key) {
    // Letting go in the frame of the press would leave IsKeyHeld false throughout, so the release
    // waits.
    if (pressed.contains(key)) return false;
    held.erase(key);
    return true;
  }

  bool CancelAll() {
    // One touch that has just begun holds back the whole cancellation, the keys included.
    if (std::ranges::count(touches, TouchPhase::Began, &Touch::phase) != 0) return false;
    for (Touch& touch : touches) {
      if (!touch.IsOver()) touch.phase = TouchPhase::Canceled;
    }
    held.clear();
    return true;
  }

 private:
  Touch* TouchOf(int64_t pointer) {
    const auto found =
        std::ranges::find(touches, pointer, [&](const Touch& touch) { return m_Pointers[touch.fingerId]; });
    return found == touches.end() ? nullptr : &*found;
  }

  void Hover(Vec2 position, int64_t pointer) {
    mouse = pointer == InputFeed::kMouse ? std::optional(position) : std::nullopt;
  }

  std::map<int, int64_t> m_Pointers;  // by finger id
};

InputState& TheInput() {
  static InputState state;
  return state;
}

/// A fresh start forgets every touch and key that is down; the clipboard is the system's.
ON_FRESH_START(Input) {
  // Moved out first, because the assignment replaces the whole state, along with any changes still
  // pending.
  std::string clipboard = std::move(TheInput().clipboard);
  TheInput() = InputState();
  TheInput().clipboard = std::move(clipboard);
}

void FeedChange(InputState::Change change) { TheInput().pending.push_back(std::move(change)); }

/// For a change that hides no earlier one.
void FeedAtOnce(std::function<void(InputState&)> change) {
  // The change still queues behind earlier ones; it just never asks to be tried again.
  FeedChange([change = std::move(change)](InputState& state) {
    change(state);
    return true;
  });
}

}  // namespace

std::span<const Touch> Input::Touches() { return TheInput().touches; }
std::optional<Vec2> Input::MousePosition() { return TheInput().mouse; }
float Input::Wheel() { return TheInput().wheel; }
bool Input::IsKeyHeld(Key key) { return TheInput().held.contains(key); }
bool Input::WasKeyPressed(Key key) { return TheInput().pressed.contains(key); }
// A touch that is over stays listed for its last frame, so the list being non-empty is not enough.
bool Input::IsAnyKeyHeld() { return !TheInput().held.empty() || !std::ranges::all_of(Touches(), &Touch::IsOver); }
std::span<const Keystroke> Input::Keystrokes() { return TheInput().keystrokes; }
const std::string& Input::Composition() { return TheInput().composition; }
void Input::StartTextEntry(const Rect& caret) { TheInput().caret = caret; }
std::optional<Rect> Input::TextEntry() { return TheInput().caret; }

void Input::StopTextEntry() {
  TheInput().caret.reset();
  TheInput().composition.clear();
}

std::string Input::Clipboard() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return TheInput().clipboard;
  // SDL hands over a buffer that the caller must release with SDL_free. A null result becomes an
  // empty string.
  const std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetClipboardText(), SDL_free);
  return text ? text.get() : "";
}

void Input::SetClipboard(const std::string& text) {
  // Kept here too, for Clipboard to return while SDL's video is not initialised.
  TheInput().clipboard = text;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

void InputFeed::Press(Vec2 position, int64_t pointer, float pressure) {
  FeedChange([=](InputState& state) { return state.Press(position, pointer, pressure); });
}

void InputFeed::Move(Vec2 position, int64_t pointer, float pressure) {
  FeedChange([=](InputState& state) { return state.Move(position, pointer, TouchPhase::Moved, pressure); });
}

void InputFeed::Release(Vec2 position, int64_t pointer) {
  // No pressure is passed, so the touch keeps its last one. Without a touch for the pointer, only
  // the mouse position changes.
  FeedChange([=](InputState& state) { return state.Move(position, pointer, TouchPhase::Ended); });
}

void InputFeed::MouseLeft() {
  FeedAtOnce([](InputState& state) { state.mouse.reset(); });
}

void InputFeed::TurnWheel(float notches) {
  FeedAtOnce([=](InputState& state) { state.wheel += notches; });
}

void InputFeed::KeyDown(Key key) {
  FeedChange([=](InputState& state) { return state.KeyDown(key); });
}

void InputFeed::KeyUp(Key key) {
  FeedChange([=](InputState& state) { return state.KeyUp(key); });
}

void InputFeed::Type(std::string text) {
  FeedAtOnce([text = std::move(text)](InputState& state) {
    state.composition.clear();
    state.keystrokes.push_back({.text = text});
  });
}

void InputFeed::Compose(std::string text) {
  FeedAtOnce([text = std::move(text)](InputState& state) { state.composition = text; });
}

void InputFeed::CancelAll() { FeedChange(&InputState::CancelAll); }
bool InputFeed::IsDrained() { return TheInput().pending.empty(); }

constinit Event<> InputFeed::OnPoll;

ON_LOAD(InputPhase) {
  Frame::On(Phase::Input, [] {
    // Polling comes before Advance; the other way round, what a handler feeds would show a frame
    // late.
    InputFeed::OnPoll();
    TheInput().Advance();
  });
}

}  // namespace display

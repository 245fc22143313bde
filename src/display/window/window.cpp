/*
 * Opens an SDL window with an OpenGL ES 3 context and ties it to the frame loop through two
 * subscriptions. When input is polled, changed settings go to the system first, and then SDL's
 * event queue is drained into InputFeed, Application and Screen. When a frame has been drawn, its
 * picture is copied to the window and swapped in, or merely finished when headless. Mouse
 * positions and the caret are converted between SDL's points, counted from the top, and pixels
 * counted from the bottom, with the scale that MeasureScreen last stored.
 */
#include "display/window/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include "display/input/input.h"
#include "display/render/frame_renderer.h"
#include "display/render/gpu/graphics_device.h"
#include "display/render/screen.h"
#include "engine/frame/application.h"

namespace display {
namespace {

/// What desktops assume of a display that has one pixel to a point.
constexpr float kPointsPerInch = 96;

Key TranslateKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return Key::Control;
    default:
      // SDL gives character keys their character code, up to Delete at 127, and the cast relies on
      // Key using the same numbers: SDLK_a is 97 and becomes Key(97). Higher codes without a case
      // above, such as the function keys, become None, which FeedKeyEvent drops.
      return code <= SDLK_DELETE ? Key(code) : Key::None;
  }
}

void FeedKeyEvent(const SDL_KeyboardEvent& event) {
  const Key key = TranslateKey(event.keysym.sym);
  if (key == Key::None) return;
  event.state == SDL_PRESSED ? InputFeed::KeyDown(key) : InputFeed::KeyUp(key);
}

void FeedFingerEvent(const SDL_TouchFingerEvent& event) {
  // A touchpad reports where a finger is on the pad, not on the window, so its events are skipped.
  if (SDL_GetTouchDeviceType(event.touchId) != SDL_TOUCH_DEVICE_DIRECT) return;
  // SDL gives fractions of the window from the upper left. On a screen of 1280 by 720, (0.25,
  // 0.25) becomes (320, 540).
  const Vec2 position = Vec2{event.x, 1 - event.y} * Screen::Size();
  if (event.type == SDL_FINGERDOWN) InputFeed::Press(position, event.fingerId, event.pressure);
  if (event.type == SDL_FINGERMOTION) InputFeed::Move(position, event.fingerId, event.pressure);
  if (event.type == SDL_FINGERUP) InputFeed::Release(position, event.fingerId);
}

SDL_Window* OpenWindow(const WindowOptions& options) {
  // Attributes count only for what is created after they are set, so they must precede
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  for (const SDL_GLattr channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE})
    SDL_GL_SetAttribute(channel, 8);
  return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                          options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

/// Closing the window would unload the graphics driver, and what that keeps for the life of the process would then be
/// leaked.
void KeepLibrariesLoaded() {
  using Names = std::vector<std::string>;
  // Returning 0 makes dl_iterate_phdr go on to the next library; any other value would end the
  // walk.
  const auto note = [](dl_phdr_info* library, size_t, void* names) {
    static_cast<Names*>(names)->emplace_back(library->dlpi_name);
    return 0;
  };
  Names names;
  dl_iterate_phdr(note, &names);
  // RTLD_NOLOAD loads nothing new and only reaches libraries that are already there; RTLD_NODELETE
  // then keeps them mapped whatever is closed later. The constructor therefore calls this after
  // the context exists, when the driver has been loaded.
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

// An override also beats the SDL_VIDEODRIVER environment variable, so that cannot divert a
// headless run, while a run with a window still honours it.
Window::Video::Video(bool headless) {
  // Naming the drivers keeps the library from falling back, unasked, on one that shows nothing.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, headless ? "offscreen" : "x11,wayland",
                          headless ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL);
  // Otherwise SDL would report touches as mouse events as well, and one finger would be fed in
  // twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
  if (headless) throw Error(Format("cannot draw off screen: {0}", SDL_GetError()));
  throw Error(
      Format("there is no display to open a window on ({0}); use --headless to run without one", SDL_GetError()));
}

Window::Video::~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

// Members are built in the order of their declaration and destroyed in reverse: the subscriptions
// end first, then the device goes while its context still exists, then context, window and video
// system. When no window could be opened the context stays null, so the one check below covers
// both failures.
Window::Window(const WindowOptions& options)
    : m_Headless(options.headless),
      m_Video(options.headless),
      m_Window(OpenWindow(options), SDL_DestroyWindow),
      m_Context(m_Window ? SDL_GL_CreateContext(m_Window.get()) : nullptr, SDL_GL_DeleteContext) {
  if (!m_Context) throw Error(Format("cannot start OpenGL ES 3: {0}", SDL_GetError()));
  KeepLibrariesLoaded();
  m_Device = std::make_unique<GraphicsDevice>();
  // SDL may begin with text input switched on; it stays off until ApplySettings finds a caret.
  SDL_StopTextInput();
  MeasureScreen();
  m_Polling = InputFeed::OnPoll.Subscribe([this] { PollEvents(); });
  m_Showing = FrameRenderer::OnDrawn.Subscribe([this](const RenderTexture& picture) { Show(picture); });
}

Window::~Window() = default;

void Window::PollEvents() {
  ApplySettings();
  for (SDL_Event event; SDL_PollEvent(&event);) Handle(event);
}

void Window::Show(const RenderTexture& picture) {
  // Unseen frames are finished too, or they would pile up in the driver.
  if (m_Headless) return m_Device->Finish();
  m_Device->CopyToWindow(picture);
  SDL_GL_SwapWindow(m_Window.get());
}

void Window::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return Application::Quit();
    case SDL_WINDOWEVENT:
      // Off screen, events about size and focus are dropped, so the size measured at the start
      // stays.
      return m_Headless ? void() : HandleWindowEvent(event.window.event);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return FeedKeyEvent(event.key);
    case SDL_TEXTINPUT:
      return InputFeed::Type(event.text.text);
    case SDL_TEXTEDITING:
      return InputFeed::Compose(event.edit.text);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      return FeedFingerEvent(event.tfinger);
    case SDL_MOUSEMOTION:
      return InputFeed::Move(ToScreen(event.motion.x, event.motion.y));
    case SDL_MOUSEWHEEL:
      return InputFeed::TurnWheel(event.wheel.preciseY);
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) InputFeed::Press(ToScreen(event.button.x, event.button.y));
      return;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) InputFeed::Release(ToScreen(event.button.x, event.button.y));
      return;
  }
}

void Window::HandleWindowEvent(int kind) {
  switch (kind) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      return MeasureScreen();
    case SDL_WINDOWEVENT_LEAVE:
      return InputFeed::MouseLeft();
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return Application::SetFocus(true);
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // The release of whatever is held down may go to another window, so presses are cancelled
      // before the application hears of the lost focus.
      InputFeed::CancelAll();
      return Application::SetFocus(false);
  }
}

void Window::MeasureScreen() {
  int width = 0, height = 0, widthInPoints = 0;
  SDL_GL_GetDrawableSize(m_Window.get(), &width, &height);
  SDL_GetWindowSize(m_Window.get(), &widthInPoints, nullptr);
  // A window of 1280 points drawn with 2560 pixels gives 2, and thus 192 dpi. Both lower limits of
  // 1 matter when a size is zero: ToScreen multiplies by this scale and ApplySettings divides by
  // it.
  m_PixelsPerPoint = static_cast<float>(std::max(width, 1)) / std::max(widthInPoints, 1);
  Screen::SetSize(width, height);
  Screen::SetDpi(kPointsPerInch * m_PixelsPerPoint);
}

void Window::ApplySettings() {
  // std::exchange stores the current value and returns the one before, so SDL is called only on a
  // change. The optional starts empty and so differs from any value, which makes the first poll
  // apply the setting.
  if (std::exchange(m_VerticalSync, Screen::VerticalSync()) != Screen::VerticalSync()) {
    SDL_GL_SetSwapInterval(Screen::VerticalSync());
  }
  if (std::exchange(m_SleepTimeout, Screen::SleepTimeout()) != Screen::SleepTimeout()) {
    Screen::SleepTimeout() == Screen::kNeverSleep ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
  }
  if (std::exchange(m_Caret, Input::TextEntry()) == Input::TextEntry()) return;
  if (!m_Caret) return SDL_StopTextInput();

  const auto points = [&](float pixels) { return RoundToInt32(pixels / m_PixelsPerPoint); };
  // The caret's upper edge, counted from the bottom, becomes SDL's y from the top: at 2 pixels per
  // point and a height of 1440, an edge at 1040 gives (1440 - 1040) / 2 = 200.
  const SDL_Rect caret{points(m_Caret->x), points(Screen::Height() - m_Caret->Max().y), points(m_Caret->width),
                       points(m_Caret->height)};
  SDL_SetTextInputRect(&caret);
  if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

Vec2 Window::ToScreen(int x, int y) const {
  // The half aims at the middle of a point. At 2 pixels per point and a height of 1440, the point
  // (0, 0) becomes (1, 1439).
  return {(x + 0.5f) * m_PixelsPerPoint, Screen::Height() - (y + 0.5f) * m_PixelsPerPoint};
}

}  // namespace display

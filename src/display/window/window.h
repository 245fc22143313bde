#pragma once

#include "display/common.h"

struct SDL_Window;
union SDL_Event;

namespace display {

class GraphicsDevice;
class RenderTexture;

struct WindowOptions {
  std::string title = "island";
  int width = 1280;
  int height = 720;
  /// Draws off screen, and needs no display.
  bool headless = false;
};

/// The resizable window, or the surface that stands for it, with the graphics device that draws into it. While it
/// lives, frames are drawn and shown, and Input and Screen follow it. There is at most one. Main thread only.
class Window {
 public:
  /// Throws when there is no display or no OpenGL ES 3.
  explicit Window(const WindowOptions& options);
  ~Window();

 private:
  /// The video system, started for as long as this lives.
  struct Video {
    explicit Video(bool headless);
    ~Video();
  };

  void PollEvents();
  void Show(const RenderTexture& picture);
  void Handle(const SDL_Event& event);
  void HandleWindowEvent(int kind);
  void MeasureScreen();
  void ApplySettings();
  /// Window points count from the upper left, and on a dense display are larger than pixels.
  Vec2 ToScreen(int x, int y) const;

  const bool m_Headless;
  Video m_Video;
  std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> m_Window;
  std::unique_ptr<void, void (*)(void*)> m_Context;
  std::unique_ptr<GraphicsDevice> m_Device;
  Subscription m_Polling;
  Subscription m_Showing;
  float m_PixelsPerPoint = 1;

  // As last handed to the system.
  std::optional<bool> m_VerticalSync;
  std::optional<int> m_SleepTimeout;
  std::optional<Rect> m_Caret;
};

}  // namespace display

#pragma once

#include "engine/common.h"

namespace engine {

/// The start-up hooks, in order. The boot scene's components are created between the last two.
enum class StartupStage {
  SubsystemRegistration,
  AfterAssembliesLoaded,
  BeforeSplashScreen,
  BeforeSceneLoad,
  AfterSceneLoad,
};

/// The life of the process: Start, Run, Shutdown. Main thread only, except where noted.
class Application {
 public:
  /// Register from ON_LOAD. What a hook throws is logged.
  static void OnStartup(StartupStage stage, Action hook);
  static void Start(const Action& loadBootScene);
  /// Steps frames at the target rate until Quit, and returns the exit code.
  static int Run();
  /// Tells the components (OnQuit), destroys every object, and raises OnShutdown.
  static void Shutdown();

  /// Ends Run after the current frame. The first code other than 0 stands. For any thread.
  static void Quit(int exitCode = 0);
  static bool IsQuitting();
  static int ExitCode();
  /// Every object is gone: the time to join threads and flush files.
  static Event<> OnShutdown;

  static bool HasFocus();
  /// For the window. Tells the components, then raises OnFocusChanged.
  static void SetFocus(bool focused);
  static Event<bool> OnFocusChanged;
  /// The game's clock (Time::NowMillisecond) at the last change of focus, as the game's entry records it; 0 while a
  /// new session has seen none. For any thread.
  static int64_t FocusTime();
  static void SetFocusTime(int64_t millisecond);

  /// What the scenes do at Shutdown (tell the components and unload every scene; after OnShutdown, free what was
  /// destroyed) and at a change of focus (tell the components). They set it at load, since the frame stands below them.
  struct SceneHooks {
    void (*shutdown)() = nullptr;
    void (*freeDestroyed)() = nullptr;
    void (*focusChanged)(bool focused) = nullptr;
  };
  static void SetSceneHooks(SceneHooks hooks);

  /// Frames a second; 0 or less for as many as can be had.
  static int TargetFrameRate();
  static void SetTargetFrameRate(int rate);

  /// For any thread.
  static bool IsMainThread();
  /// For what only the main thread may touch, such as a list of live components: off it, logs an error that names
  /// `what`, and says whether the caller is on it.
  static bool ExpectMainThread(std::string_view what);

  /// As at the start of the process: no start-up hook, no quit pending, focused, at the usual frame rate. For a run
  /// that starts again with nothing loaded, as each test does.
  static void Restart();
};

}  // namespace engine

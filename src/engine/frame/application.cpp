/*
 * Carries the process through its phases: Start raises the start-up hooks stage by stage, Run
 * steps frames until the quit flag is set, and Shutdown tears down. The flag and the exit code are
 * atomic, so that Quit works from any thread. Scene work goes through s_SceneHooks, where a null
 * hook is skipped.
 */
#include "engine/frame/application.h"

#include <chrono>
#include <thread>

#include "base/system/fresh_start.h"
#include "engine/frame/frame.h"

namespace engine {
namespace {

constinit std::array<Event<>, static_cast<size_t>(StartupStage::AfterSceneLoad) + 1> s_StartupHooks;
// Whichever thread runs the static initialization of this file counts as the main one.
const std::thread::id s_MainThread = std::this_thread::get_id();
std::atomic<bool> s_Quitting = false;
std::atomic<int> s_ExitCode = 0;
bool s_Focused = true;
int s_TargetFrameRate = 60;
std::atomic<int64_t> s_FocusTime = 0;
constinit Application::SceneHooks s_SceneHooks;

ON_FRESH_START(FocusTime) { s_FocusTime = 0; }

}  // namespace

constinit Event<> Application::OnShutdown;
constinit Event<bool> Application::OnFocusChanged;

void Application::OnStartup(StartupStage stage, Action hook) {
  // Guarded one by one, so a hook that throws does not keep the later ones from running.
  s_StartupHooks[static_cast<size_t>(stage)].Add([hook = std::move(hook)] { Guarded(hook); });
}

void Application::Start(const Action& loadBootScene) {
  for (const Event<>& hooks : s_StartupHooks) {
    // If the boot scene fails, the last stage's hooks still run, but Run then ends before its
    // first frame.
    if (&hooks == &s_StartupHooks.back() && !Guarded(loadBootScene)) Quit(1);
    hooks.Raise();
  }
}

int Application::Run() {
  using Pace = std::chrono::steady_clock;  // not Clock: a steered clock must not stall the loop
  Frame::ResetClock();
  for (Pace::time_point due = Pace::now(); !s_Quitting;) {
    Frame::Step();
    if (s_TargetFrameRate <= 0) continue;
    // At a rate of 60 a frame is due about 16.7 ms after the one before. After a late frame the
    // count starts from now, so lost time brings no burst of frames.
    due = std::max(due + Pace::duration(std::chrono::seconds(1)) / s_TargetFrameRate, Pace::now());
    std::this_thread::sleep_until(due);
  }
  return s_ExitCode;
}

void Application::Shutdown() {
  s_Quitting = true;
  if (s_SceneHooks.shutdown) s_SceneHooks.shutdown();
  Guarded([] { OnShutdown.Raise(); });
  if (s_SceneHooks.freeDestroyed) s_SceneHooks.freeDestroyed();
}

void Application::Restart() {
  for (Event<>& hooks : s_StartupHooks) hooks.Clear();
  s_Quitting = false;
  s_ExitCode = 0;
  s_Focused = true;
  s_TargetFrameRate = 60;
}

void Application::Quit(int exitCode) {
  int none = 0;
  // Swaps only while the code is 0: after Quit(0), Quit(3) and Quit(5) it is 3. It is stored
  // before the flag, so that Run finds it when it stops.
  s_ExitCode.compare_exchange_strong(none, exitCode);
  s_Quitting = true;
}

bool Application::IsQuitting() { return s_Quitting; }

int Application::ExitCode() { return s_ExitCode; }

bool Application::HasFocus() { return s_Focused; }

void Application::SetFocus(bool focused) {
  if (std::exchange(s_Focused, focused) == focused) return;
  if (s_SceneHooks.focusChanged) s_SceneHooks.focusChanged(focused);
  Guarded([=] { OnFocusChanged.Raise(focused); });
}

void Application::SetSceneHooks(SceneHooks hooks) { s_SceneHooks = hooks; }

int64_t Application::FocusTime() { return s_FocusTime; }

void Application::SetFocusTime(int64_t millisecond) { s_FocusTime = millisecond; }

int Application::TargetFrameRate() { return s_TargetFrameRate; }

void Application::SetTargetFrameRate(int rate) { s_TargetFrameRate = rate; }

bool Application::IsMainThread() { return std::this_thread::get_id() == s_MainThread; }

bool Application::ExpectMainThread(std::string_view what) {
  if (IsMainThread()) return true;
  Log::Error("{0} is the main thread's, and was touched on another", what);
  return false;
}

}  // namespace engine

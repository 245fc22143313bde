// Routines: procedures that span frames, started with Component::StartRoutine.
//
//     Routine Lamp::Blink(int times) {
//       for (; times > 0; --times) {
//         Toggle();
//         co_await Wait::Seconds(0.5f);
//       }
//       co_await FadeOut();  // another routine
//     }
//
// A routine is a member or free function that takes its parameters by value. Never a capturing lambda: the captures
// would be gone after the first wait.
#pragma once

#include <coroutine>

#include "engine/frame/operation.h"

namespace engine {

struct RoutineState;

/// What a routine can wait for. Waits end after the frame's updates, in a later frame than they began; only EndOfFrame
/// differs.
class [[nodiscard]] Wait {
 public:
  static Wait NextFrame() { return {}; }
  /// After this frame is drawn; or the next, if it is drawn already.
  static Wait EndOfFrame();
  static Wait Seconds(float seconds);
  /// Regardless of the time scale.
  static Wait RealSeconds(float seconds);
  /// These two do not wait at all for what has already happened. Waiting lists their tags.
  static Wait For(Ref<Operation> operation, std::string tag = "an operation");
  static Wait Until(std::string tag, std::function<bool()> condition);

  bool await_ready() const { return m_Condition && m_Condition(); }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> routine) {
    Begin(*routine.promise().state, routine);
  }
  void await_resume() const {}

 private:
  friend class RoutinePasses;

  void Begin(RoutineState& state, std::coroutine_handle<> routine);
  bool IsOver() const;

  bool m_AtEndOfFrame = false;
  bool m_RealTime = false;
  float m_Seconds = 0;
  double m_StartTime = 0;
  int64_t m_StartFrame = 0;
  std::function<bool()> m_Condition;
  std::string m_Tag;
};

/// What a routine's function returns. It does nothing until it is started or awaited. What it throws reaches the
/// routine that awaits it; from the outermost one, it is logged and ends only that routine.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    struct ResumeCaller : std::suspend_always {
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) const noexcept {
        return done.promise().caller;
      }
    };

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    ResumeCaller final_suspend() const noexcept { return {}; }
    void return_void() const {}
    void unhandled_exception() { error = std::current_exception(); }

    RoutineState* state = nullptr;
    std::coroutine_handle<> caller = std::noop_coroutine();
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, nullptr)) {}
  Routine& operator=(Routine other) noexcept {
    std::swap(m_Handle, other.m_Handle);
    return *this;
  }
  ~Routine() {
    if (m_Handle) m_Handle.destroy();
  }

  bool await_ready() const { return !m_Handle; }
  std::coroutine_handle<> await_suspend(Handle caller) const;
  void await_resume() const;

 private:
  friend struct RoutineState;
  explicit Routine(Handle handle) : m_Handle(handle) {}

  Handle m_Handle;
};

/// Names a started routine, and stays safe after its end.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(Routine routine);

  /// Whether it names a routine at all.
  explicit operator bool() const { return static_cast<bool>(m_State); }
  bool IsRunning() const;
  /// Ends the routine and empties the handle. A routine that stops itself runs on to its next wait.
  void Stop();

 private:
  friend class Component;
  void Begin() const;

  Ref<RoutineState> m_State;
};

/// Resumes routines in the order in which they were started. Driven by Frame.
class RoutinePasses {
 public:
  static void RunAfterUpdate() { Run(false); }
  static void RunAtEndOfFrame() { Run(true); }
  static void ListWaits(std::vector<std::string>& tags);

 private:
  static void Run(bool atEndOfFrame);
};

}  // namespace engine

#include "engine/frame/routine.h"

#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"

namespace engine {

struct RoutineState : RefCounted {
  explicit RoutineState(Routine routine) : root(std::move(routine)), resumePoint(root.m_Handle), ended(!root.m_Handle) {
    if (!ended) root.m_Handle.promise().state = this;
  }

  /// Runs `step`, which is the routine's own code, and ends the routine if that finished, threw or stopped it.
  template <class Step>
  void Run(Step step) {
    executing = true;
    const bool succeeded = Guarded([&] {
      step();
      if (root.m_Handle.done()) root.await_resume();
    });
    executing = false;
    if (ended || !succeeded || root.m_Handle.done()) End();
  }

  void End() {
    ended = true;
    if (executing) return;
    wait = nullptr;
    root = {};
  }

  Routine root;
  /// The innermost routine, and what it waits for; that lives in its frame.
  std::coroutine_handle<> resumePoint;
  const Wait* wait = nullptr;
  bool executing = false;
  bool ended;
};

namespace {

// Never destroyed: ending a routine runs its destructors, which may need anything.
auto& s_Routines = *new std::vector<Ref<RoutineState>>;

ON_LOAD(RoutineWaits) { Waiting::OnList.Add(&RoutinePasses::ListWaits); }

}  // namespace

Wait Wait::EndOfFrame() {
  Wait wait;
  wait.m_AtEndOfFrame = true;
  return wait;
}

Wait Wait::Seconds(float seconds) {
  Wait wait;
  wait.m_Seconds = seconds;
  return wait;
}

Wait Wait::RealSeconds(float seconds) {
  Wait wait = Seconds(seconds);
  wait.m_RealTime = true;
  return wait;
}

Wait Wait::For(Ref<Operation> operation, std::string tag) {
  return Until(std::move(tag), [operation] { return !operation || operation->IsDone(); });
}

Wait Wait::Until(std::string tag, std::function<bool()> condition) {
  Wait wait;
  wait.m_Tag = std::move(tag);
  wait.m_Condition = std::move(condition);
  return wait;
}

void Wait::Begin(RoutineState& state, std::coroutine_handle<> routine) {
  m_StartFrame = Frame::Count();
  m_StartTime = m_RealTime ? Frame::UnscaledTime() : Frame::Time();
  state.wait = this;
  state.resumePoint = routine;
}

bool Wait::IsOver() const {
  if (m_AtEndOfFrame) return true;
  if (Frame::Count() == m_StartFrame) return false;
  if (m_Condition) return m_Condition();
  // Frame times are rounded; without the slack, a wait of exactly n frames would often take n + 1.
  constexpr double kSlack = 1e-6;
  return !((m_RealTime ? Frame::UnscaledTime() : Frame::Time()) - m_StartTime + kSlack < m_Seconds);
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) const {
  m_Handle.promise().state = caller.promise().state;
  m_Handle.promise().caller = caller;
  return m_Handle;
}

void Routine::await_resume() const {
  if (m_Handle && m_Handle.promise().error) std::rethrow_exception(m_Handle.promise().error);
}

RoutineHandle::RoutineHandle(Routine routine) : m_State(Make<RoutineState>(std::move(routine))) {}

bool RoutineHandle::IsRunning() const { return m_State && !m_State->ended; }

void RoutineHandle::Stop() {
  if (Ref<RoutineState> state = std::exchange(m_State, nullptr)) state->End();
}

void RoutineHandle::Begin() const {
  if (!IsRunning()) return;
  s_Routines.push_back(m_State);
  m_State->Run([this] { m_State->resumePoint.resume(); });
}

void RoutinePasses::ListWaits(std::vector<std::string>& tags) {
  for (const Ref<RoutineState>& state : s_Routines) {
    if (state->wait && !state->wait->m_Tag.empty()) tags.push_back(state->wait->m_Tag);
  }
}

void RoutinePasses::Run(bool atEndOfFrame) {
  // Routines started in mid-pass wait for the next one.
  for (size_t i = 0, count = s_Routines.size(); i < count; ++i) {
    RoutineState& state = *s_Routines[i];
    if (!state.wait || state.wait->m_AtEndOfFrame != atEndOfFrame) continue;
    state.Run([&] {
      if (!state.wait->IsOver() || state.ended) return;
      state.wait = nullptr;
      state.resumePoint.resume();
    });
  }
  std::erase_if(s_Routines, [](const Ref<RoutineState>& state) { return state->ended; });
}

}  // namespace engine

/*
 * Passes timer calls on to one Timer component, which sits on its own object in the persistent
 * scene. Initialize creates it and leaves a weak reference in a locked slot; the other calls lock
 * that into a Ref for as long as they need it. While the slot is empty, before Initialize or after
 * Shutdown, Schedule returns 0, Remove does nothing and IsRunning is false.
 */
#include "orvanta/timer/timer_manager.h"

#include "engine/scene/scene_object.h"
#include "orvanta/timer/timer.h"

namespace orvanta {
namespace {

/// Set on the main thread and read on any.
class TimerSlot {
 public:
  Ref<Timer> Get() const {
    std::scoped_lock lock(m_Mutex);
    return m_Timer.Lock();
  }
  void Set(Ptr<Timer> timer) {
    std::scoped_lock lock(m_Mutex);
    m_Timer = timer;
  }

 private:
  mutable std::mutex m_Mutex;
  Weak<Timer> m_Timer;
};

// Never deleted, so a thread that calls during static destruction still finds a live mutex.
TimerSlot& s_TheTimer = *new TimerSlot;

}  // namespace

DESCRIBE(TimerManager, "Orvanta.Timer");

void TimerManager::Initialize() {
  if (s_TheTimer.Get()) return;
  const Ptr<SceneObject> object = SceneObject::Create("Timer");
  object->MoveToScene(Scene::Persistent());
  s_TheTimer.Set(object->AddComponent<Timer>());
}

void TimerManager::Shutdown() {
  if (const Ref<Timer> timer = s_TheTimer.Get()) DestroyNow(timer->Owner());
  s_TheTimer.Set(nullptr);
}

uint32_t TimerManager::Schedule(RefCounted* owner, uint32_t start, uint32_t interval, int32_t repeat,
                                TimerAction action, ProfilerTag profilerTag) {
  const Ref<Timer> timer = s_TheTimer.Get();
  if (!timer) return 0;
  return timer->Add(start, {.Action = std::move(action),
                            .Interval = interval,
                            .Repeat = repeat,
                            .ProfilerTag = profilerTag,
                            .Owner = WeakBase(owner)});
}

void TimerManager::Remove(uint32_t timeId) {
  if (const Ref<Timer> timer = s_TheTimer.Get()) timer->Remove(timeId);
}

bool TimerManager::IsRunning(uint32_t timeId) {
  const Ref<Timer> timer = s_TheTimer.Get();
  return timer && timer->IsRunning(timeId);
}

}  // namespace orvanta

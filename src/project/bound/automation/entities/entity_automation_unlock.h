#pragma once

#include "engine/scene/component.h"
#include "orvanta/base/singleton.h"
#include "project/common.h"

namespace orvanta {
class Task;
enum class TaskState : int32_t;
}  // namespace orvanta

namespace binding {
class DPEntityBase;
}  // namespace binding
namespace tarnwick {
class Entity;
}  // namespace tarnwick

namespace project {

/// Which static properties of an entity kind name the tasks that display and unlock its automation. Set in the scene.
class AutomationUnlockTaskStaticProps : public Component {
  REFLECTED(AutomationUnlockTaskStaticProps);

 public:
  struct Item {
    RECORD(Item);

   public:
    /// Its EntityTid names the kind.
    Weak<binding::DPEntityBase> entity;
    int64_t entityLevel = 1;
    int64_t propIdForDisplayTask = 0;
    int64_t propIdForUnlockTask = 0;
  };

  /// The one that was created last, while it exists.
  static Ptr<AutomationUnlockTaskStaticProps> Instance() { return s_Instance.Get(); }

  std::vector<Item> items;

 protected:
  void OnCreated() override { s_Instance = this; }

 private:
  [[clang::no_destroy]] static inline Weak<AutomationUnlockTaskStaticProps> s_Instance;
};

/// Whether a building's automation is displayed, unlocked or ready to unlock, each the end of a task that a static
/// property of the building names. Answers are remembered; events tell when the tasks move on. Main thread.
class EntityAutomationUnlock : public SingletonOf<EntityAutomationUnlock> {
  REFLECTED(EntityAutomationUnlock);

 public:
  static bool GetDisplayState(Uid entityUid);
  static bool GetUnlockState(Uid entityUid);
  /// Not unlocked, and its unlock task is complete.
  static bool IsUnlockAvailable(Uid entityUid);
  /// 0 when there is none.
  static Tid GetUnlockTask(Uid entityUid);
  static bool TryGetTaskTidByStaticPropId(Ptr<const Entity> entity, int64_t staticPropId, Tid& taskTid);

  [[clang::no_destroy]] static inline Event<Uid> OnDisplayOpen;
  [[clang::no_destroy]] static inline Event<Uid, bool> OnUnlockAvailableChanged;
  [[clang::no_destroy]] static inline Event<Uid> OnUnlocked;

  /// Drops everything, as after a logout.
  static void ShutdownState();
  /// Waits for the next login.
  void Restart();
  /// Whether a gate's handler is subscribed, for tests.
  static bool IsListening(bool unlockGate);

  struct Gate;

 protected:
  void Initialize() override;
  void Shutdown() override { ShutdownState(); }

 private:
  static bool GetStateInternal(Ptr<const Entity> entity, Gate& gate, Tid& taskTid);
  static void OnTaskStateChangedForDisplay(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void OnTaskStateChangedForUnlock(Ptr<Task> task, TaskState oldState, TaskState newState);
};

}  // namespace project

#include "engine/scene/scene_object.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/display/display_common.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/column_of.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

/// Keeps the extra parts of a ship hidden until a task is over; main bodies always show. Beside the display of another
/// player's ship, that player's task decides. Every change merges the ship's colliders and redraws its build-area lines
/// without the hidden parts. Main thread.
class ShipDisplayByCondition : public Component {
  REFLECTED(ShipDisplayByCondition);

 public:
  /// The TaskTidReferenceTable row naming the task.
  int64_t guidReferenceTid = 0;

 protected:
  void OnFirstFrame() override {
    m_OnOtherPlayerDisplay = static_cast<bool>(Owner()->FindComponent<OtherPlayerDisplayManager>());
    if (!m_OnOtherPlayerDisplay) {
      if (IsOver()) return;  // the display shows every part as it places it
      const Ptr<TaskManager> tasks = TaskManager::Instance();
      if (const Ref<Task> task = tasks ? tasks->GetTask(TaskTid()) : nullptr) {
        m_Task = task;
        m_TaskSubscription = task->Members().State->OnValueChanged.Subscribe(
            this, [this](Ptr<Object>, const Task::State&, const Task::State&) { OnTaskStateChanged(); });
      }
    }
    const Ptr<ShipDisplayForIsometric> display = Owner()->FindComponent<ShipDisplayForIsometric>();
    m_ShipDisplay = display;
    if (!display) return;
    m_PositionSubscription = display->OnPositionChangeEvent.Subscribe(this, &Self::OnPartPlaced);
    for (const Uid uid : display->EntityMap().Keys()) OnPartPlaced(uid, {});
  }

  void OnDestroyed() override {
    m_TaskSubscription = {};
    m_PositionSubscription = {};
  }

 private:
  Tid TaskTid() const { return ColumnOf(&TaskTidReferenceTable::task_tid, guidReferenceTid); }

  bool IsOver() {
    const Tid tid = TaskTid();
    // Outside the display of another player's ship, GetTaskState answers for the own player.
    if (tid != 0 && OtherPlayerDisplayManager::RoleUid != 0)
      return OtherPlayerDisplayManager::GetTaskState(this, tid, 0) == static_cast<int64_t>(Task::State::Over);
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    return tasks && tasks->IsOver(tid);
  }

  void OnPartPlaced(Uid uid, Vec3) {
    const Ptr<ShipDisplayForIsometric> display = m_ShipDisplay;
    if (!display) return;
    const Weak<SceneObject>* found = display->EntityMap().Find(uid);
    const Ptr<SceneObject> part = found ? found->Get() : nullptr;
    if (!part) return;
    const Ref<tarnwick::Entity> entity = isometric::FindEntity(uid);
    const Ref<Int64> shipTid =
        entity ? entity->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::F_SHIP_TID) : nullptr;
    if (isometric::HasMainShipRow(shipTid ? shipTid->Value() : 0)) return;  // main bodies are never hidden

    part->SetActive(IsOver());
    const bool skipInactive = !part->IsActive();
    if (const Ptr<PolygonColliderCombine2D> combine = display->FindInChildren<PolygonColliderCombine2D>()) {
      combine->SetIgnoreUnActive(skipInactive);
      combine->Combine(!display->IsLoading());
    }
    for (const Ptr<BuildAreaLineForIsometric>& line :
         display->FindAllInParents<BuildAreaLineForIsometric>(Inactive::Include)) {
      line->SetIgnoreUnActive(skipInactive);
      line->ReBuildLine();
    }
  }

  void OnTaskStateChanged() {
    if (const Ptr<ShipDisplayForIsometric> display = m_ShipDisplay) {
      for (const Uid uid : display->EntityMap().Keys()) OnPartPlaced(uid, {});
    }
    if (!IsOver()) return;
    m_TaskSubscription = {};
    m_PositionSubscription = {};
  }

  Weak<ShipDisplayForIsometric> m_ShipDisplay;
  Ref<Task> m_Task;
  bool m_OnOtherPlayerDisplay = false;
  Subscription m_TaskSubscription, m_PositionSubscription;
};

DESCRIBE(ShipDisplayByCondition, "Project.Runtime.Scene").Field(FIELD(guidReferenceTid));

}  // namespace project

/*
 * Drives the billboard dots and the friend request dot. A billboard entry finds its condition task
 * through two tables, watches for the end of that task if need be, and then shows until it is
 * recorded as seen. The friend dot waits for the request list of the friend entity and then
 * follows its additions and deletions. Both recompute their state in UpdateState.
 */
#include "project/red_dot/social.h"

#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/logic/properties.schema.h"
#include "project/table/entities.schema.h"
#include "project/table/settings.schema.h"
#include "project/table/tasks.schema.h"

namespace project {
namespace {

// Goes from the billboard to its condition reference and on to the task. A missing reference gives
// 0, which the entry treats as no condition.
Tid ConditionTaskOf(Tid billboard) {
  const RowPtr<BillboardTable> board = BillboardTable::Get(billboard);
  const RowPtr<TaskTidReferenceTable> reference = TaskTidReferenceTable::Get(board ? board->condition_task : 0);
  return reference ? reference->task_tid : 0;
}

bool IsOver(Tid taskTid) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  // Without a task manager no task counts as over, so an entry with a condition stays hidden.
  return tasks && tasks->IsOver(taskTid);
}

}  // namespace

template <class T>
bool RedDotForBillboardEntry<T>::Initialize() {
  constexpr Tid kBoard =
      std::is_same_v<T, RedDotForBillboardLevelEntry> ? BillboardCode::LEVEL : BillboardCode::SODA_SELL;
  m_ConditionTask = ConditionTaskOf(kBoard);
  // An entry without a condition, or whose task is already over, has nothing to wait for and needs
  // no subscription.
  if (m_ConditionTask != 0 && !IsOver(m_ConditionTask)) {
    m_Subscription = TaskHandleAutoComplete::TaskStateChangeEvent.Subscribe(
        this, [this](Ptr<Task> task, Task::State, Task::State state) {
          if (state != Task::State::Over || !task || task->Tid() != m_ConditionTask) return;
          m_Subscription.End();
          UpdateState();
        });
  }
  return true;
}

template <class T>
void RedDotForBillboardEntry<T>::UpdateState() {
  const bool open = m_ConditionTask == 0 || IsOver(m_ConditionTask);
  this->SetState(open && !RedDotPlayerPrefDataBase<T>::IsRecorded(0) ? IRedDot::State::Weak : IRedDot::State::None);
}

// The template's bodies are in this source file, so both entries must be instantiated here for
// other units to link.
template class RedDotForBillboardEntry<RedDotForBillboardLevelEntry>;
template class RedDotForBillboardEntry<RedDotForBillboardSellEntry>;

bool RedDotFriend::Initialize() {
  m_Entity = FirstEntityOf(EntityCodeCode::FRIEND);
  if (!m_Entity) return false;
  m_Wait.Start(m_Entity->DynamicPropertyMap(), logic::DynamicPropertyCode::FRIEND_REQUEST_LIST,
               [this](Ptr<List<Int64>> requests) {
                 const bool later = m_Live;  // the list appeared after the node was made
                 Follow(requests);
                 if (later) UpdateState();
               });
  return true;
}

void RedDotFriend::Follow(Ptr<List<Int64>> requests) {
  m_Requests = requests;
  // Both handlers count the list afresh through UpdateState, so they need not know which request
  // came or went.
  m_OnAdd = requests->OnItemAdd.Subscribe(this, [this] { UpdateState(); });
  m_OnDelete = requests->OnItemDeleted.Subscribe(this, [this] { UpdateState(); });
}

void RedDotFriend::OnRelease() {
  // The wait is stopped so that a list appearing later cannot call Follow on a released node.
  m_Wait.Stop();
  m_Entity = nullptr;
  m_OnAdd.End();
  m_OnDelete.End();
  m_Requests = nullptr;
}

}  // namespace project

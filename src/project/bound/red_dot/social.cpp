/*
 * Works out the state of the menu's dots from task completion, login data, logic properties, web
 * page events and the friend request list. Initialize reads the starting situation and subscribes
 * to what can change it; the callbacks then call UpdateState, which turns the node's fields and
 * the current data into a shown state. Billboard nodes also consult their persisted id set, and
 * the community and questionnaire entries are built from table rows. Releasing a node ends its
 * subscriptions, so that it can be initialized afresh.
 */
#include "project/bound/red_dot/social.h"

#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/table/entities.schema.h"
#include "rules/table/settings.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

// Goes from the billboard's row through its task reference to a task tid. Without a reference row
// the result is 0, which RedDotForBillboardEntry takes as no condition.
Tid ConditionTaskOf(Tid billboard) {
  const RowPtr<BillboardTable> board = BillboardTable::Get(billboard);
  const RowPtr<TaskTidReferenceTable> reference = TaskTidReferenceTable::Get(board ? board->condition_task : 0);
  return reference ? reference->task_tid : 0;
}

// Without a task manager the task counts as not over, which keeps a conditional entry closed.
bool IsOver(Tid taskTid) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(taskTid);
}

}  // namespace

template <class T>
bool RedDotForBillboardEntry<T>::Initialize() {
  // Any T but the level entry gets the sell billboard, so a third entry class needs its own case
  // here.
  constexpr Tid kBoard =
      std::is_same_v<T, RedDotForBillboardLevelEntry> ? BillboardCode::LEVEL : BillboardCode::SODA_SELL;
  m_ConditionTask = ConditionTaskOf(kBoard);
  if (m_ConditionTask != 0 && !IsOver(m_ConditionTask)) {
    m_Subscription = TaskHandleAutoComplete::TaskStateChangeEvent.Subscribe(
        this, [this](Ptr<Task> task, Task::State, Task::State state) {
          if (state != Task::State::Over || !task || task->Tid() != m_ConditionTask) return;
          // The condition is met once and for all for this node, so it stops listening before it
          // refreshes.
          m_Subscription.End();
          UpdateState();
        });
  }
  return true;
}

template <class T>
void RedDotForBillboardEntry<T>::UpdateState() {
  // Id 0 is what the two Mark...EntryOld functions record, so here being in the set means seen,
  // and the dot goes out.
  const bool open = m_ConditionTask == 0 || IsOver(m_ConditionTask);
  this->SetState(open && !RedDotPlayerPrefDataBase<T>::IsRecorded(0) ? IRedDot::State::Weak : IRedDot::State::None);
}

template class RedDotForBillboardEntry<RedDotForBillboardLevelEntry>;
template class RedDotForBillboardEntry<RedDotForBillboardSellEntry>;

bool RedDotSign::Initialize() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  // Followed until released: a count that a rolled-back flow made goes away, and the next flow makes another.
  WaitToFollow(m_Follow, logic ? logic->GetDynamicProperties() : nullptr, logic::DynamicPropertyCode::G_SIGN_DAY,
               &RedDotSign::Follow);
  return true;
}

void RedDotSign::Follow(Ptr<Int64> signDays) {
  m_SignDays = signDays;
  m_OnValueChange = signDays->OnValueChanged.Subscribe(this, [this](auto&&...) { UpdateState(); });
}

void RedDotSign::UpdateState() {
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  const int64_t activeDays = sync && sync->HasDataLogin() ? sync->DataLogin().active_days() : 0;
  // Each count falls back to 0 when its source is absent, and 0 < 0 shows nothing. With 3 days
  // signed and 4 active the dot is Weak.
  const int64_t signDays = m_SignDays ? m_SignDays->Value() : 0;
  SetState(signDays < activeDays ? State::Weak : State::None);
}

template <class T, class Pages>
bool RedDotForWebPage<T, Pages>::Initialize() {
  const Tid tid = this->param();
  if (!Pages::Row::Get(tid)) return false;
  DropAll();
  // Over is the starting point and stays in force when the page is neither locking nor unlocked;
  // such a node subscribes to nothing.
  m_State = State::Over;
  if (Pages::IsLocking(tid)) {
    m_State = State::Locking;
    m_OnUnlocked = Pages::OnUnlocked.Subscribe(this, [this](Tid unlocked) {
      if (unlocked != this->param()) return;
      m_OnUnlocked.End();
      // Open only sets the state and the next subscription, so the refresh has to follow it here.
      Open();
      UpdateState();
    });
  } else if (!Pages::IsUnlocked(tid)) {
    return true;
  } else {
    Open();
  }
  m_OnOver = Pages::OnOver.Subscribe(this, [this](Tid over) {
    if (over != this->param()) return;
    m_State = State::Over;
    // Over is final for this life of the node: with the subscriptions gone, a late unlock or
    // completion cannot bring the dot back.
    DropAll();
    UpdateState();
  });
  return true;
}

template <class T, class Pages>
void RedDotForWebPage<T, Pages>::Open() {
  // A page completed earlier has no completion left to wait for, so it takes its state at once and
  // does not subscribe.
  if (Pages::IsCompleted(this->param())) {
    m_State = State::Completed;
    return;
  }
  m_State = State::Unlocked;
  m_OnCompleted = Pages::OnCompleted.Subscribe(this, [this](Tid completed) {
    if (completed != this->param()) return;
    m_State = State::Completed;
    UpdateState();
  });
}

template class RedDotForWebPage<RedDotForCommunityURL, CommunityURL>;
template class RedDotForWebPage<RedDotForQuestionnaire, Questionnaire>;

bool RedDotForCommunityEntry::Initialize() { return AddEachRow<PublishingSNSTableTable, RedDotForCommunityURL>(); }

bool RedDotForQuestionnaireEntry::Initialize() { return AddEachRow<QuestionnaireInfoTable, RedDotForQuestionnaire>(); }

bool RedDotFriend::Initialize() {
  m_Entity = FirstEntityOf(EntityCodeCode::FRIEND);
  if (!m_Entity) return false;
  WaitToFollow(m_Wait, m_Entity->DynamicPropertyMap(), logic::DynamicPropertyCode::FRIEND_REQUEST_LIST,
               &RedDotFriend::Follow);
  return true;
}

void RedDotFriend::Follow(Ptr<List<Int64>> requests) {
  m_Requests = requests;
  m_OnAdd = requests->OnItemAdd.Subscribe(this, [this] { UpdateState(); });
  m_OnDelete = requests->OnItemDeleted.Subscribe(this, [this] { UpdateState(); });
}

void RedDotFriend::OnRelease() {
  // The wait stops first, so that Follow cannot run and subscribe again while the rest is let go.
  m_Wait.Stop();
  m_Entity = nullptr;
  m_OnAdd.End();
  m_OnDelete.End();
  m_Requests = nullptr;
}

RED_DOT_NODE(RedDotForBillboardLevelEntry);
RED_DOT_NODE(RedDotForBillboardSellEntry);
RED_DOT_NODE(RedDotSign);
RED_DOT_NODE(RedDotForCommunityURL);
RED_DOT_NODE(RedDotForQuestionnaire);
RED_DOT_NODE(RedDotForCommunityEntry);
RED_DOT_NODE(RedDotForQuestionnaireEntry);
RED_DOT_NODE(RedDotFeedbackIsNew);
RED_DOT_NODE(RedDotFriend);
RED_DOT_NODE(RedDotEntryForFriend);

}  // namespace project

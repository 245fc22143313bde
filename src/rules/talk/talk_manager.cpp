/*
 * Chooses the talk that a sprite opens or goes on to, and records which talks are over. The
 * record, m_TalkMap, is keyed by the first talk of a chain, so reads and writes must agree on
 * GetTalkStartId(talkId) for the key. To choose, candidates from ExternalAction are sorted and
 * passed through the handles that Initialize made. To end a talk, the talks before it are ended
 * first, then OverTalk runs in a transaction. With a server that run is not committed, and the
 * record changes through OnTalkChange instead.
 */
#include "rules/talk/talk_manager.h"

#include "base/text/text.h"
#include "orvanta/data_structure/id_list.h"
#include "orvanta/task/task_inputs.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "rules/table/column_of.h"
#include "rules/table/counters.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/talk/sprite_task_completion.h"

namespace rules {
namespace {

/// No chain of the tables is longer; a walk that goes further has met a loop.
constexpr size_t kLongestChain = 10'000;

bool Holds(std::span<const Tid> ids, Tid id) { return std::ranges::find(ids, id) != ids.end(); }

/// The talk that the task's lone talk counter waits for; 0 when it has none.
Tid CounterTalk(Tid taskId) {
  const TaskCounters& counters = TaskManager::Catalogue()->GetTaskCounters(taskId);
  if (counters.Size() != 1) return 0;
  const RowPtr<CounterTable> counter = CounterTable::Get(counters.begin()->first);
  if (!counter || counter->type != CounterTypeCode::COMPLETE_NPC_TALK || counter->link.empty()) return 0;
  // A link that is not a number gives 0 too, which HasOverTalk cannot match, since it visits
  // positive ids only.
  return ParseInt64(counter->link[0]).value_or(0);
}

}  // namespace

DESCRIBE(TalkManager, "Project.Talk");

void TalkManager::Initialize() {
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<TalkHandle>())) {
    if (!type->IsAbstract()) m_TalkHandles.push_back(Cast<TalkHandle>(type->Create()));
  }
  // Sorted once here, so that the choosing methods can simply go through the list. Handles of
  // equal priority keep the registry's order.
  std::ranges::stable_sort(m_TalkHandles, std::less<int32_t>(), [](const auto& handle) { return handle->Priority(); });
  {
    const std::scoped_lock lock(m_CacheLock);
    m_TalkHandlePriority.clear();
    m_TalkStartCache.clear();
  }
  TransactionManager::Instance()->Register(this, m_TalkMap);
  if (!ExternalAction) return;
  if (ExternalAction->HasServer()) ExternalAction->RegisterTalkChange({this, &Self::OnTalkChange});
  ExternalAction->OnLogin({this, [this](Ref<TalkMap> talks) {
                             m_TalkMap->SetValue(talks);
                             // The callback owns the map it was given, so it also has to recycle
                             // it, after SetValue has read it.
                             if (talks) talks->Recycle();
                           }});
}

// Initialize only appends handles, so without this step between two runs of it each handle would
// be asked twice.
void TalkManager::Shutdown() { m_TalkHandles.clear(); }

// Compares the exact dynamic type, so asking for a base class finds nothing. An unknown type gets
// the lowest int32_t, and that answer is not cached.
int32_t TalkManager::HandlePriority(std::type_index type) const {
  const std::scoped_lock lock(m_CacheLock);
  if (const auto found = m_TalkHandlePriority.find(type); found != m_TalkHandlePriority.end()) return found->second;
  for (const Ref<TalkHandle>& handle : m_TalkHandles) {
    const TalkHandle& each = *handle;
    if (typeid(each) == type) return m_TalkHandlePriority[type] = handle->Priority();
  }
  return std::numeric_limits<int32_t>::min();
}

Tid TalkManager::GetTalkStartId(Tid spriteId, int64_t talkType) const {
  if (!ExternalAction) return 0;
  std::vector<Tid> candidates;
  for (const Tid start : ExternalAction->GetTalkStartIds(spriteId)) {
    const int64_t type = ExternalAction->GetTalkType(start);
    // 0 is the answer for an unknown talk, so it must not match even when the caller asks for type
    // 0.
    if (type != 0 && type == talkType) candidates.push_back(start);
  }
  if (candidates.empty()) return 0;
  std::ranges::stable_sort(candidates);
  for (const Ref<TalkHandle>& handle : m_TalkHandles) handle->GetTalkStartId(spriteId, talkType, candidates);
  // The highest id left wins: of 101, 103 and 105, with 105 struck out by a handle, the answer is
  // 103.
  return candidates.empty() ? 0 : candidates.back();
}

Tid TalkManager::GetNextTalkId(Tid talkId) const {
  if (!ExternalAction) return 0;
  const auto next = ExternalAction->GetTalkNextIds(talkId);
  std::vector<Tid> candidates(next.begin(), next.end());
  if (candidates.empty()) return 0;
  std::ranges::stable_sort(candidates);
  for (const Ref<TalkHandle>& handle : m_TalkHandles) handle->GetNextTalkId(talkId, candidates);
  // Here the lowest id left wins, unlike the choice of a start: of 101 and 103 the answer is 101.
  return candidates.empty() ? 0 : candidates.front();
}

Tid TalkManager::GetTalkStartId(Tid talkId) const {
  if (!ExternalAction) return talkId;
  {
    const std::scoped_lock lock(m_CacheLock);
    if (const auto found = m_TalkStartCache.find(talkId); found != m_TalkStartCache.end()) return found->second;
  }
  // The search runs without the lock, as it may walk a whole chain through ExternalAction. Two
  // threads may both search for the same talk; emplace keeps the first result and both return it.
  const Tid start = FindTalkStartId(talkId);
  const std::scoped_lock lock(m_CacheLock);
  return m_TalkStartCache.emplace(talkId, start).first->second;
}

Tid TalkManager::FindTalkStartId(Tid talkId) const {
  const int64_t type = ExternalAction->GetTalkType(talkId);
  const auto starts = ExternalAction->GetTalkStartIds(ExternalAction->GetSpriteId(talkId));
  // Searched from the back, so if several starts lead to the talk, the last one in the sprite's
  // list becomes its key. The cheap type comparison comes before the walk along the chain.
  for (const Tid start : starts | std::views::reverse) {
    if (start == talkId || (ExternalAction->GetTalkType(start) == type && IsNextTalk(start, talkId))) return start;
  }
  // A talk that no start leads to is the key of its own record.
  return talkId;
}

// Follows every branch: with 1 leading to 2 and 3, and 3 to 4, talk 4 is found from 1. The start
// itself does not count unless a loop leads back to it, and `seen` makes such loops end.
bool TalkManager::IsNextTalk(Tid talkStartId, Tid talkId) const {
  if (!ExternalAction) return false;
  std::unordered_set<Tid> seen;
  for (std::vector<Tid> pending{talkStartId}; !pending.empty();) {
    const auto following = ExternalAction->GetTalkNextIds(pending.back());
    pending.pop_back();
    for (const Tid next : following) {
      if (next == talkId) return true;
      if (seen.insert(next).second) pending.push_back(next);
    }
  }
  return false;
}

bool TalkManager::IsTalked(Tid talkId) const {
  const Ref<List<Int64>> talked = m_TalkMap->GetItem(GetTalkStartId(talkId));
  if (!talked) return false;
  for (int i = talked->Count() - 1; i >= 0; --i) {
    if (talked->GetItem(i)->Value() == talkId) return true;
  }
  return false;
}

// True for an empty list.
bool TalkManager::IsTalked(std::span<const Tid> talkIds) const {
  return std::ranges::all_of(talkIds, [this](Tid talkId) { return IsTalked(talkId); });
}

// Fronts are ended one at a time, and the talk is then examined afresh. Without a server, talk 30
// with fronts 10 and 20 ends 10, looks at 30 again, ends 20, looks once more and finishes 30.
void TalkManager::AsyncOverTalk(Tid talkId, OverCallback callback) { OverTalkAfter(talkId, std::move(callback), {}); }

// `waiting` holds the talks that wait for this one; a front among them would wait for itself.
void TalkManager::OverTalkAfter(Tid talkId, OverCallback callback, std::vector<Tid> waiting) {
  for (const Tid front : ColumnOf(&NpcTalkTable::front, talkId)) {
    if (IsTalked(front)) continue;
    // If 1 waits for 2 and 2 for 1, the walk reaches 2 with `waiting` holding 1, finds 1 as the
    // front and gives up. The false then travels back through the callbacks to the first caller.
    if (front == talkId || Holds(waiting, front) || waiting.size() >= kLongestChain) {
      Log::Error("The talk {0} and the talk {1} before it go round in a circle", talkId, front);
      return callback(talkId, false);
    }
    // The copy must be made before `waiting` is moved into the callback below. The front needs the
    // list with this talk added, the retry needs it without.
    std::vector<Tid> frontWaiting = waiting;
    frontWaiting.push_back(talkId);
    const auto onFront = [this, talkId, callback, waiting = std::move(waiting)](Tid, bool ok) {
      if (!ok) return callback(talkId, false);
      OverTalkAfter(talkId, callback, waiting);
    };
    return OverTalkAfter(front, OverCallback(this, onFront), std::move(frontWaiting));
  }
  Finish(talkId, std::move(callback));
}

void TalkManager::Finish(Tid talkId, OverCallback callback) {
  const bool hasServer = ExternalAction && ExternalAction->HasServer();
  const auto run = [this, talkId, hasServer] {
    TransactionScope transaction;
    if (!transaction.IsOpen()) return false;
    const bool ok = OverTalk(talkId);
    // With a server the local run was only the trial: the server's change brings the talk back.
    if (ok && !hasServer) transaction.Commit(/*requireSync=*/false);
    return ok;
  };
  const auto done = [this, talkId, hasServer, callback](bool ok) {
    if (!ok) return callback(talkId, false);
    // The trial was not committed, so a talk that is in the record now was not put there by it,
    // and the server need not be asked.
    if (hasServer && !IsTalked(talkId)) {
      return ExternalAction->RequestOverTalk(talkId, [callback, talkId](bool accepted) { callback(talkId, accepted); });
    }
    callback(talkId, true);
  };
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  // Without a ThreadManager both steps run on the calling thread, so the callback may come before
  // this method returns.
  if (!threads) return done(run());
  threads->Do(this, run, done, "TalkManager.AsyncOverTalk");
}

// Must run inside a transaction, as Finish arranges. A false may come after some tasks were
// already started or ended, and the caller must then leave the transaction uncommitted.
bool TalkManager::OverTalk(Tid talkId) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  if (ExternalAction) {
    for (const Tid task : ExternalAction->GetTalkStartTasks(talkId)) {
      if (tasks && tasks->GetTask(task)) continue;
      if (!tasks || !tasks->Start(task)) return false;
    }
    const auto inputs = ExternalAction->GetTalkCompleteInputTasks(talkId);
    if (!inputs.empty() && (!tasks || !tasks->IsCompleteInputOrOver(TaskTids(inputs.data(), inputs.size())))) {
      return false;
    }
    for (const Tid task : ExternalAction->GetTalkTasks(talkId)) {
      const RowPtr<TaskTable> row = TaskTable::Get(task);
      if (!row || !tasks) return false;
      // Three cases by `input`: above 0 the input must be complete and the task must end now; at 0
      // a task that is already over is accepted; below 0 the task is left alone and does not block
      // the talk.
      if (row->input > 0) {
        if (!tasks->IsCompleteInput(task) || !tasks->Over(task)) return false;
      } else if (row->input == 0 && !tasks->IsOver(task) && !tasks->Over(task)) {
        return false;
      }
    }
  }
  const Tid start = GetTalkStartId(talkId);
  Ref<List<Int64>> talked = m_TalkMap->GetItem(start);
  if (!talked) {
    talked = List<Int64>::New();
    m_TalkMap->SetItem(start, talked);
  }
  // Ending the same talk again adds no second entry.
  AddIfAbsent(*talked, talkId);
  return true;
}

bool TalkManager::HasOverTalk(Tid talkStartId, Tid taskId, Tid spriteId) {
  const RowPtr<NpcTalkTable> start = NpcTalkTable::Get(talkStartId);
  if (!start) return false;
  const Tid counterTalk = CounterTalk(taskId);
  std::unordered_set<Tid> seen;
  // Follows just the first successor of each talk, unlike IsNextTalk. The walk ends at 0 or at a
  // talk seen before.
  for (Tid talk = talkStartId; talk > 0 && seen.insert(talk).second;) {
    const RowPtr<NpcTalkInitiativeTable> initiative = NpcTalkInitiativeTable::Get(talk);
    if (!initiative) return false;
    const bool concludes =
        Holds(initiative->task, taskId) || talk == counterTalk || Holds(initiative->complete_input_task, taskId);
    // The sprite is compared with that of the chain's first talk, not of the talk that concludes
    // the task.
    if (concludes && start->sprite == spriteId) return true;
    const RowPtr<NpcTalkTable> row = NpcTalkTable::Get(talk);
    if (!row) return false;
    talk = row->next.empty() ? 0 : row->next[0];
  }
  return false;
}

Tid TalkManager::GetTaskTalkStartId(Tid spriteId, Tid taskId, int32_t& index) {
  index = -1;
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  int64_t wanted = TaskStatusTypeCode::NOT_ACCEPTED;
  if (tasks && tasks->GetTask(taskId) && tasks->IsRunningOrComplete(taskId)) {
    // A task that counts as complete but lacks its inputs is still treated as NOT_COMPLETED.
    const bool handIn = SpriteTaskCompletion::CheckComplete(spriteId, taskId) && TaskInputs::Enough(std::array{taskId});
    wanted = handIn ? TaskStatusTypeCode::COMPLETED : TaskStatusTypeCode::NOT_COMPLETED;
  }
  const RowPtr<TaskConnectedTalkTable> row = TaskConnectedTalkTable::Get(taskId);
  if (!row) return 0;
  // The three columns are read in parallel, up to the shortest. With sprites 7 and 7, statuses
  // NOT_ACCEPTED and COMPLETED, and talks 100 and 200, sprite 7 gets talk 200 and index 1 for a
  // completed task.
  const size_t count = std::min({row->sprite.size(), row->task_status.size(), row->start_talk.size()});
  for (size_t i = 0; i < count; ++i) {
    if (row->sprite[i] == spriteId && row->task_status[i] == wanted) {
      index = static_cast<int32_t>(i);
      return row->start_talk[i];
    }
  }
  return 0;
}

void TalkManager::Commit() {
  // A layer above 1 is a nested commit; the map is written once the outermost one is reached.
  if (!ExternalAction || TransactionManager::Instance()->Layer() > 1) return;
  ExternalAction->DataPersistentWriteTalk(*m_TalkMap);
}

void TalkManager::OnTalkChange(Tid talkId, const std::vector<Tid>& talkedIds) {
  // The capture copies talkedIds, because the work may run after the caller's vector is gone.
  ThreadManager::Instance()->Do(
      this, [=, this] { SetTalked(GetTalkStartId(talkId), talkedIds); }, "TalkManager.OnTalkChange");
}

void TalkManager::SetTalked(Tid talkStartId, const std::vector<Tid>& talkedIds) {
  TransactionScope transaction;
  if (!m_TalkMap->ContainsKey(talkStartId)) m_TalkMap->SetItem(talkStartId, List<Int64>::New());
  const Ref<List<Int64>> talked = m_TalkMap->GetItem(talkStartId);
  // Makes the record match the given ids: 1, 2, 3 against 2, 4 becomes 2, 4. Deleting from the
  // back keeps the remaining indices valid, and an empty list of ids leaves an empty record under
  // the key.
  for (int i = talked->Count() - 1; i >= 0; --i) {
    if (std::ranges::count(talkedIds, talked->GetItem(i)->Value()) == 0) talked->DelItem(i);
  }
  for (const Tid id : talkedIds) {
    AddIfAbsent(*talked, id);
  }
  transaction.Commit(/*requireSync=*/false);
}

}  // namespace rules

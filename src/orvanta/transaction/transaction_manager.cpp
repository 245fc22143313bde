/*
 * Runs one nested transaction at a time, owned by the thread whose id is in m_CurrentThreadId.
 * Start claims the id and pushes a layer; Commit and Break close the innermost one, the journal
 * first and the participants after it. Callbacks registered by the owner wait in
 * m_ChangeCallbackList: a rollback cuts off those of its layer, and the outermost commit gives up
 * the ownership and hands the rest to DoChangeCallback. Callbacks from a thread without a layer go
 * there directly.
 */
#include "orvanta/transaction/transaction_manager.h"

#include "orvanta/data_structure/journal.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/change_outbox.h"

namespace orvanta {

DESCRIBE(TransactionManager, "Orvanta.Transaction");

namespace {

// Without a ThreadManager there is nothing to post to, so the calling thread then counts as the
// main one.
bool RunsCallbacksAtOnce() {
  const auto threads = ThreadManager::Instance();
  return !threads || threads->IsMainThread();
}

std::string NameOfParticipant(const ITransaction& transaction) {
  const auto* reflected = dynamic_cast<const Reflected*>(&transaction);
  return reflected ? reflected->GetTypeInfo().FullName() : ReadableName(typeid(transaction));
}

// While the flag is set, only changes made on worker threads are still routed. Without a
// ThreadManager the flag has no effect.
bool MainThreadEventsForbidden() {
  if (!Object::ForbidFireMainThreadEvent.load(std::memory_order_relaxed)) return false;
  const auto threads = ThreadManager::Instance();
  return threads && !threads->IsWorkerThread();
}

void RouteChangeToMainThread(Object::ChangeCallback callback, Object& target, int32_t eventVersion, Reference&& first,
                             Reference&& second) {
  const auto transactions = TransactionManager::Instance();
  if (!transactions || MainThreadEventsForbidden()) return;
  transactions->RegisterChangeCallback(callback, &target, eventVersion, std::move(first), std::move(second));
}

ON_LOAD(ChangesReachTheMainThread) { Object::SetMainThreadRoute(&RouteChangeToMainThread); }

}  // namespace

TransactionManager::TransactionManager() : m_Outbox(Make<ChangeOutbox>()), m_Journal(std::make_unique<Journal>()) {}

TransactionManager::~TransactionManager() {
  // The registered objects are held by Ref and may outlive the manager, so their root mark is
  // taken back here.
  for (const Participant& participant : m_TransactionDataMap) {
    for (const Ref<Object>& root : participant.data) Journal::SetRoot(*root, false);
  }
}

void TransactionManager::Initialize() {
  if (const auto threads = ThreadManager::Instance()) threads->WorkDoOverEvent.Add(this, &Self::OnWorkDoOver);
  m_Outbox->SetOpen(true);
}

void TransactionManager::Shutdown() {
  if (const auto threads = ThreadManager::Instance()) threads->WorkDoOverEvent.Remove(this, &Self::OnWorkDoOver);
  m_Outbox->SetOpen(false);
}

void TransactionManager::Register(ITransaction* transaction, Ptr<Object> data) {
  if (!transaction || !data) return;
  auto participant = std::ranges::find(m_TransactionDataMap, transaction, &Participant::transaction);
  if (participant == m_TransactionDataMap.end()) participant = m_TransactionDataMap.insert(participant, {transaction});
  if (std::ranges::any_of(participant->data, [&](const Ref<Object>& root) { return Same(root, data); })) return;
  participant->data.emplace_back(data);
  Journal::SetRoot(*data, true);
  ListRoots();
}

// Layers.

bool TransactionManager::Start() {
  if (const auto threads = ThreadManager::Instance(); threads && threads->IsMainThread()) {
    Log::Error("不允许在主线程中启动事务");
    return false;
  }
  int32_t owner = 0;
  // Swaps 0 for the caller's id when the manager is free. On failure `owner` receives the id found
  // there, so the thread that already owns the transaction passes and nests another layer, while a
  // different one is refused.
  if (!m_CurrentThreadId.compare_exchange_strong(owner, CurrentThreadId()) && owner != CurrentThreadId()) {
    Log::Error("已经在线程[{0}]中已经启动了一个事务！[{1}]", owner, CurrentThreadId());
    return false;
  }

  const bool outermost = ++m_Layer == 1;
  // Marks where this layer's callbacks begin. With 5 waiting now and 3 added later, Break cuts the
  // list from 8 back to 5; an inner Commit only drops the mark, which leaves the 3 to the
  // enclosing layer.
  m_LayerStarts.push_back(m_ChangeCallbackList.size());
  m_Journal->PushLayer();
  if (outermost) {
    ++m_Id;
    OnStartBegin.Raise();
    m_Journal->Open();
  }
  CallParticipants(&ITransaction::Start, "类型{0}在执行事务开始时出现异常{1}！");
  if (outermost) OnStartEnd.Raise();
  return true;
}

void TransactionManager::Commit(bool requireSync) {
  if (!MayCloseLayer()) return;
  m_RequireSync = requireSync;
  const ScopeExit forgetSync([this] { m_RequireSync = false; });

  const bool outermost = m_Layer == 1;
  if (outermost) OnCommitBegin.Raise();
  // The copied shared_ptr lives until the call returns, so the list being walked survives a
  // Register that replaces m_Roots meanwhile.
  m_Journal->CommitLayer(*std::shared_ptr(m_Roots));
  CallParticipants(&ITransaction::Commit, "类型{0}在执行事务提交时出现异常{1}！");
  m_LayerStarts.pop_back();
  --m_Layer;
  if (outermost) EndCommit();
}

void TransactionManager::EndCommit() {
  m_Journal->ClearNotes();
  // Swapping with the thread's own list keeps the storage of both, and leaves the manager free for the next owner.
  static thread_local std::vector<Parameter> spare;
  std::vector<Parameter> committed = std::exchange(m_ChangeCallbackList, std::exchange(spare, {}));

  // The changes stand whatever a handler throws, so their events go out in any case.
  const ScopeExit deliver([&] {
    // Ownership ends before delivery, so another thread can start its transaction while these
    // callbacks run.
    m_CurrentThreadId = 0;
    Guarded([&] { DoChangeCallback(committed); });
    committed.clear();
    spare = std::move(committed);
  });
  OnCommitEnd.Raise();
}

void TransactionManager::Break() {
  if (!MayCloseLayer()) return;
  m_Journal->RollBackLayer(*std::shared_ptr(m_Roots));
  CallParticipants(&ITransaction::Rollback, "类型{0}在执行事务回滚时出现异常{1}！");
  m_ChangeCallbackList.resize(m_LayerStarts.back());
  m_LayerStarts.pop_back();
  // While an outer layer is open, the journal's notes and the ownership must stay, since that
  // layer may still be rolled back.
  if (--m_Layer > 0) return;
  m_Journal->ClearNotes();
  m_CurrentThreadId = 0;
}

void TransactionManager::ListRoots() {
  auto roots = std::make_shared<std::vector<Ref<Object>>>();
  for (const Participant& participant : m_TransactionDataMap) {
    roots->insert(roots->end(), participant.data.begin(), participant.data.end());
  }
  m_Roots = std::move(roots);
}

void TransactionManager::OnWorkDoOver(std::string_view profilerTag) {
  if (!CallerHasLayer()) return;
  Log::Error("业务[{0}]执行完未提交事务！", profilerTag);
  BreakTo(0);
}

// Goes through Break for each layer, so participants get a Rollback for every one: BreakTo(0) with
// 3 open calls it three times. Does nothing on a thread that does not own the transaction.
void TransactionManager::BreakTo(int32_t layer) {
  while (CallerHasLayer() && m_Layer > layer) Break();
}

bool TransactionManager::CallerHasLayer() const { return m_CurrentThreadId == CurrentThreadId() && m_Layer > 0; }

bool TransactionManager::MayCloseLayer() const {
  // An owner of 0 means that no transaction is open; closing is then refused without a log entry.
  const int32_t owner = m_CurrentThreadId;
  if (owner != 0 && owner != CurrentThreadId())
    Log::Error("当前线程[{0}]与启动事务线程[{1}]不一致！", CurrentThreadId(), owner);
  return CallerHasLayer();
}

void TransactionManager::CallParticipants(void (ITransaction::*step)(), std::string_view failure) {
  // Walks by index because a step may call Register, which can reallocate the vector. A
  // participant added that way is reached in the same pass.
  for (size_t index = 0; index < m_TransactionDataMap.size(); ++index) {
    ITransaction& transaction = *m_TransactionDataMap[index].transaction;
    try {
      (transaction.*step)();
    } catch (const std::exception& exception) {
      Log::Error(failure, NameOfParticipant(transaction), exception.what());
    }
  }
}

// Change callbacks.

/// Takes the fields of a Parameter, so that every write's entry is built where it waits.
template <class... Fields>
void TransactionManager::Route(Fields&&... fields) {
  if (CallerHasLayer()) {
    m_ChangeCallbackList.emplace_back(std::forward<Fields>(fields)...);
    return;
  }
  Parameter parameter{std::forward<Fields>(fields)...};
  DoChangeCallback({&parameter, 1});
}

void TransactionManager::RegisterChangeCallback(ChangeCallback callback, Ptr<Object> arg0, int32_t eventVersion,
                                                Reference&& arg1, Reference&& arg2) {
  // The life is read at the time of the change, so that ChangeOutbox::DeliverBatch can compare it
  // with the target's life when the callback finally runs.
  Route(callback, arg0, eventVersion, arg0->Life(), /*async=*/false, std::move(arg1), std::move(arg2));
}

void TransactionManager::RegisterChangeCallbackAsync(ChangeCallback callback, Ptr<Object> arg0, int32_t eventVersion,
                                                     Reference&& arg1, Reference&& arg2) {
  Route(callback, arg0, eventVersion, arg0->Life(), /*async=*/true, std::move(arg1), std::move(arg2));
}

// Handles the callbacks in list order. On a worker thread, two ordinary ones, an async one and
// another ordinary one become a post of 2, a direct run and a post of 1.
void TransactionManager::DoChangeCallback(std::span<Parameter> callbacks) {
  const bool atOnce = RunsCallbacksAtOnce();
  while (!callbacks.empty()) {
    const Parameter& first = callbacks.front();
    size_t done = 1;
    if (first.async) {
      Guarded([&] { first.Run(); });
    } else if (atOnce) {
      first.Run();
    } else {
      // The front entry is not async here, so `done` is at least 1 and the loop advances. If no
      // async entry follows, the whole rest is posted.
      done = std::ranges::find(callbacks, true, &Parameter::async) - callbacks.begin();
      m_Outbox->Post(callbacks.first(done));
    }
    callbacks = callbacks.subspan(done);
  }
}

// TransactionScope.

TransactionScope::TransactionScope() {
  const auto transactions = TransactionManager::Instance();
  // Keeps the depth of its own layer, such as 2 inside one other scope. A refused start leaves 0,
  // which turns Commit and Break into no-ops.
  if (transactions->Start()) m_Layer = transactions->Layer();
}

void TransactionScope::Commit(bool requireSync) {
  if (!IsOpen()) return;
  const auto transactions = TransactionManager::Instance();
  transactions->BreakTo(m_Layer);
  transactions->Commit(requireSync);
  m_Layer = 0;
}

void TransactionScope::Break() {
  if (!IsOpen()) return;
  // For layer 2 this is BreakTo(1), which takes this layer and any deeper one. The member is
  // already 0 by then, so the destructor's Break finds the scope closed.
  TransactionManager::Instance()->BreakTo(std::exchange(m_Layer, 0) - 1);
}

}  // namespace orvanta

// The ways to a run, and the way of its result back to the caller.
#include <pthread.h>

#include "base/text/text.h"
#include "orvanta/thread/thread_manager.h"
#include "tarnwick/runtime/auto_flush.h"
#include "tarnwick/runtime/flow_run.h"
#include "tarnwick/runtime/server_entry.h"
#include "tarnwick/runtime/success_actions.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace tarnwick {
namespace {

constexpr ProfilerTag kDoTag = "TarnwickManager.Do";

// Before the thread manager exists (early in start-up) there is no worker: what would be posted to it, or to the main
// thread, runs at once on the calling thread.

void DoOnWorker(Ptr<RefCounted> owner, std::function<void()> task, ProfilerTag tag) {
  if (const Ptr<ThreadManager> threads = ThreadManager::Instance()) return threads->Do(owner, std::move(task), tag);
  task();
}

/// `complete` gets the task's result on the main thread. Without a worker, a task that throws is logged and completes
/// with false.
void DoOnWorker(Ptr<RefCounted> owner, std::function<bool()> task, std::function<void(bool)> complete,
                ProfilerTag tag) {
  if (const Ptr<ThreadManager> threads = ThreadManager::Instance()) {
    return threads->Do(owner, std::move(task), std::move(complete), tag);
  }
  bool result = false;
  Guarded([&] { result = task(); });
  complete(result);
}

void DoOnMainThread(Ptr<RefCounted> owner, std::function<void()> action, ProfilerTag tag) {
  if (const Ptr<ThreadManager> threads = ThreadManager::Instance()) {
    return threads->DoInMainThread(owner, std::move(action), tag);
  }
  action();
}

/// In a layer of its own that the server need not hear of.
void DoInOwnLayer(Ptr<RefCounted> owner, std::function<void()> change, ProfilerTag tag) {
  const auto inLayer = [change = std::move(change)] {
    TransactionScope transaction;
    change();
    transaction.Commit(/*requireSync=*/false);
  };
  DoOnWorker(owner, inLayer, tag);
}

/// Whether the caller must be on the worker, and is not.
bool OffTheWorker() {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  return threads && !threads->IsWorkerThread();
}

bool MayRequest(Tid flowTid, bool ignoreClientCheck = false) {
  const RowPtr<EntityFlowTable> flow = EntityFlowTable::Get(flowTid);
  if (flow && (flow->allowClientExecute || ignoreClientCheck)) return true;
  Log::Error(flow ? "功能流程[{0}]不允许客户端执行！" : "功能流程[{0}]不存在！", flowTid);
  return false;
}

bool AllRunOnServer(const std::vector<FlowRequest>& flows) {
  return GetExternalAction<IRequester>() && std::ranges::all_of(flows, &RunsOnServer, &FlowRequest::flowTid);
}

TarnwickManager::ResultCallback OnMainThread(TarnwickManager::ResultCallback callback) {
  return [callback](bool state) { DoOnMainThread(nullptr, [=] { callback(state); }, kDoTag); };
}

/// The server's run leaves no success actions here, so those of the check run stand in for them.
TarnwickManager::ResultCallback WithSuccessActions(TarnwickManager::ResultCallback callback,
                                                   std::vector<Action> foreseen) {
  return [callback, foreseen = std::move(foreseen)](bool state) {
    if (state) SuccessActions::Post(foreseen);
    callback(state);
  };
}

std::string NameOfThisThread() {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

}  // namespace

void TarnwickManager::Do(Uid entityUid, Tid flowTid, FlowCallback callback, RequestParams param, bool showError) {
  const ResultCallback report = [=](bool state) { callback(entityUid, flowTid, state); };
  if (!m_Initialized || !MayRequest(flowTid)) return OnMainThread(report)(false);

  const auto run = [=, this, request = FlowRequest{entityUid, flowTid, std::move(param)}]() mutable {
    return DoInternal(std::move(request), {.showError = showError}, OnMainThread(report));
  };
  const auto complete = [=](bool succeeded) {
    if (!succeeded || !RunsOnServer(flowTid)) report(succeeded);
  };
  DoOnWorker(this, run, complete, kDoTag);
}

void TarnwickManager::DoBatch(std::vector<FlowRequest> flows, ResultCallback callback, bool showError) {
  const bool onServer = AllRunOnServer(flows);
  const auto shared = std::make_shared<std::vector<FlowRequest>>(std::move(flows));
  if (!onServer) {
    return DoOnWorker(
        this, [=, this] { return DoAllHere(*shared, showError); }, [=](bool succeeded) { callback(succeeded); },
        kDoTag);
  }
  const auto foreseen = std::make_shared<std::vector<Action>>();
  const auto complete = [=, this](bool passed) {
    if (!passed) return callback(false);
    DoServer(std::move(*shared), WithSuccessActions(callback, std::move(*foreseen)), showError);
  };
  DoOnWorker(this, [=, this] { return CheckAll(*shared, showError, *foreseen); }, complete, kDoTag);
}

bool TarnwickManager::DoAllHere(const std::vector<FlowRequest>& flows, bool showError) {
  TransactionScope transaction;
  for (const FlowRequest& flow : flows) {
    if (!m_Initialized || !MayRequest(flow.flowTid)) return false;
    if (!DoInternal(flow, {.showError = showError, .here = true})) return false;
  }
  transaction.Commit(/*requireSync=*/true);
  return true;
}

bool TarnwickManager::CheckAll(const std::vector<FlowRequest>& flows, bool showError, std::vector<Action>& foreseen) {
  const TransactionScope transaction;
  for (const FlowRequest& flow : flows) {
    if (!DoClient(flow.entityUid, flow.flowTid, flow.param, showError)) return false;
  }
  foreseen = m_SuccessActions->TakeLayer();
  return true;
}

void TarnwickManager::DoServer(std::vector<FlowRequest> flows, ResultCallback callback, bool showError,
                               bool allowPartialFailure) {
  const ResultCallback report = OnMainThread(callback);
  const auto onReply = [report](const TarnwickRequestBackMessage& reply) { report(reply.state); };
  if (AllRunOnServer(flows) && Send(flows, showError, allowPartialFailure, onReply)) return;
  report(false);
  if (!IsOutermost()) return;
  for (const FlowRequest& flow : flows) DoCallback(flow.entityUid, flow.flowTid, false);
}

bool TarnwickManager::DoNow(Uid entityUid, Tid flowTid, RequestParams param, DoOptions options) {
  if (!m_Initialized || !MayRequest(flowTid, options.ignoreClientCheck)) return false;
  if (OffTheWorker()) {
    Log::Error("当前执行功能流程[{0}]所在线程[{1}]不是业务线程！", flowTid, NameOfThisThread());
    return false;
  }
  const auto run = [&] {
    return DoInternal({entityUid, flowTid, std::move(param)}, {.showError = options.showError, .check = options.check});
  };
  if (ThreadManager::Instance()) return run();
  bool done = false;
  return Guarded([&] { done = run(); }) && done;
}

bool TarnwickManager::DoClient(Uid entityUid, Tid flowTid, RequestParams param, bool showError) {
  if (OffTheWorker()) {
    Log::Error("仅客户端执行只允许在业务线程中调用！[{0}]", flowTid);
    return false;
  }
  if (!m_Initialized) {
    Log::Error("Tarnwick管理器数据未初始化完成！[{0}]", flowTid);
    return false;
  }
  bool done = false;
  return Guarded([&] {
           done =
               MayRequest(flowTid) && DoInCheckState({entityUid, flowTid, std::move(param)}, {.showError = showError});
         }) &&
         done;
}

bool TarnwickManager::DoInternal(FlowRequest request, const RunOptions& options, ResultCallback onReply) {
  std::vector<Action> foreseen;
  if (!DoInCheckState(request, {.showError = options.showError, .check = true, .foreseen = &foreseen})) return false;
  return options.check || DoLocal(std::move(request), options, WithSuccessActions(onReply, std::move(foreseen)));
}

std::optional<Uid> TarnwickManager::DoInCheckState(FlowRequest request, const RunOptions& options) {
  // A unit may make a request of its own, which must leave the check around it standing.
  const ScopeExit restore([this, before = m_CheckState.exchange(true)] { m_CheckState = before; });
  return DoLocal(std::move(request), options);
}

std::optional<Uid> TarnwickManager::DoLocal(FlowRequest request, const RunOptions& options, ResultCallback onReply) {
  const Uid uid = request.entityUid;
  const Tid flowTid = request.flowTid;
  std::optional<Uid> result;
  if (!m_CheckState && !options.here && RunsOnServer(flowTid) && (uid == 0 || GetEntity(uid))) {
    const auto forward = [=](const TarnwickRequestBackMessage& reply) { onReply(reply.state); };
    if (Send({std::move(request)}, options.showError, /*allowPartialFailure=*/false, forward, /*single=*/true)) {
      return uid;
    }
  } else {
    result = FlowRun(*this, std::move(request), options).Execute();
  }
  if (IsOutermost()) DoCallback(uid, flowTid, result.has_value());
  return result;
}

bool TarnwickManager::Send(std::vector<FlowRequest> flows, bool showError, bool allowPartialFailure,
                           IRequester::ReplyCallback onReply, bool single) {
  std::vector<std::pair<Uid, Tid>> sent;
  for (const FlowRequest& flow : flows) sent.emplace_back(flow.entityUid, flow.flowTid);

  const auto apply = [=, this](const TarnwickRequestBackMessage& reply) {
    // A reply about another entity than the one asked for is applied, but its flow is not watched.
    bool watch = reply.state;
    if (single && reply.state && (reply.entityUid.empty() || reply.entityUid.front() != sent.front().first)) {
      Log::Error("对象{0}[{2}]在执行流程{1}的网络请求时出现异常！", sent.front().first, sent.front().second,
                 Join(reply.entityUid, ", "));
      watch = false;
    }
    Guarded([&] { ApplyMessage(reply, /*isReply=*/true); });
    if (watch) {
      for (const auto& [uid, flowTid] : sent) WatchIfAutoFlush(uid, flowTid);
    }
    Guarded([&] { onReply(reply); });
    for (const auto& [uid, flowTid] : sent) DoCallback(uid, flowTid, reply.state);
  };
  const IRequester::ReplyCallback post(this, [=, this](const TarnwickRequestBackMessage& reply) {
    DoAtNextChance(this, [=] { apply(reply); }, "TarnwickManager.DoLocal");
  });
  return Guarded([&] {
    GetExternalAction<IRequester>()->Request(flows, post, /*quite=*/!showError, {this, &Self::OnDynamicChanged},
                                             allowPartialFailure);
  });
}

bool TarnwickManager::IsOutermost() const { return !m_CheckState && TransactionManager::Instance()->Layer() == 0; }

void TarnwickManager::DoCallback(Uid entityUid, Tid flowTid, bool state) {
  if (DoEvent.Empty()) return;
  DoOnMainThread(this, [=, this] { DoEvent.Raise(entityUid, flowTid, state); }, "TarnwickManager.DoCallback");
}

void TarnwickManager::AddToAutoFlush(Uid entityUid, Tid flowTid) {
  DoInOwnLayer(this, [=, this] { m_AutoFlush->Add(entityUid, flowTid); }, "TarnwickManager.AddToAutoFlushInternal");
}

void TarnwickManager::RemoveFromAutoFlush(Uid entityUid, Tid flowTid) {
  DoInOwnLayer(this, [=, this] { m_AutoFlush->Remove(entityUid, flowTid); }, "TarnwickManager.RemoveFromAutoFlush");
}

}  // namespace tarnwick

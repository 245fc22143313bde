#pragma once

#include "engine/frame/routine.h"
#include "orvanta/base/singleton.h"
#include "orvanta/transaction/transaction_manager.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/requester.h"

namespace tarnwick {

class AutoFlush;
class ComputeUnit;
class EntityIndex;
class SuccessActions;
struct RunOptions;

/// Owns every logic entity and the global dynamic properties, and runs flows on them. See docs/logic/logic.md.
/// Any thread may read the data; only the worker changes it. Hosts are reached with GetExternalAction.
class TarnwickManager : public SingletonOf<TarnwickManager>, public ITransaction, public Singleton::ILateUpdate {
  REFLECTED(TarnwickManager);

 public:
  /// (entity uid, flow tid, success)
  using FlowCallback = Callback<void(Uid, Tid, bool)>;
  using ResultCallback = Callback<void(bool)>;
  /// (entity, flow tid, its record). On the worker, inside the run's transaction.
  using FlowRunningHook = Callback<void(Ptr<Entity>, Tid, Ptr<FlowRunning>)>;

  struct DoOptions {
    /// Tell the player why it failed.
    bool showError = false;
    /// Run it even if the client may not start it.
    bool ignoreClientCheck = false;
    /// Only find out whether it would succeed.
    bool check = false;
  };

  /// Once, before the singletons are created.
  static void InitializeOnLoad();
  /// What the binding layer does at InitializeOnLoad and at each LateUpdate. It gives them when its library is
  /// loaded; a program without a screen has none.
  static void SetBinding(void (*initializeOnLoad)(), void (*lateUpdate)());

  TarnwickManager();
  ~TarnwickManager() override;

  int32_t Priority() const override;
  /// Whether it takes requests.
  bool Initialized() const { return m_Initialized; }
  /// True during a check run and a client-only run, when nothing may be sent to the server.
  bool CheckState() const { return m_CheckState; }

  // The data.

  /// None for an unknown uid.
  Ref<Entity> GetEntity(Uid entityUid) const { return m_EntityMap->GetItem(entityUid); }
  const Ref<EntityMap>& GetEntities() const { return m_EntityMap; }
  const Ref<PropertyMap>& GetDynamicProperties() const { return m_DynamicPropertyMap; }
  /// A global property, or none; one of another class is a CastError.
  template <class T = Object>
  Ref<T> GetDynamicProperty(Tid propertyTid) const {
    return Cast<T>(m_DynamicPropertyMap->GetItem(propertyTid));
  }

  // For the worker. None of these looks at entities that it does not concern.

  /// In the map's order.
  std::vector<Ref<Entity>> EntitiesOfKind(Tid entityTid) const;
  int64_t CountOfKind(Tid entityTid) const;
  int64_t CountChildrenOfKind(Uid parentUid, Tid entityTid) const;
  /// 0 when there is no entity.
  Uid LargestUid() const;
  /// Unless its uid is taken.
  void AddEntity(Ptr<Entity> entity);
  void RemoveEntity(Uid entityUid);

  // Requests from any thread. The callback may be empty; otherwise it is called exactly once, on the main thread.

  /// Checks the flow, then runs it: here, or on the server if it is the server's.
  void Do(Uid entityUid, Tid flowTid, FlowCallback callback = {}, RequestParams param = {}, bool showError = true);
  /// All of the flows or none, each seeing the effects of those before it. They go to the server as one request, unless
  /// one of them is `clientExecute`.
  void DoBatch(std::vector<FlowRequest> flows, ResultCallback callback = {}, bool showError = true);
  /// Sends the flows without checking them. Fails without a requester, or if one of them is `clientExecute`.
  void DoServer(std::vector<FlowRequest> flows, ResultCallback callback = {}, bool showError = true,
                bool allowPartialFailure = false);

  // Requests from the worker, answered at once.

  /// As Do. For a flow that is the server's, true means that it has been sent.
  bool DoNow(Uid entityUid, Tid flowTid, RequestParams param, DoOptions options);
  /// Runs it here whoever it belongs to, with no check run, in CheckState.
  bool DoClient(Uid entityUid, Tid flowTid, RequestParams param = {}, bool showError = false);

  /// For a step: runs the action once, on the main thread, if the request that the step serves succeeds. That is at the
  /// commit, or for a flow of the server's when its reply says so.
  void WhenRequestSucceeds(Action action);

  /// Has the flow run again by itself whenever its wait on that entity is over, as an `autoFlush` one does. Any thread.
  void AddToAutoFlush(Uid entityUid, Tid flowTid);
  void RemoveFromAutoFlush(Uid entityUid, Tid flowTid);

  /// Applies changes that the server has pushed, later and on the worker. Any thread.
  void OnReceiveMessage(const TarnwickReceiveMessage& message);
  /// Hands the data to the persistence host, unless the transaction is a nested one.
  void HandleDataPersistent();

  // Compute units.

  /// None for an unknown tid.
  Ptr<ComputeUnit> GetComputeUnit(Tid computeUnitTid) const;
  /// -1 for a class that is not declared, and while no unit is made: before Initialize and after Shutdown.
  template <class T>
  Tid GetComputeUnitTid() const {
    return GetComputeUnitTid(typeid(T));
  }
  Tid GetComputeUnitTid(const std::type_info& unitClass) const;

  /// A run whose loops go round more often than this is taken to be endless, and fails.
  int64_t MaxLoopPasses() const { return m_MaxLoopPasses; }
  void SetMaxLoopPasses(int64_t passes) { m_MaxLoopPasses = passes; }

  /// A flow has been suspended that was not before.
  void SetOnFlowRunningSuspend(FlowRunningHook hook) { m_OnFlowRunningSuspend = std::move(hook); }
  /// A flow that was suspended has finished.
  void SetOnFlowRunningExitForSuspended(FlowRunningHook hook) { m_OnFlowRunningExitForSuspended = std::move(hook); }

  /// (entity, property tid, plain value or nothing, fromServer): a run has written a property back, changed or not, or
  /// the server has set it. On the worker.
  Event<Ptr<Entity>, Tid, const Any&, bool> DynamicPropertyChangeEvent;
  /// (entity uid, flow tid, success): a real run or a server request has ended. On the main thread.
  Event<Uid, Tid, bool> DoEvent;

  void Commit() override;
  void Rollback() override;
  void LateUpdate(float elapseSeconds, float realElapseSeconds) override;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  friend class AutoFlush;
  friend class ComputeUnit;
  friend class FlowRun;

  // `onReply` is called on the worker, once the reply has been applied; so only if the flow is sent.

  /// The check run, and then the real one.
  bool DoInternal(FlowRequest request, const RunOptions& options, ResultCallback onReply = {});
  std::optional<Uid> DoInCheckState(FlowRequest request, const RunOptions& options);
  /// One run, or its hand-off to the server. Gives the uid of the entity that it ran on, or nothing if it failed.
  std::optional<Uid> DoLocal(FlowRequest request, const RunOptions& options, ResultCallback onReply = {});
  /// In one transaction.
  bool DoAllHere(const std::vector<FlowRequest>& flows, bool showError);
  /// In one transaction, which is rolled back. `foreseen` receives what is to be done if the server agrees.
  bool CheckAll(const std::vector<FlowRequest>& flows, bool showError, std::vector<Action>& foreseen);
  /// False if the requester threw. A `single` request expects its reply to be about the entity it was asked for.
  bool Send(std::vector<FlowRequest> flows, bool showError, bool allowPartialFailure, IRequester::ReplyCallback onReply,
            bool single = false);
  /// Whether the caller is inside no check and no transaction, so that its result is final.
  bool IsOutermost() const;
  void DoCallback(Uid entityUid, Tid flowTid, bool state);

  void OnLogin(Ref<EntityMap> entities, Ref<PropertyMap> properties);
  void RunStartupFlows();
  void OnDynamicChanged(Ptr<Entity> entity, Tid propertyTid, const Any& value);
  void ApplyMessage(const TarnwickReceiveMessage& message, bool isReply);
  void HandleEntityAddOrModify(Uid uid, Ptr<Entity> entity);
  void HandleDynamicAddOrModify(Tid propertyTid, Ptr<Object> value);
  void WatchIfAutoFlush(Uid entityUid, Tid flowTid);

  const Ref<EntityMap> m_EntityMap;
  const Ref<PropertyMap> m_DynamicPropertyMap;
  const Ref<EntityIndex> m_EntityIndex;
  const Ref<AutoFlush> m_AutoFlush;
  const Ref<SuccessActions> m_SuccessActions;
  RoutineHandle m_RunningFlowFlushRoutine;

  std::unordered_map<Tid, Ref<ComputeUnit>> m_ComputeUnitMap;
  std::atomic<bool> m_Initialized = false;
  std::atomic<bool> m_CheckState = false;
  int64_t m_MaxLoopPasses = 1'000'000;
  FlowRunningHook m_OnFlowRunningSuspend;
  FlowRunningHook m_OnFlowRunningExitForSuspended;
};

}  // namespace tarnwick

/*
 * Runs the life of the consumers. The first frame or a later enabling requests initialisation, at
 * once or through a deferred turn, and DoInitialize registers with the providers and finishes only
 * when all of them have values. ReInitialize undoes the result but keeps the registration; Release
 * gives up both. DataRenderer adds execution on top: by Do, or by itself while m_EventState is
 * set.
 */
#include "binding/base/data_consumer.h"

#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace binding {

DESCRIBE(DataConsumer, "Package.Tarnwick");
DESCRIBE(DataRenderer, "Tarnwick.DataRenderer");
DESCRIBE(ValueRenderer, "Tarnwick.DataRenderer").With(OpenEventListenAttribute{});
DESCRIBE(RendererTrigger, "Tarnwick.RendererTrigger");
DESCRIBE(DataControl, "Tarnwick.DataControl");

void DataConsumer::OnFirstFrame() {
  m_IsStart = true;
  RequestInitialize();
}

void DataConsumer::OnEnabled() {
  // Before the first frame this does nothing, so the first request comes from OnFirstFrame alone.
  if (m_IsStart) RequestInitialize();
}

void DataConsumer::OnDisabled() { Release(); }

// A renderer can be told to Do while its object is inactive, and is then never disabled.
void DataConsumer::OnDestroyed() { Release(); }

void DataConsumer::SetForbidAsyncInitialize(bool forbid) {
  auto& members = GetFamily().ForbidAsyncInitializeMap;
  forbid ? void(members.insert(this)) : void(members.erase(this));
}

void DataConsumer::RequestInitialize() {
  BindingFamily& family = GetFamily();
  const Action initialize(this, [this] {
    // Asked when the turn comes, as the consumer may have been disabled since the request.
    if (IsRunning() && InitializesItself()) DoInitialize();
  });
  if (family.ForbidAsyncInitialize || family.ForbidAsyncInitializeMap.contains(this)) return initialize();
  // Counted until the call has run or has been dropped, as it is when the runtime ends before its turn.
  struct Waiting {
    explicit Waiting(BindingFamily& family) : family(family) { ++family.m_WaitInitialized; }
    ~Waiting() { --family.m_WaitInitialized; }
    BindingFamily& family;
  };
  // Copies of the call share one Waiting, so the consumer is counted once. It lets go before
  // initialising, so that this consumer no longer counts itself as waiting.
  Defer([waiting = std::make_shared<Waiting>(family), initialize]() mutable {
    waiting.reset();
    initialize();
  });
}

int32_t DataConsumer::SceneHandle() const { return GetScene() ? GetScene()->Handle() : 0; }

void DataConsumer::Defer(Action completion) {
  ThreadManager::Instance()->Do(nullptr, [] {}, SceneHandle(), std::move(completion), "DataConsumer.AsyncInitialize");
}

void DataConsumer::DoInitialize() {
  if (m_Initialized) return;
  const ProviderList providers = GetDataProviders();
  {
    // Providers that initialise on the way notify this component, which must not start a second attempt.
    ScopedValue busy(m_Initialized, true);
    if (!std::exchange(m_RegisterInitialize, true)) InternalInitialize(providers);
    // `busy` sets m_Initialized back to false here, but the registration stays, so a provider that
    // gets its value later can start another attempt through ReDoInitializeFrom.
    if (!AllHaveValues(providers)) return;
  }
  if (!m_RegisterInitialize) return;  // one of them got it disabled
  m_Initialized = true;
  Initialize();
}

void DataConsumer::ReInitialize() {
  UnRegisterEvent();
  EndLifetime();
  // Cleared before Dispose runs, so a nested call cannot dispose twice.
  if (std::exchange(m_Initialized, false)) Dispose();
}

void DataConsumer::Release() {
  // Guarded, so that a Dispose that throws does not keep the consumer registered.
  Guarded([this] { ReInitialize(); });
  if (std::exchange(m_RegisterInitialize, false)) InternalDispose();
}

void DataConsumer::ReInitializing(Ptr<DataProvider> sourceProvider) {
  if (!Follows(sourceProvider) && !ReliesOn(sourceProvider)) return;
  ReInitialize();
  DoInitialize();
}

void DataConsumer::ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) {
  // Qualified, so an override of ReInitializing in a derived class is not run from here.
  if (Follows(sourceProvider)) return DataConsumer::ReInitializing(sourceProvider);
  // Nothing is torn down for a provider that is only relied on; if the consumer has initialised
  // already, this does nothing.
  if (ReliesOn(sourceProvider)) DoInitialize();
}

void DataRenderer::Do() {
  if (IsDestroyed() || !Enabled()) return;
  DoInitialize();
  // A listening renderer has executed within DoInitialize or keeps itself up to date, so only one
  // that does not listen executes here.
  if (!Initialized() || m_EventState) return;
  Execute();
  IgnoreEvent();
}

void DataRenderer::DoInitialize() {
  // Without this, a listening renderer would execute again on every call, since the test below
  // cannot tell a fresh initialisation from an old one.
  if (Initialized()) return;
  DataConsumer::DoInitialize();
  if (!Initialized() || !m_EventState) return;
  Execute();
  IgnoreEvent();  // it has just shown the present state
}

void DataRenderer::OpenEventListen() {
  if (m_EventState) return;
  // It initialised while AcceptsSubscriptions was false, so it has to start over to get its
  // subscriptions.
  if (Initialized()) ReInitialize();
  m_EventState = true;
}

void DataRenderer::CloseEventListen() {
  if (!m_EventState) return;
  // It stays initialised, so the next Do just executes.
  UnRegisterEvent();
  m_EventState = false;
}

BindingFamily& DataRenderer::Family() {
  // Never deleted, so components destroyed while the program exits still find their family. The
  // other two families do the same.
  static BindingFamily& family = *new BindingFamily;
  return family;
}

BindingFamily& RendererTrigger::Family() {
  static BindingFamily& family = *new BindingFamily;
  return family;
}

BindingFamily& DataControl::Family() {
  static BindingFamily& family = *new BindingFamily;
  return family;
}

void DataConsumer::ApplyOnceNoneWaits(std::function<void()> apply, ProfilerTag tag) {
  RoutineUtility::DelayOneFrame(
      this,
      [this, apply = std::move(apply), tag]() mutable {
        // Tries again a frame later, for as long as anything waits.
        if (AnyWaitsToInitialize()) return ApplyOnceNoneWaits(std::move(apply), tag);
        apply();
      },
      tag);
}

bool DataConsumer::AnyWaitsToInitialize() {
  return DataRenderer::Family().WaitInitialized() != 0 || RendererTrigger::Family().WaitInitialized() != 0 ||
         DataControl::Family().WaitInitialized() != 0;
}

}  // namespace binding

// The components that use providers' values: renderers, triggers and controls.
#pragma once

#include "binding/base/data_provider.h"
#include "binding/common.h"

namespace binding {

/// The life that they share. A consumer initialises when it starts or is enabled again, as soon as every relied
/// provider has a value; starts afresh when one of those rebuilds; and lets go of them when it is disabled. Unless its
/// family forbids it, initialising is put off to the main thread's budget, so that a large screen spreads it over
/// frames.
///
/// A further family derives from this class and gives GetFamily its own BindingFamily. An override of a component hook
/// calls its base.
class DataConsumer : public DataRendering {
  REFLECTED(DataConsumer);

 public:
  /// Whether a renderer, trigger or control still waits for its turn to initialise.
  static bool AnyWaitsToInitialize();

  bool Initialized() const { return m_Initialized; }
  /// Whether it has had its first frame.
  bool IsStart() const { return m_IsStart; }
  void SetForbidAsyncInitialize(bool forbid);

  void ReInitializing(Ptr<DataProvider> sourceProvider) override;
  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override;

 protected:
  /// Every relied provider has a value.
  virtual void Initialize() {}
  /// Undoes whatever Initialize did besides subscribing.
  virtual void Dispose() {}

  virtual void DoInitialize();
  /// The teardown.
  void ReInitialize();

  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

  /// The tag that routes its worker items with the rest of its scene's; 0 while it is in none.
  int32_t SceneHandle() const;

  // For the bases of families.
  virtual bool InitializesItself() const { return true; }
  /// Has `completion` run on the main thread, behind the worker's present work for this scene.
  virtual void Defer(Action completion);

  /// Runs `apply` after this frame's updates, or later, once no binding waits for its turn to initialise: what those
  /// bind (a trigger on a child, say) exists only then, and a slow frame puts some of them off. Dropped if this goes.
  void ApplyOnceNoneWaits(std::function<void()> apply, ProfilerTag tag);

 private:
  void RequestInitialize();
  void Release();

  bool m_IsStart = false;
  bool m_Initialized = false;
  bool m_RegisterInitialize = false;
};

/// Writes values into the scene, or performs an action, each time it is told to Do. While it is listening, which an
/// event-listener trigger switches on, its subscriptions take effect and it executes by itself.
class DataRenderer : public DataConsumer {
  REFLECTED(DataRenderer);

 public:
  static BindingFamily& Family();

  void Do();
  bool EventState() const { return m_EventState; }
  /// It initialises again, now with its subscriptions, at the next Do.
  void OpenEventListen();
  void CloseEventListen();

 protected:
  virtual void Execute() = 0;

  void DoInitialize() final;
  BindingFamily& GetFamily() const final { return Family(); }
  bool AcceptsSubscriptions() const final { return m_EventState; }
  bool InitializesItself() const final { return !GetTypeInfo().Annotation<OpenEventListenAttribute>(); }

 private:
  bool m_EventState = false;
};

/// The usual renderer: it shows its relied inputs, and executes whenever one of them changes.
class ValueRenderer : public DataRenderer {
  REFLECTED(ValueRenderer);

 protected:
  void Initialize() override { WatchInputs(); }
  void OnValueChange() override { Execute(); }
};

/// Tells renderers to Do when something happens.
class RendererTrigger : public DataConsumer {
  REFLECTED(RendererTrigger);

 public:
  static BindingFamily& Family();

 protected:
  BindingFamily& GetFamily() const final { return Family(); }
};

/// Writes input and values back into storage providers.
class DataControl : public DataConsumer {
  REFLECTED(DataControl);

 public:
  static BindingFamily& Family();

 protected:
  BindingFamily& GetFamily() const final { return Family(); }
};

}  // namespace binding

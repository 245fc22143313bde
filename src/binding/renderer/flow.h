#pragma once

#include "binding/base/data_consumer.h"
#include "binding/common.h"
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/execute.h"

namespace binding {

/// Runs a flow each time it is fired. Runs never overlap: a request that comes during one waits its turn, and takes its
/// parameters when that comes.
class DRTarnwickDo : public DataRenderer, public IExecute {
  REFLECTED(DRTarnwickDo);

 public:
  /// While it has no value, the flow is one that creates its entity.
  EntityInput dataProvider;
  /// Optional: true for a moment when a run ends.
  Weak<DPStorageForBool> startDataProvider;
  /// Optional: changes to the result of each run, even if it is the same as the last.
  Weak<DPStorageForBool> statusDataProvider;
  bool useTemplate = false;
  Tid flowTid = 0;
  bool showError = true;
  std::vector<RequestParam> requestParams;

  using DataRenderer::Do;
  /// With `lockState`, a new request; without, the turn of one that has been waiting.
  void Do(bool lockState);

  bool UseTemplate() const override { return useTemplate; }
  Tid FlowTid() const override { return flowTid; }
  std::span<const RequestParam> RequestParams() const override { return requestParams; }

 protected:
  using Completion = Callback<void(bool success)>;

  // A variant that counts its requests in another way overrides Execute, and calls these two.
  bool CanRun() const;
  /// Starts a run, after which the storages are written and then `done` is called. False if it could not be started.
  bool StartRun(Completion done);
  /// Carries the request out. `done` is for the main thread.
  virtual void Run(FlowRequest request, Completion done);

  void Execute() override { Do(true); }
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void FinishRequest();

  /// Requests that are running or waiting.
  int32_t m_Lock = 0;
};

}  // namespace binding

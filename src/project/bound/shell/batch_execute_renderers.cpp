// Renderers through which a screen lines up flow runs and sends them to the server as one batch.
#include "binding/base/data_consumer.h"
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/general/request_param.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/execute.h"
#include "binding/renderer/renderer.h"
#include "project/common.h"
#include "rules/logic/batch_execute_manager.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

/// Writes the opposite first, so that listeners see a change.
void ChangeTo(const Ptr<DPStorageForBool>& flag, bool value) {
  if (!flag) return;
  flag->SetValue(!value);
  flag->SetValue(value);
}

}  // namespace

/// Puts its flow into the batch, or replaces the entry that its storage names; the storage then holds the entry's uid.
class DRBatchExecuteAddFlow : public DataRenderer, public IExecute {
  REFLECTED(DRBatchExecuteAddFlow);

 public:
  /// While it has no value, the flow is one that creates its entity.
  EntityInput entityDataProvider;
  /// The uid of this component's entry.
  Weak<DPStorageForInt64> flowDataProvider;
  bool useTemplate = false;
  Tid flowTid = 0;
  uint8_t sorting = 0;
  std::vector<RequestParam> requestParams;

  bool UseTemplate() const override { return useTemplate; }
  Tid FlowTid() const override { return flowTid; }
  std::span<const RequestParam> RequestParams() const override { return requestParams; }

 protected:
  void GetDataProviderRelied(ProviderList& list) override {
    DataRenderer::GetDataProviderRelied(list);
    if (const Ptr<DPRequestParam> source = FindComponent<DPRequestParam>(); source && !requestParams.empty())
      list.push_back(source);
  }
  void Initialize() override {
    if (const Ptr<DPRequestParam> source = FindComponent<DPRequestParam>())
      for (const DPRequestParam::RequestParam& each : source->requestParams)
        if (each.dataProvider) Watch(each.dataProvider.Provider());
  }
  void OnValueChange() override { Execute(); }
  void Execute() override { DoBatchExecute(); }

  virtual void DoBatchExecute() {
    if (CanQueue()) Queue(sorting);
  }

  bool CanQueue() const {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    return manager && manager->Initialized() && entityDataProvider && TarnwickBatchExecuteManager::Instance();
  }
  int64_t StoredUid() const {
    const Ptr<Int64> uid = flowDataProvider ? As<Int64>(flowDataProvider->Value()) : nullptr;
    return uid ? uid->Value() : 0;
  }
  void Queue(int32_t order) {
    // An entry goes into the batch with what it has: a parameter without a value keeps its last bytes.
    RefreshRequestParams(*this, requestParams, binding::MissingParam::KeepBytes);
    std::optional<FlowRequest> request = MakeRequest(entityDataProvider.Value() ? entityDataProvider->Uid() : 0);
    if (!request) return;
    const int64_t stored = StoredUid();
    const int64_t uid = TarnwickBatchExecuteManager::Instance()->ReplaceFlow(
        stored, request->entityUid, request->flowTid, order, std::move(request->param));
    if (flowDataProvider) flowDataProvider->SetValue(uid);
  }
};
DESCRIBE(DRBatchExecuteAddFlow, "Project.Tarnwick.DataRenderer")
    .Implements<IExecute>()
    .Field(FIELD(entityDataProvider))
    .Field(FIELD(flowDataProvider))
    .Field(FIELD(useTemplate))
    .Field(FIELD(flowTid), ComputeUnitFlowInEntityAttribute{"entityDataProvider", "useTemplate"})
    .Field(FIELD(sorting))
    .Field(FIELD(requestParams));

/// Each entry added later sorts before those added earlier: the batch runs in the reverse order of adding.
class DRBatchExecuteAddFlowSortDescending : public DRBatchExecuteAddFlow {
  REFLECTED(DRBatchExecuteAddFlowSortDescending);

  void DoBatchExecute() override {
    if (CanQueue()) Queue(INT32_MAX - TarnwickBatchExecuteManager::Instance()->FlowCount());
  }
};
DESCRIBE(DRBatchExecuteAddFlowSortDescending, "Project.Tarnwick.DataRenderer");

class DRBatchExecuteReplaceFlow : public DRBatchExecuteAddFlow {
  REFLECTED(DRBatchExecuteReplaceFlow);
};
DESCRIBE(DRBatchExecuteReplaceFlow, "Project.Tarnwick.DataRenderer");

/// Keeps its entry while the flag is true, and takes it out while it is false.
class DRBatchExecuteReplaceOrDelFlowByStatus : public WithSourceType<DRBatchExecuteAddFlow, Boolean> {
  REFLECTED(DRBatchExecuteReplaceOrDelFlowByStatus);

  Input<Boolean> dataProvider;

  void Initialize() override {
    DRBatchExecuteAddFlow::Initialize();
    Watch(dataProvider);
  }
  void DoBatchExecute() override {
    if (!CanQueue()) return;
    if (dataProvider.Or(false)) return Queue(sorting);
    TarnwickBatchExecuteManager::Instance()->DelFlow(StoredUid());
  }
};
DESCRIBE(DRBatchExecuteReplaceOrDelFlowByStatus, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{});

/// A uid written into its storage is taken out of the batch, while it listens.
class DRBatchExecuteDelFlow : public DataRenderer {
  REFLECTED(DRBatchExecuteDelFlow);

  Weak<DPStorageForInt64> flowDataProvider;

  void Initialize() override {
    if (flowDataProvider) Watch(Ptr<DataProvider>(flowDataProvider));
  }
  void OnValueChange() override { Execute(); }
  void Execute() override {
    const Ptr<TarnwickBatchExecuteManager> batch = TarnwickBatchExecuteManager::Instance();
    const Ptr<Int64> uid = flowDataProvider ? As<Int64>(flowDataProvider->Value()) : nullptr;
    if (batch && uid) batch->DelFlow(uid->Value());
  }
};
DESCRIBE(DRBatchExecuteDelFlow, "Project.Tarnwick.DataRenderer").Field(FIELD(flowDataProvider));

class DRBatchExecuteClear : public DataRenderer {
  REFLECTED(DRBatchExecuteClear);

  void Execute() override {
    if (const Ptr<TarnwickBatchExecuteManager> batch = TarnwickBatchExecuteManager::Instance()) batch->Clear();
  }
};
DESCRIBE(DRBatchExecuteClear, "Project.Tarnwick.DataRenderer");

/// The start storage is true while a submit is under way; the status changes to the result of each, even if it is the
/// same as the last.
class DRBatchExecuteSubmit : public DataRenderer {
  REFLECTED(DRBatchExecuteSubmit);

  Weak<DPStorageForBool> startDataProvider;
  Weak<DPStorageForBool> statusDataProvider;

  void Execute() override {
    if (startDataProvider) startDataProvider->SetValue(true);
    const Ptr<TarnwickBatchExecuteManager> batch = TarnwickBatchExecuteManager::Instance();
    // A refused submit never calls back: without this the start would read true for good.
    if (!batch || batch->Submitting()) {
      if (startDataProvider) startDataProvider->SetValue(false);
      return;
    }
    // The storages hear of the result even if the renderer has gone by then.
    batch->Submit([start = startDataProvider, status = statusDataProvider](bool result) {
      try {
        ChangeTo(status.Get(), result);
        if (const Ptr<DPStorageForBool> flag = start.Get()) flag->SetValue(false);
      } catch (const std::exception& error) {
        Log::Exception(error);
      }
    });
  }
};
DESCRIBE(DRBatchExecuteSubmit, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(startDataProvider))
    .Field(FIELD(statusDataProvider));

}  // namespace project

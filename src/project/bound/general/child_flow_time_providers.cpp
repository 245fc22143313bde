// How long a flow has been running on each child of an entity, and asset names of sounds.
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/time/now_time.h"
#include "orvanta/drawer/attributes.h"
#include "project/common.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// For each child of one kind, in the parent's order, the milliseconds that the flow has run on it, without buffs;
/// 0 while it does not run. The list only grows: past the children there are, entries keep their last value.
class DPChildFlowRunningTimeForNoBuff : public DataProviderOf<List<Int64>> {
  REFLECTED(DPChildFlowRunningTimeForNoBuff);

  EntityInput entity;
  int64_t childrenEntityTid = 0;
  int64_t flowTid = 0;
  TimeType timeType = TimeType::Server;
  FlushType flushType = FlushType::None;

  Ref<Object> Initialize() override {
    Ref<List<Int64>> list = List<Int64>::New();
    FlushTime(*list);
    if (const Ptr<Entity> parent = entity.Value()) RegisterCollectionEvent(parent->Children());
    if (flushType != FlushType::None) {
      StartTimer(0, FlushInterval(flushType), 0, &Self::OnTimer, "DPChildFlowRunningTime.OnTimer");
    }
    return list;
  }
  void Dispose() override { DataProvider::RecycleElements(Result()); }

  void OnTimer() {
    if (const Ptr<List<Int64>> list = Result()) FlushTime(*list);
  }

  /// The children of the kind, in order.
  std::vector<Ref<Entity>> Children() const {
    std::vector<Ref<Entity>> children;
    const Ptr<Entity> parent = entity.Value();
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    if (!parent || !logic) return children;
    for (const Ref<Int64>& uid : parent->Children()->Value()) {
      const Ref<Entity> child = logic->GetEntity(uid->Value());
      if (child && child->Tid() == childrenEntityTid) children.push_back(child);
    }
    return children;
  }

  void FlushTime(List<Int64>& list) {
    const std::vector<Ref<Entity>> children = Children();
    for (size_t k = 0; k < children.size(); ++k) FlushChildTime(list, static_cast<int>(k), children[k]);
  }

  void FlushChildTime(List<Int64>& list, int index, Ptr<Entity> child) {
    while (list.Count() <= index) list.AddItem(Int64::New(0));
    const Ref<Int64> element = list.GetItem(index);
    if (!child) return element->SetValue(0);
    RegisterCollectionEvent(child->FlowRunningMap());
    const Ref<FlowRunning> record = child->FlowRunningMap()->GetItem(flowTid);
    if (!record) return element->SetValue(0);
    RegisterChangeEvent(record->StartTime(), Reference::New(index));
    const int64_t start = record->StartTime()->Value();
    if (start < 1) return element->SetValue(0);
    const int64_t elapsed = std::max<int64_t>(ReadClock(timeType) - start, 0);
    const int64_t skipped = elapsed + record->SkipDuration()->Value();
    element->SetValue(skipped < record->Duration()->Value() ? skipped : elapsed);
  }

  void OnEachValueChange(const ValueChange& change) override {
    const Ptr<List<Int64>> list = Result();
    if (!list || !change.param.Is<int32_t>()) return;
    const int index = change.param.Get<int32_t>();
    const std::vector<Ref<Entity>> children = Children();
    FlushChildTime(*list, index, index < static_cast<int>(children.size()) ? children[index] : nullptr);
  }
  void OnEachItemAdd(const ItemEvent& item) override { OnItem(item); }
  void OnEachItemDeleted(const ItemEvent& item) override { OnItem(item); }
  void OnItem(const ItemEvent& item) {
    const Ptr<List<Int64>> list = Result();
    if (!list) return;
    if (Is<List<Int64>>(item.obj)) {
      // A child came or went: if it is one of the kind, every entry moves.
      const Ptr<Int64> uid = As<Int64>(item.value.ObjectValue());
      const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
      const Ref<Entity> child = uid && logic ? logic->GetEntity(uid->Value()) : nullptr;
      if (child && child->Tid() == childrenEntityTid) FlushTime(*list);
    } else if (item.key.Is<int64_t>() && item.key.int64Value() == flowTid) {
      FlushTime(*list);
    }
  }
};

DESCRIBE(DPChildFlowRunningTimeForNoBuff, "Tarnwick.DataProvider")
    .Relied(FIELD(entity), "实体数据提供器")
    .Field(FIELD(childrenEntityTid), "子实体编号")
    .Field(FIELD(flowTid), "流程编号")
    .Field(FIELD(timeType), "时间类型")
    .Field(FIELD(flushType), "时间刷新方式");

/// The name of a sound asset, as text.
class DPAssetForAudioClip : public DataProviderOf<String> {
  REFLECTED(DPAssetForAudioClip);

  std::string asset;

  Ref<Object> Initialize() override { return String::New(asset); }
};

DESCRIBE(DPAssetForAudioClip, "Tarnwick.DataProvider").Field(FIELD(asset), "音频资源");

}  // namespace project

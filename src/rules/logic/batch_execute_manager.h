#pragma once

#include "orvanta/base/singleton.h"
#include "rules/common.h"
#include "tarnwick/runtime/flow_request.h"

namespace rules {

/// The flow runs that a screen lines up, to be sent together as one batch. While a batch is on its way, for at most
/// 5,000 ms by the server's clock, the queue takes no edits. Main thread.
class TarnwickBatchExecuteManager : public SingletonOf<TarnwickBatchExecuteManager> {
  REFLECTED(TarnwickBatchExecuteManager);

 public:
  static constexpr int64_t kLockMilliseconds = 5000;

  struct Flow {
    int64_t flowUid = 0;
    int64_t entityUid = 0;
    int64_t flowTid = 0;
    /// Entries run in ascending order of it; equal keys keep the order in which they took their place.
    int32_t sorting = 0;
    RequestParams parameter;
  };

  /// The new entry's uid; 0 while locked, when the caller keeps the parameters.
  int64_t AddFlow(int64_t entityUid, int64_t flowTid, int32_t sorting, RequestParams parameter);
  /// The entry's uid, or a new one when it is not queued; 0 while locked. A replacement raises no event.
  int64_t ReplaceFlow(int64_t flowUid, int64_t entityUid, int64_t flowTid, int32_t sorting, RequestParams parameter);
  bool DelFlow(int64_t flowUid);
  /// False while locked.
  bool ExistFlow(int64_t flowUid) const;
  /// Works while locked, and raises nothing.
  void Clear();
  /// Sends the queue, in order, and empties it; ignored while locked. Callers ask CanSubmit first.
  void Submit(Callback<void(bool)> callback = {});
  bool CanSubmit() const { return !Submitting() && !m_FlowsList.empty(); }
  bool Submitting() const;
  int32_t FlowCount() const { return static_cast<int32_t>(m_FlowsList.size()); }
  const std::vector<Flow>& Flows() const { return m_FlowsList; }

  Event<const Flow&> OnFlowAdd;
  Event<const Flow&> OnFlowDel;
  Event<bool> OnExecuteStateChange;

 protected:
  void Shutdown() override { m_FlowsList.clear(); }

 private:
  /// Where an entry with this key goes among the others: after the last whose key is not greater.
  size_t PlaceFor(int32_t sorting) const;
  std::vector<Flow>::iterator Find(int64_t flowUid);

  /// For the life of the process.
  static inline std::atomic<int64_t> s_FlowUid = 1;

  std::vector<Flow> m_FlowsList;
  /// When the pending batch was sent, by Time::NowMillisecond; 0 when none.
  int64_t m_ExecuteState = 0;
};

}  // namespace rules

#pragma once

#include "orvanta/thread/ring_queue.h"
#include "orvanta/transaction/transaction_manager.h"

namespace orvanta {

/// The change callbacks that wait for the main thread, in one flat queue. One posted task delivers a batch of them,
/// small enough for the frame's budget. They keep their order among themselves and among everything else that is
/// posted.
class ChangeOutbox : public RefCounted {
 public:
  using Parameter = TransactionManager::Parameter;

  /// While it is closed, whatever is posted is discarded.
  void SetOpen(bool open) { m_Open = open; }
  /// Moves the callbacks in. Not for the main thread.
  void Post(std::span<Parameter> callbacks);

 private:
  static constexpr int kBatchSize = 32;

  struct Entry {
    Parameter parameter;
    bool startsBatch = false;
  };

  bool LastBatchHasRoom() const;
  void DeliverBatch();

  std::atomic<bool> m_Open = false;
  std::mutex m_Mutex;
  RingQueue<Entry> m_Queue;
  int m_LastBatchSize = 0;
  /// The ThreadManager's count of hand-offs, as the task of the last batch left it.
  uint64_t m_LastHandOff = 0;
  /// Main thread: storage for the batch that runs.
  std::vector<Parameter> m_Delivering;
};

}  // namespace orvanta

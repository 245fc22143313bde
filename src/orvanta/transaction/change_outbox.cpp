/*
 * Carries change callbacks to the main thread in batches. Post marks the entry that begins a batch
 * and posts one DeliverBatch task for it, which later pops that entry and those up to the next
 * mark. With an empty queue and no other hand-offs, 70 callbacks become batches of 32, 32 and 6.
 */
#include "orvanta/transaction/change_outbox.h"

#include "orvanta/thread/thread_manager.h"

namespace orvanta {

void ChangeOutbox::Post(std::span<Parameter> callbacks) {
  if (!m_Open) return;
  const auto threads = ThreadManager::Instance();
  std::lock_guard lock(m_Mutex);
  for (Parameter& parameter : callbacks) {
    const bool startsBatch = !LastBatchHasRoom();
    if (startsBatch) {
      m_LastBatchSize = 0;
      // Counts the hand-off of the next line in advance; one from elsewhere makes the counts
      // differ, and the next callback starts a new batch.
      m_LastHandOff = threads->HandOffCount() + 1;
      threads->DoInMainThread(this, [this] { DeliverBatch(); }, "TransactionManager.RegisterChangeCallback");
    }
    m_Queue.Push({std::move(parameter), startsBatch});
    ++m_LastBatchSize;
  }
}

bool ChangeOutbox::LastBatchHasRoom() const {
  // Joining a batch that something else was posted after would overtake that.
  return !m_Queue.empty() && m_LastBatchSize < kBatchSize && m_LastHandOff == ThreadManager::Instance()->HandOffCount();
}

void ChangeOutbox::DeliverBatch() {
  std::vector<Parameter> batch = std::exchange(m_Delivering, {});
  {
    std::lock_guard lock(m_Mutex);
    // The first entry is taken untested, since its own mark would end the loop.
    do batch.push_back(std::move(m_Queue.Pop()->parameter));
    while (!m_Queue.empty() && !m_Queue[0].startsBatch);
  }
  for (const Parameter& parameter : batch) {
    if (parameter.life == parameter.arg0->Life()) Guarded([&] { parameter.Run(); });
  }
  batch.clear();
  m_Delivering = std::move(batch);
}

}  // namespace orvanta

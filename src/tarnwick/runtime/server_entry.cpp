/*
 * Chooses the thread and the moment at which a server's changes are applied, and gives each entry
 * a transaction layer that is committed only if its callback returns normally.
 */
#include "tarnwick/runtime/server_entry.h"

#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"

namespace tarnwick {

void DoAtNextChance(Ptr<RefCounted> owner, std::function<void()> apply, ProfilerTag tag) {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  // Before the thread manager exists there is no worker to wait for.
  if (!threads || (threads->IsWorkerThread() && TransactionManager::Instance()->Layer() == 0)) return apply();
  threads->Do(owner, std::move(apply), tag);
}

void ApplyServerEntry(std::string_view what, int64_t key, const std::function<void()>& apply) {
  TransactionScope transaction;
  try {
    apply();
  } catch (const std::exception& exception) {
    // Returning here skips Commit, so the entry's partial changes go with the layer and the caller
    // can continue with the next entry.
    return Log::Exception(Error(Format("The server's {0} [{1}] cannot be applied: {2}", what, key, exception.what())));
  }
  transaction.Commit(/*requireSync=*/false);
}

}  // namespace tarnwick

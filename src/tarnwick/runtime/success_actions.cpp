#include "tarnwick/runtime/success_actions.h"

#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"

namespace tarnwick {

void SuccessActions::Post(std::vector<Action> actions) {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  for (Action& action : actions) {
    const auto guarded = [action = std::move(action)] { Guarded([&] { action(); }); };
    // Before the thread manager exists, this thread is the only one.
    if (!threads) {
      guarded();
    } else {
      threads->DoInMainThread(nullptr, guarded, "SuccessActions.Post");
    }
  }
}

void SuccessActions::Add(Action action) {
  m_Entries.push_back({TransactionManager::Instance()->Layer(), std::move(action)});
}

std::vector<Action> SuccessActions::TakeLayer() {
  const auto first = std::ranges::lower_bound(m_Entries, TransactionManager::Instance()->Layer(), {}, &Entry::layer);
  std::vector<Action> actions;
  for (auto entry = first; entry != m_Entries.end(); ++entry) actions.push_back(std::move(entry->action));
  m_Entries.erase(first, m_Entries.end());
  return actions;
}

void SuccessActions::CommitLayer() {
  const int32_t below = TransactionManager::Instance()->Layer() - 1;
  if (below == 0) return Post(TakeLayer());
  for (auto entry = m_Entries.rbegin(); entry != m_Entries.rend() && entry->layer > below; ++entry) {
    entry->layer = below;
  }
}

}  // namespace tarnwick

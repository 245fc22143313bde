/*
 * Holds actions back until the transaction layers around them have succeeded. Add stamps each with
 * the open layer, CommitLayer passes them down layer by layer, and Post runs them once the
 * outermost one commits. TakeLayer removes the current layer's actions and returns them.
 */
#include "tarnwick/runtime/success_actions.h"

#include <unordered_map>

#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"

namespace tarnwick {
namespace {

thread_local const void* t_Stack = nullptr;
thread_local const void* t_Unit = nullptr;

}  // namespace

SuccessActions::Stacked::Stacked(const void* stack) : m_Outer(t_Stack) { t_Stack = stack; }

SuccessActions::Stacked::~Stacked() { t_Stack = m_Outer; }

SuccessActions::Running::Running(const void* unit) : m_Outer(t_Unit) { t_Unit = unit; }

SuccessActions::Running::~Running() { t_Unit = m_Outer; }

const void* SuccessActions::RunningUnit() { return t_Unit; }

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
  m_Entries.push_back({TransactionManager::Instance()->Layer(), std::move(action), t_Stack});
}

std::vector<Action> SuccessActions::TakeLayer() {
  // The binary search needs m_Entries in ascending order of layer, which CommitLayer preserves by
  // lowering only the tail.
  const auto first = std::ranges::lower_bound(m_Entries, TransactionManager::Instance()->Layer(), {}, &Entry::layer);
  std::vector<Action> actions;
  std::unordered_map<const void*, std::vector<size_t>> stacks;
  for (auto entry = first; entry != m_Entries.end(); ++entry) {
    if (entry->stack) stacks[entry->stack].push_back(actions.size());
    actions.push_back(std::move(entry->action));
  }
  m_Entries.erase(first, m_Entries.end());
  // Actions of one stack are reversed within the places they hold: A1, X, A2, A3, with the As on
  // one stack, becomes A3, X, A2, A1.
  for (const auto& [stack, places] : stacks)
    for (size_t low = 0, high = places.size(); low + 1 < high; ++low, --high)
      std::swap(actions[places[low]], actions[places[high - 1]]);
  return actions;
}

void SuccessActions::CommitLayer() {
  // The layer being committed still counts here: at layer 1 its actions are posted, at layer 3
  // they join those of layer 2.
  const int32_t below = TransactionManager::Instance()->Layer() - 1;
  if (below == 0) return Post(TakeLayer());
  for (auto entry = m_Entries.rbegin(); entry != m_Entries.rend() && entry->layer > below; ++entry) {
    entry->layer = below;
  }
}

}  // namespace tarnwick

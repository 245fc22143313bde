/*
 * Keeps each command's waiting requests in a map sorted by sequence number, so the oldest and
 * newest are read from its two ends. Add files a request, Take removes the one that a reply
 * belongs to, and TakeAll empties every table.
 */
#include "rules/network/pending_requests.h"

namespace rules {

// With 3 and 7 pending under different commands this gives 8; once 7 has been taken it gives 4.
int64_t PendingRequests::NextSeq() const {
  int64_t highest = 0;
  for (const auto& [cmd, table] : m_SendCallbackMap) {
    if (!table.empty()) highest = std::max(highest, table.rbegin()->first);
  }
  return highest + 1;
}

void PendingRequests::Add(int64_t cmd, int64_t seq, Handlers handlers) {
  // A pair of cmd and seq that is already pending keeps its first handlers, as emplace does not
  // overwrite.
  m_SendCallbackMap[cmd].emplace(seq, std::move(handlers));
}

bool PendingRequests::HasCommand(int64_t cmd) const {
  const auto* table = m_SendCallbackMap.Find(cmd);
  // Take leaves an emptied table in the map, so finding one does not yet mean that something
  // waits.
  return table && !table->empty();
}

bool PendingRequests::HasOlderThan(int64_t seq) const {
  for (const auto& [cmd, table] : m_SendCallbackMap) {
    if (!table.empty() && table.begin()->first < seq) return true;
  }
  return false;
}

std::optional<PendingRequests::Handlers> PendingRequests::Take(int64_t cmd, int64_t seq) {
  auto* table = m_SendCallbackMap.Find(cmd);
  if (!table) return std::nullopt;
  auto entry = table->extract(seq);
  if (!entry) return std::nullopt;
  return std::move(entry.mapped());
}

std::vector<PendingRequests::Handlers> PendingRequests::TakeAll() {
  std::vector<Handlers> all;
  for (auto& [cmd, table] : m_SendCallbackMap) {
    for (auto& [seq, handlers] : std::exchange(table, {})) all.push_back(std::move(handlers));
  }
  return all;
}

}  // namespace rules

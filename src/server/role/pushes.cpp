/*
 * Lets each section that has a push add its part of the commit to one CommitPushes, then appends
 * the result in a fixed order: resources, unlocks, counters, tasks.
 */
#include "server/role/pushes.h"

#include "rules/network/commands.h"
#include "server/role/sections.h"

namespace server {

void AppendPushes(const Changes& changes, RoleStore& known, std::vector<Push>& pushes) {
  CommitPushes told;
  for (const Section& section : DataSyncSections()) {
    if (section.push) section.push(changes, known, told);
  }
  const auto push = [&]<class M>(PushPort<M> port, const M& message) {
    // A message with nothing set has zero bytes, so it causes no push.
    if (message.ByteSizeLong() > 0) pushes.push_back({port.id, SerializeMessage(message)});
  };
  push(Port::ResChange, told.inventory);
  push(Port::UnlockResChange, told.unlocks);
  std::ranges::move(told.counters, std::back_inserter(pushes));
  push(Port::TaskChange, told.tasks);
}

}  // namespace server

// What the outermost commit did to the inventory, and how that is told in a message. For the three persistence calls of
// an IResourceExternalAction; at any other time there are no changes. They cost what has changed.
#pragma once

#include "orvanta/resource/resource_container.h"
#include "rules/common.h"

namespace rules {

namespace pb {
class data_sync;
}

/// One container that is new or has changed, if only in its capacity.
struct ContainerChange {
  Tid containerTid = 0;
  Ref<ResourceContainer> container;
  /// The stacks that came in or changed.
  ResourceArray written;
  /// Those whose uids the container no longer has.
  ResourceArray removed;
};

std::vector<ContainerChange> CommittedContainerChanges(const ResourceContainerMap& containers);

void WriteCommittedResources(const ResourceContainerMap& containers, pb::data_sync& sync);
void WriteCommittedCurrencies(const CurrencyContainerMap& currencies, pb::data_sync& sync);
/// The whole list, if it has changed.
void WriteCommittedUnlocks(const List<Int64>& unlocks, pb::data_sync& sync);

}  // namespace rules

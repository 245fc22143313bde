#pragma once

#include "support/orvanta/memory_resources.h"
#include "support/orvanta/transaction_fixture.h"

namespace orvanta {

/// Starts the inventory with the other singletons, which is why it is a base of its own.
struct InventorySetup {
  const std::shared_ptr<MemoryResources> catalogue = MemoryResources::Install();
  const Ptr<ResourceManager> inventory = SingletonManager::CreateModule<ResourceManager>();
};

/// An empty inventory and no worker: changes run on the test's thread.
class InventoryTest : public InventorySetup, public TransactionTest {
 protected:
  using M = MemoryResources;

  InventoryTest() { catalogue->Login(); }

  /// Puts stacks of these counts into a container as they are.
  void Stock(Tid containerTid, Tid tid, std::initializer_list<int64_t> counts) {
    for (const int64_t count : counts) {
      inventory->GetResourceContainer(containerTid)->AddResource(containerTid, Resource::New(++lastUid, tid, count));
    }
  }
  bool Give(Tid tid, int64_t count, Tid containerTid = 0) {
    return inventory->Change(containerTid, {.addList = inventory->Create(tid, count)});
  }
  bool Take(Tid tid, int64_t count, Tid containerTid = 0) {
    return inventory->Change(containerTid, {.subTidMap = {{tid, count}}});
  }
  int64_t Coins() const { return inventory->GetResourceCountByTid(M::kCoin); }

  Uid lastUid = 0;
};

}  // namespace orvanta

#pragma once

#include "support/orvanta/memory_tasks.h"
#include "support/tarnwick/logic_test.h"

namespace tarnwick {

/// LogicTest with the inventory of MemoryResources, whose tids flows may use by name (Bag, Wood, ...), and with tasks.
class InventoryTest : public LogicTest {
 protected:
  using Items = MemoryResources;

  void SetUp() override;

  /// A constant of the schemas, by its name.
  static int64_t Constant(std::string_view name);

  /// Logs in with these, in their home containers. Once for a test.
  void Own(const CountMap& holdings);
  /// The least-filled stack in the bag.
  Ref<Resource> StackOf(Tid resourceTid) const;
  /// New stacks, in no container.
  static ResourceArray Loose(Tid resourceTid, int64_t count);
  /// "101x10 102x3"
  static std::string Bag() { return StacksText(Items::kBag); }
  /// What the last RunSteps had staged at its end: "{101: 2} 102x3", for the counts and the stacks.
  std::string Staged() const;

  /// The steps fail with that error and its values ("item 101, 5"), and change neither entities nor inventory.
  void ExpectRefusal(std::string_view steps, int64_t errorId, std::string_view values = {}, const Values& params = {});

  const std::shared_ptr<MemoryResources> inventory = MemoryResources::Install();
  const std::shared_ptr<MemoryCounters> counters = MemoryCounters::Install();
  const std::shared_ptr<MemoryTasks> tasks = MemoryTasks::Install();
};

}  // namespace tarnwick

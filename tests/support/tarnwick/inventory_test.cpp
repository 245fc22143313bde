/*
 * Runs flows against an in-memory inventory and turns what they did to it into text that tests
 * compare. SetUp starts the managers, Own logs the inventory in, and the inherited RunSteps leaves
 * the record that Staged reads. ExpectRefusal compares snapshots of entities, properties and
 * inventory taken before and after a failing run.
 */
#include "support/tarnwick/inventory_test.h"

#include "base/text/text.h"
#include "tarnwick/table/code_constants.h"

namespace tarnwick {
namespace {

std::string InventoryText() {
  std::string text;
  for (const auto& [tid, container] : ResourceManager::Instance()->GetAllResourceContainers()) {
    for (const Ref<Resource>& stack : container->Resources()) {
      text +=
          Format("{0}: {1} {2}x{3} {4}\n", tid, stack->Uid(), stack->Tid(), stack->Count(), Dump(stack->ExtraMap()));
    }
  }
  for (const auto& [tid, purse] : ResourceManager::Instance()->GetAllCurrencyContainers()) {
    text += Format("{0}: {1}\n", tid, purse->Amount());
  }
  return text;
}

std::string ValuesText(const std::optional<FlowError>& error) {
  if (!error) return {};
  std::vector<std::string> holes;
  // The triple braces yield "{0}", so two parameters make the template "{0}, {1}", which
  // BuildErrorText fills in, as in "item 101, 5".
  for (size_t i = 0; i < error->params.size(); ++i) holes.push_back(Format("{{{0}}}", i));
  return TarnwickUtility::BuildErrorText(Join(holes, ", "), error->params);
}

}  // namespace

void InventoryTest::SetUp() {
  StartLogic<ResourceManager, TaskCounterManager, TaskManager>();
  OnWorker([&] { counters->Login(); });
  // Gives flows the names of the test items; the numbers are taken from Items, so the two cannot
  // drift apart.
  Install(Format("const Bag={0} Pouch={1} Chest={2} Purse={3}\n", Items::kBag, Items::kPouch, Items::kChest,
                 Items::kPurse) +
          Format("const Wood={0} Stone={1} Axe={2} Bucket={3} Water={4} Milk={5} Gift={6} Coin={7}\n", Items::kWood,
                 Items::kStone, Items::kAxe, Items::kBucket, Items::kWater, Items::kMilk, Items::kGift, Items::kCoin));
}

int64_t InventoryTest::Constant(std::string_view name) {
  const auto found = FindCodeConstants(name);
  return At(found, 0).constant->value;
}

void InventoryTest::Own(const CountMap& holdings) {
  OnWorker([&] { inventory->Login(holdings); });
}

Ref<Resource> InventoryTest::StackOf(Tid resourceTid) const {
  return ResourceManager::Instance()->GetResourceByTid(resourceTid);
}

ResourceArray InventoryTest::Loose(Tid resourceTid, int64_t count) {
  return ResourceManager::Instance()->Create(resourceTid, count);
}

std::string InventoryTest::Staged() const {
  // Throws when the last run never came to the end of its steps, as `reached` is then empty.
  const FlowRunning& record = *reached.value().record;
  return std::string(Trim(Dump(record.ResourceTidCountMap()) + " " + StacksText(record.ResourceList()->Value())));
}

void InventoryTest::ExpectRefusal(std::string_view steps, int64_t errorId, std::string_view values,
                                  const Values& params) {
  SCOPED_TRACE(steps);
  // Makes the subject before the first snapshot; otherwise its creation inside RunSteps would
  // count as a change.
  Subject();
  const auto state = [] {
    return Dump(Manager().GetEntities()) + Dump(Manager().GetDynamicProperties()) + InventoryText();
  };
  const std::string before = state();
  EXPECT_FALSE(RunSteps(steps, params));
  EXPECT_EQ(ErrorId(), errorId);
  EXPECT_EQ(ValuesText(error), values);
  EXPECT_EQ(state(), before);
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

}  // namespace tarnwick

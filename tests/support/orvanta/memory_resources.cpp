/*
 * Answers ResourceManager's questions about a made-up game from maps that a test can edit. Install
 * registers a catalogue with the manager and returns it, so that both use the same object. Queries
 * read the maps at each call, so an edit counts from the next one. Login turns the maps into
 * containers and hands them to the manager's callback.
 */
#include "support/orvanta/memory_resources.h"

namespace orvanta {

std::shared_ptr<MemoryResources> MemoryResources::Install() {
  auto catalogue = std::make_shared<MemoryResources>();
  ResourceManager::SetExternalAction(catalogue);
  return catalogue;
}

MemoryResources::MemoryResources() {
  containers[kBag] = {.capacity = 6, .children = {kPouch}};
  containers[kPouch] = {.capacity = 2};
  containers[kChest] = {.capacity = 20};
  containers[kPurse] = {.capacity = 1000, .type = ContainerType::Currency};

  // Fields left out keep Item's defaults, so wood lives in the bag and stacks to 10.
  items[kWood] = {.types = {kMaterialType}};
  items[kStone] = {.stackLimit = 5, .types = {kMaterialType}};
  items[kAxe] = {.stackLimit = 1, .extras = {{kDurability, 100}}, .maxExtras = {{kDurability, 100}}};
  items[kBucket] = {.stackLimit = 1, .types = {kContainerType}, .holds = 5};
  items[kWater] = items[kMilk] = {.stackLimit = 100, .types = {kLiquidType}};
  items[kGift] = {.types = {kBoxType}};
  items[kCoin] = {.container = kPurse, .stackLimit = std::numeric_limits<int64_t>::max()};
}

void MemoryResources::Login(const CountMap& holdings) {
  const auto stacks = ResourceContainerMap::New();
  const auto currencies = CurrencyContainerMap::New();
  // All containers are made first, because the holdings below look up their homes among them.
  for (const auto& [tid, container] : containers) {
    if (container.type == ContainerType::Currency) {
      currencies->SetItem(tid, ResourceCurrencyContainer::New(container.capacity, 0));
    } else {
      stacks->SetItem(tid, ResourceContainer::New(container.capacity));
    }
  }
  // The home decides the form: 50 coins become the purse's value, while 12 wood become stacks in
  // the bag. Each tid needs an item whose container is in `containers`.
  for (const auto& [tid, count] : holdings) {
    const Tid home = GetResourceContainer(tid);
    if (const auto currency = currencies->GetItem(home)) {
      currency->SetValue(count);
    } else {
      stacks->GetItem(home)->Resources()->AddItems(ResourceManager::Instance()->Create(tid, count));
    }
  }
  // The manager must have registered its callback through OnLogin by now.
  login(stacks, currencies, nullptr);
}

const MemoryResources::Item& MemoryResources::ItemOf(Tid tid) const {
  // An unknown tid gets container 0 and limit 0, not Item's defaults of the bag and 10. Being
  // static, it can be returned by reference.
  static const Item kUnknown{.container = 0, .stackLimit = 0};
  const Item* item = items.Find(tid);
  return item ? *item : kUnknown;
}

MemoryResources::Extras MemoryResources::GetResourceExtraDefault(Tid tid) const {
  Extras extras;
  for (const auto& [id, value] : ItemOf(tid).extras) extras.emplace_back(id, Int64::New(value));
  return extras;
}

MemoryResources::Package MemoryResources::ParseResourcePackage(Tid packageTid, const CountTransform& func) const {
  // This is a copy, so a `func` that doubles 3 to 6 leaves the catalogue at 3.
  Package package = packages.GetOr(packageTid);
  for (auto& [tid, count] : package.resources) count = func ? func(count) : count;
  return package;
}

std::string StacksText(const ResourceArray& stacks) {
  std::string text;
  for (const Ref<Resource>& stack : stacks)
    text += Format("{0}{1}x{2}", text.empty() ? "" : " ", stack->Tid(), stack->Count());
  return text;
}

std::string StacksText(Tid containerTid) {
  return StacksText(ResourceManager::Instance()->GetResourceContainer(containerTid)->Resources()->Value());
}

}  // namespace orvanta

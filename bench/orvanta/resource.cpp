/*
 * Times a login that brings a changed bag over the one from the login before, for 10,000 stacks
 * against 1,000. Each sample logs in with nothing, then with generation 0, and times just the
 * login with generation 1, whose bag is built beforehand.
 */
#include "orvanta/base/singleton_manager.h"
#include "support/figure.h"
#include "support/orvanta/memory_resources.h"

namespace orvanta {
namespace {

/// One bag of `count` stacks. Between two generations every count differs, and every tenth stack is another one.
Ref<ResourceContainerMap> BagOfGeneration(int count, int generation) {
  ResourceArray stacks;
  for (int index = 1; index <= count; ++index) {
    // With a count of 1,000, stack 10 has uid 10 in generation 0 and 1,010 in generation 1; adding
    // the whole count keeps new uids clear of the old ones.
    const Uid uid = index % 10 == 0 ? index + generation * count : index;
    stacks.push_back(Resource::New(uid, MemoryResources::kAxe, 1 + generation));
    stacks.back()->SetExtra(MemoryResources::kDurability, 100 - generation);
  }
  const auto containers = ResourceContainerMap::New();
  containers->SetItem(MemoryResources::kBag, ResourceContainer::New(count, stacks));
  return containers;
}

FIGURE("resource.login", 13) {
  const auto catalogue = MemoryResources::Install();
  SingletonManager::CreateModule<TransactionManager>();
  SingletonManager::CreateModule<ResourceManager>();
  SingletonManager::Initialize();
  const auto merge = [&](int count) {
    catalogue->login(nullptr, nullptr, nullptr);
    catalogue->login(BagOfGeneration(count, 0), nullptr, nullptr);
    const auto login = BagOfGeneration(count, 1);
    return RunningSeconds([&] { catalogue->login(login, nullptr, nullptr); });
  };
  return RatioOfTimes([&] { return merge(10'000); }, [&] { return merge(1'000); });
}

}  // namespace
}  // namespace orvanta

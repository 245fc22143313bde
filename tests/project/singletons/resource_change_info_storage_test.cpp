/*
 * Raises batches of resource changes by hand and reads the gain list that
 * ResourceChangeInfoStorage keeps in its static addResList. SetUp loads the tables, starts the
 * managers, logs the inventory in on the worker and then adds the component to a scene object,
 * whose active state decides how long the list lives.
 */
#include "project/singletons/resource_change_info_storage.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/base/batch_resource_change_info.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

// kPurse is the container that holds the currency, and kCoin is the resource it stands for through
// currency_represent.
constexpr Tid kWood = 5, kCoin = 7, kPurse = 3;

class GainedResources : public RuntimeTest {
 protected:
  void SetUp() override {
    InstallGameContent(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  1  base_capacity=6 children=[2]
  2  base_capacity=20
  3  base_capacity=1_000_000 type=ResourceContainerTypeCode.CURRENCY currency_represent=7
table ResourceDBTypeTable
  1  container=3 repeat_num=1_000_000
  2  container=1 repeat_num=10
table ResourceTable  type=[]
  5  db_type=2
  7  db_type=1
)");
    rules = InstallGameResources();
    Start<TransactionManager, ResourceManager>();
    OnWorker([] { LogInInventory(); });
    storage = SceneObject::Create("Storage");
    storage->AddComponent<ResourceChangeInfoStorage>();
  }

  // Gives an empty result both for no list and for a list without entries, so the test checks the
  // pointer itself where that difference matters.
  static std::vector<std::pair<Tid, int64_t>> Gained() {
    std::vector<std::pair<Tid, int64_t>> gained;
    if (const Ptr<List<Resource>> list = ResourceChangeInfoStorage::addResList)
      for (const Ref<Resource>& each : list->Value()) gained.emplace_back(each->Tid(), each->Count());
    return gained;
  }

  std::shared_ptr<ResourceImplement> rules;
  Ptr<SceneObject> storage;
};

// Wood grows by 9 - 2 = 7 in one stack and by 6 - 0 = 6 in another, which makes a single entry of
// 13. The purse grows by 40 - 10 = 30 and is listed under the coin's tid, not the container's.
TEST_F(GainedResources, AGainListsWhatGrewWithCurrenciesAsTheirResourcesAndACurrencyAloneChangesNothing) {
  BatchResourceChangeInfo batch;
  batch.AddChangeInfo({.ContainerTid = 1, .ResTid = kWood, .ResUid = 1, .ResOldCount = 2, .ResCount = 9}, true);
  batch.AddChangeInfo({.ContainerTid = 1, .ResTid = kWood, .ResUid = 2, .ResOldCount = 0, .ResCount = 6}, true);
  batch.AddCurrencyInfo({.ContainerTid = kPurse, .OldCount = 10, .Count = 40});
  BatchResourceChangeInfo::Pushed.Raise(batch);
  EXPECT_EQ(Gained(), (std::vector<std::pair<Tid, int64_t>>{{kWood, 13}, {kCoin, 30}})) << "one entry a tid";

  BatchResourceChangeInfo coinsOnly;
  coinsOnly.AddCurrencyInfo({.ContainerTid = kPurse, .OldCount = 40, .Count = 90});
  BatchResourceChangeInfo::Pushed.Raise(coinsOnly);
  EXPECT_EQ(Gained().size(), 2u) << "unchanged";

  // This reference keeps the list alive after the component has let go of it, so that its emptied
  // state can still be read.
  const Ref<List<Resource>> kept = ResourceChangeInfoStorage::addResList;
  storage->SetActive(false);
  EXPECT_FALSE(ResourceChangeInfoStorage::addResList) << "the list goes with its component";
  EXPECT_EQ(kept->Count(), 0) << "recycled";
}

}  // namespace
}  // namespace project

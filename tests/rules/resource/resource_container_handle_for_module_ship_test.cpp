/*
 * Checks that a flow runs once for each resource that enters the module ship's container and not
 * for those that enter other containers. The fixture starts the managers and the handle, logs an
 * inventory in, and counts the runs by the tag reported when a piece of work is over. Tests change
 * containers on the worker inside a committed transaction, let the work settle, and then compare
 * the count. One test also registers a codec that notes uids, to see the order of the runs.
 */
#include "rules/resource/resource_container_handle_for_module_ship.h"
#include "rules/common.h"

#include <atomic>

#include "orvanta/data_structure/scalar.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "rules/base/visited_entities.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/game_resources.h"
#include "tarnwick/external_action/host_interfaces.h"

namespace rules {
namespace {

// 8001 and 10 have to match the rows that SetUp spells out in its tables, while 8002 is not among
// those rows.
constexpr Tid kBackpack = 1, kModuleShip = 8001, kChest = 8002, kMast = 10;

/// Keeps the uid that each flow is asked about, in the order asked.
class UidCodec : public ICodec {
 public:
  // Flows call this off the test's thread, hence the lock. The value has to be an Int64, and the
  // reply is empty because just the uid matters here.
  std::string EncodeServer(Ptr<Object> value) override {
    std::lock_guard lock(m_Mutex);
    m_Uids.push_back(Cast<Int64>(value)->Value());
    return {};
  }
  Ref<Object> DecodeServer(std::string_view) override { return nullptr; }
  // Returns a copy made under the lock, so the caller can compare it without holding anything.
  std::vector<Uid> Uids() {
    std::lock_guard lock(m_Mutex);
    return m_Uids;
  }

 private:
  std::mutex m_Mutex;
  std::vector<Uid> m_Uids;
};

class ModuleShipHandle : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  8001  base_capacity=20
table ResourceTable  db_type=2
  10
)");
    InstallGameResources();
    Start<TransactionManager, ResourceManager, ResourceContainerHandleForModuleShip>();
    // Other work raises the same event, so the tag is compared in full. The counter is atomic
    // because it can be raised on one thread and read on another.
    m_Counted = ThreadManager::Instance()->WorkDoOverEvent.Subscribe([this](std::string_view tag) {
      if (tag == "ResourceContainerHandleForModuleShip.OnResourceAdd") ++flowRuns;
    });
    OnWorker([] { LogInInventory(); });
    Settle();
  }
  // The visited uids are static and would leak into the next test. The subscription goes before
  // the runtime does, since its callback holds `this`.
  void TearDown() override {
    VisitedEntities::ResourceUids.Clear();
    m_Counted = {};
    RuntimeTest::TearDown();
  }
  // Adds one mast and waits until the work it causes is over, so the count can be read right
  // after. The container must already exist.
  void Arrive(Tid containerTid, Uid uid) {
    OnWorker([&] {
      TransactionScope transaction;
      ResourceManager::Instance()
          ->GetResourceContainer(containerTid)
          ->Resources()
          ->AddItem(Resource::New(uid, kMast, 1));
      transaction.Commit(false);
    });
    Settle();
  }

  std::atomic<int> flowRuns = 0;

 private:
  Subscription m_Counted;
};

TEST_F(ModuleShipHandle, EachArrivalInTheModuleShipStartsTheFlowAndOtherContainersDoNot) {
  Arrive(kModuleShip, 101);
  Arrive(kModuleShip, 102);
  EXPECT_EQ(flowRuns, 2);
  Arrive(kBackpack, 103);
  EXPECT_EQ(flowRuns, 2);
}

TEST_F(ModuleShipHandle, AnotherContainerAddedLaterNeitherStartsTheFlowNorStopsTheShips) {
  OnWorker([] {
    TransactionScope transaction;
    // The chest comes with 301 already in it, so neither its contents nor the later 302 may count.
    ResourceManager::Instance()->GetAllResourceContainers()->SetItem(
        kChest, ResourceContainer::New(20, {Resource::New(301, kMast, 1)}));
    transaction.Commit(false);
  });
  Settle();
  EXPECT_EQ(flowRuns, 0);
  Arrive(kChest, 302);
  EXPECT_EQ(flowRuns, 0);
  Arrive(kModuleShip, 303);
  EXPECT_EQ(flowRuns, 1);
}

TEST_F(ModuleShipHandle, AModuleShipThatComesWithModulesStartsTheFlowForEachFromTheLast) {
  const auto codec = std::make_shared<UidCodec>();
  RegisterExternalAction(codec);
  OnWorker([] {
    TransactionScope transaction;
    const Ref<ResourceContainerMap>& containers = ResourceManager::Instance()->GetAllResourceContainers();
    // The old container leaves and the new one arrives in a single transaction, so the handle has
    // to change over from one list to the other.
    containers->DelItem(kModuleShip);
    containers->SetItem(kModuleShip,
                        ResourceContainer::New(20, {Resource::New(501, kMast, 1), Resource::New(502, kMast, 1),
                                                    Resource::New(503, kMast, 1)}));
    transaction.Commit(false);
  });
  Settle();
  EXPECT_EQ(flowRuns, 3);
  Arrive(kModuleShip, 504);
  EXPECT_EQ(flowRuns, 4) << "and it follows the new list";
  EXPECT_THAT(codec->Uids(), testing::ElementsAre(503, 502, 501, 504));
}

TEST_F(ModuleShipHandle, OnlyTheModuleShipsRemovalStopsTheFlow) {
  const auto remove = [this](Tid containerTid) {
    OnWorker([&] {
      TransactionScope transaction;
      ResourceManager::Instance()->GetAllResourceContainers()->DelItem(containerTid);
      transaction.Commit(false);
    });
    Settle();
  };
  OnWorker([] {
    TransactionScope transaction;
    ResourceManager::Instance()->GetAllResourceContainers()->SetItem(kChest, ResourceContainer::New(20, {}));
    transaction.Commit(false);
  });
  remove(kChest);
  Arrive(kModuleShip, 401);
  EXPECT_EQ(flowRuns, 1);

  Ref<ResourceContainer> ship;
  // The reference is taken before the removal, as the container can't be looked up by its tid
  // afterwards.
  OnWorker([&] { ship = ResourceManager::Instance()->GetResourceContainer(kModuleShip); });
  remove(kModuleShip);
  OnWorker([&] {
    TransactionScope transaction;
    ship->Resources()->AddItem(Resource::New(402, kMast, 1));
    transaction.Commit(false);
  });
  Settle();
  EXPECT_EQ(flowRuns, 1) << "the removed ship's list is no longer followed";
}

TEST_F(ModuleShipHandle, AVisitedPlayersModulesCopiedInStartTheFlowLikeAnyOther) {
  // Marked before the arrival, so the handle could already know 201 as a visited uid when it sees
  // it; 202 is not marked, and both count.
  VisitedEntities::ResourceUids.Set(201, kModuleShip);
  Arrive(kModuleShip, 201);
  EXPECT_EQ(flowRuns, 1) << "the handle does not tell a visited ship's copy from an own module";
  Arrive(kModuleShip, 202);
  EXPECT_EQ(flowRuns, 2);
}

}  // namespace
}  // namespace rules

#pragma once

#include "orvanta/resource/resource_manager.h"

namespace orvanta {

/// The rules of a small made-up game, for running ResourceManager with no tables and no server:
///
///     const auto catalogue = MemoryResources::Install();   // before the singletons start
///     catalogue->packages[7] = {.resources = {{MemoryResources::kWood, 3}}};
///     Start<TransactionManager, ResourceManager>();
///     OnWorker([&] { catalogue->Login({{MemoryResources::kWood, 12}, {MemoryResources::kCoin, 50}}); });
///
/// Change the maps only while the worker is idle.
class MemoryResources : public IResourceExternalAction {
 public:
  // Containers. The pouch is the bag's child; the purse holds currency.
  static constexpr Tid kBag = 1, kPouch = 2, kChest = 3, kPurse = 9;
  // Resources: all but coins live in the bag.
  static constexpr Tid kWood = 101;    ///< Stacks to 10.
  static constexpr Tid kStone = 102;   ///< Stacks to 5.
  static constexpr Tid kAxe = 103;     ///< Does not stack; its durability starts at 100.
  static constexpr Tid kBucket = 104;  ///< Holds 5 of a liquid.
  static constexpr Tid kWater = 105, kMilk = 106;
  static constexpr Tid kGift = 107;  ///< A box that stacks to 10.
  static constexpr Tid kCoin = 109;
  // Resource types.
  static constexpr Tid kMaterialType = 11, kContainerType = 12, kLiquidType = 13, kBoxType = 14;
  // Extras.
  static constexpr int64_t kHeldTid = 2, kHeldCount = 3, kDurability = 5;

  struct Item {
    Tid container = kBag;
    int64_t stackLimit = 10;
    std::vector<Tid> types;
    CountMap extras;
    CountMap maxExtras;
    /// How much liquid it holds.
    int64_t holds = 0;
    std::optional<BindEntity> bindEntity;
  };
  struct Container {
    int64_t capacity = 0;
    ContainerType type = ContainerType::Resource;
    std::vector<Tid> children;
  };

  static std::shared_ptr<MemoryResources> Install();
  MemoryResources();

  /// Logs in with every container of `containers`, and new stacks of these counts in their home containers.
  void Login(const CountMap& holdings = {});

  OrderedMap<Tid, Item> items;
  OrderedMap<Tid, Container> containers;
  OrderedMap<Tid, Package> packages;

  // The manager's side, for a test that plays the server.
  ChangeCallback push;
  LoginCallback login;
  /// "resource", "currency" or "unlock" for each persistence call.
  std::vector<std::string_view> writes;

  bool HasServer() const override { return false; }
  int64_t GetExtraTidByContainerResourceTid() const override { return kHeldTid; }
  int64_t GetExtraTidByContainerResourceCount() const override { return kHeldCount; }
  std::optional<BindEntity> GetBindEntity(Tid tid) const override { return ItemOf(tid).bindEntity; }
  bool IsResourceType(Tid tid, Tid type) const override { return std::ranges::count(ItemOf(tid).types, type) > 0; }
  bool IsBox(Tid tid) const override { return IsResourceType(tid, kBoxType); }
  bool IsContainer(Tid tid) const override { return IsResourceType(tid, kContainerType); }
  bool CanHold(Tid holder, Tid tid) const override { return IsContainer(holder) && RequireContainerHold(tid); }
  int64_t GetContainerCapacity(Tid holder) const override { return ItemOf(holder).holds; }
  bool RequireContainerHold(Tid tid) const override { return IsResourceType(tid, kLiquidType); }
  std::optional<std::string> GetResourceName(Tid tid) const override { return Format("item {0}", tid); }
  Extras GetResourceExtraDefault(Tid tid) const override;
  int64_t GetResourceExtraMax(Tid tid, int64_t id) const override { return ItemOf(tid).maxExtras.GetOr(id); }
  Tid GetResourceContainer(Tid tid) const override { return ItemOf(tid).container; }
  int64_t GetResourceMaxSuperposition(Tid tid) const override { return ItemOf(tid).stackLimit; }
  ContainerType GetContainerType(Tid tid) const override { return containers.GetOr(tid).type; }
  std::vector<Tid> GetContainerChildrenType(Tid tid) const override { return containers.GetOr(tid).children; }
  Package ParseResourcePackage(Tid packageTid, const CountTransform& func) const override;
  void RegisterResourceChange(ChangeCallback callback) override { push = std::move(callback); }
  void OnLogin(LoginCallback callback) override { login = std::move(callback); }
  void DataPersistentWriteResource(const ResourceContainerMap&) override { writes.push_back("resource"); }
  void DataPersistentWriteCurrency(const CurrencyContainerMap&) override { writes.push_back("currency"); }
  void DataPersistentWriteUnlock(const List<Int64>&) override { writes.push_back("unlock"); }

 private:
  const Item& ItemOf(Tid tid) const;
};

/// "101x10 102x3": tids and counts, in order.
std::string StacksText(const ResourceArray& stacks);
/// The same for one of ResourceManager's containers.
std::string StacksText(Tid containerTid);

}  // namespace orvanta

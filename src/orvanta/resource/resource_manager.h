#pragma once

#include "orvanta/resource/resource_external_action.h"
#include "orvanta/transaction/transaction_manager.h"

namespace orvanta {

/// What one change of the inventory does. The subtractions come first, then the deletions, then the additions.
struct ResourceChangeSet {
  /// The objects themselves are stored, unless they are merged into other stacks.
  ResourceArray addList;
  CountMap subTidMap;
  CountMap subUidMap;
  /// A list that deletes nothing at all fails the change.
  std::vector<Tid> delTidList;
  std::vector<Uid> delUidList;
};

/// The player's inventory. See docs/framework/resources.md.
///
///     resources->Change(0, {.addList = resources->Create(kPlank, 2), .subTidMap = {{kLog, 1}}});
///
/// Any thread may look things up, create stacks and read packages. Changes, checks and box openings belong to the
/// worker thread; where no transaction can start they are logged and answer false.
class ResourceManager : public SingletonOf<ResourceManager>, public ITransaction {
  REFLECTED(ResourceManager);

 public:
  using ContainerType = orvanta::ContainerType;
  /// Whether a change consumes its package or produces it.
  enum class PackageHandleType { Invalid, Input, Output };
  using CountTransform = IResourceExternalAction::CountTransform;
  /// (package tid, success, time)
  using PackageCallback = Callback<void(Tid, bool, int64_t)>;
  /// (box uid, count, the contents or nothing)
  using OpenBoxCallback = Callback<void(Uid, int64_t, const std::optional<ResourceArray>&)>;

  /// As a lookup's container: the home container of the tid.
  static constexpr Tid kHomeContainer = -1;
  /// Local uids count down from here, within the upper half.
  static constexpr Uid kLocalUidCeiling = Uid{1} << 52;

  /// May be absent. Install it before the singletons are initialised.
  static std::shared_ptr<IResourceExternalAction> ExternalAction();
  static void SetExternalAction(std::shared_ptr<IResourceExternalAction> action);

  int32_t Priority() const override { return TransactionManager::Instance()->Priority() + 100; }

  // The live state.
  const Ref<ResourceContainerMap>& GetAllResourceContainers() const { return m_ResourceContainerMap; }
  const Ref<CurrencyContainerMap>& GetAllCurrencyContainers() const { return m_CurrencyContainerMap; }
  const Ref<List<Int64>>& GetUnlockResourceList() const { return m_UnlockResourceList; }
  Ref<ResourceContainer> GetResourceContainer(Tid containerTid) const;

  // Containers. Where there is nothing to do, the answer is the last argument.
  bool UnlockContainer(Tid containerTid, int64_t capacity, bool ignoreUnlocked);
  bool UnlockCurrencyContainer(Tid containerTid, int64_t capacity, bool ignoreUnlocked);
  bool SetContainerCapacity(Tid containerTid, int64_t capacity, bool ignoreNotUnlock);
  bool SetCurrencyContainerCapacity(Tid containerTid, int64_t capacity, bool ignoreNotUnlock);
  /// Live, for either kind; a new 0 for a container that does not exist.
  Ref<Int64> GetCapacity(Tid containerTid) const;
  /// In stacks, or as an amount.
  int64_t GetCapacityFree(Tid containerTid) const;

  // Lookups. What does not exist gives none, 0 or an empty array.
  static bool Exist(Tid resourceTid);
  /// The live amount of a currency container.
  Ref<Int64> GetCurrency(Tid containerType) const;
  Ref<Int64> GetCurrencyByTid(Tid resourceTid) const;
  /// In its home container. A currency counts whatever its amount.
  bool HasResource(Tid resourceTid) const;
  bool HasResource(std::span<const Tid> resourceTids) const;
  /// The least-filled stack. Here and in the next two, only a negative container is the home container.
  Ref<Resource> GetResourceByTid(Tid resourceTid, Tid containerTid = kHomeContainer) const;
  /// Those of the home container come last first, those of a named one in list order.
  ResourceArray GetResourcesByTid(Tid resourceTid, Tid containerTid = kHomeContainer) const;
  /// For a currency, its amount.
  int64_t GetResourceCountByTid(Tid resourceTid, Tid containerTid = kHomeContainer) const;
  /// The stacks of the tid in these containers, saturated; a currency counts nothing, nor does a missing container.
  /// With `positiveOnly`, a stack below 0 counts as 0.
  int64_t GetResourceCountInContainers(std::span<const Tid> containerTids, Tid resourceTid,
                                       bool positiveOnly = false) const;
  ResourceArray GetResourcesByType(Tid resourceType, Tid containerTid) const;
  Ref<Resource> GetResource(Uid resourceUid) const;
  Ref<Resource> GetResource(Tid resourceTid, Uid resourceUid) const;
  /// In the container or its children; below 1, anywhere.
  Ref<Resource> GetResourceFromContainer(Uid resourceUid, Tid containerTid) const;
  int64_t GetResourceCount(Uid resourceUid) const;
  int64_t GetResourceCount(Tid resourceTid, Uid resourceUid) const;

  /// Far more stacks than any container holds, and few enough to make at once: a count that needs more is an error
  /// of the content, which no container could take.
  static constexpr int64_t kMostStacksMade = 1 << 16;
  /// New stacks in no container, all full but the last, with local uids and default extras. Tid 0 is an Error, and so
  /// is a count that needs more than kMostStacksMade stacks.
  ResourceArray Create(Tid resourceTid, int64_t count);
  /// Throws the Error that Create would for that count.
  static void RequireMakeable(Tid resourceTid, int64_t count);
  /// The same for each tid in turn.
  ResourceArray CreateAll(const CountMap& counts);
  /// Fills the stack up to its limit, and gives the rest as new stacks.
  ResourceArray Add(Ptr<Resource> resource, int64_t count);

  /// Keeps Create from handing out the uid of a stack that was stored elsewhere, until the next login. Any thread.
  void ReserveUid(Uid resourceUid);
  /// For a server, at start-up: new stacks take their uids from here, so that they never meet its client's local ones.
  void SetUidSource(std::function<Uid()> next) { m_UidSource = std::move(next); }

  // Packages. `time` is in milliseconds. A package that names a tid twice is a KeyError.
  ResourceArray ParsePackage(Tid packageTid, const CountTransform& func = nullptr, bool unpackBox = false);
  ResourceArray ParsePackage(Tid packageTid, int64_t& time, const CountTransform& func = nullptr,
                             bool unpackBox = false);
  CountMap ParsePackageResourceCount(Tid packageTid, const CountTransform& func = nullptr,
                                     bool unpackBox = false) const;
  CountMap ParsePackageResourceCount(Tid packageTid, int64_t& time, const CountTransform& func = nullptr,
                                     bool unpackBox = false) const;

  /// Takes `count` boxes from a stack and adds their contents, which it returns; nothing when that fails.
  std::optional<ResourceArray> OpenBox(Tid containerTid, Uid resourceUid, int64_t count, const Any& param = {});
  /// Replaces the boxes among loose stacks with their contents, which are appended.
  void OpenBox(ResourceArray& resourceList);

  // Changes happen completely or not at all, in a layer of their own that asks for no sync. A container below 1 is
  // each resource's home container. `time` is the package's for Output, else 0.
  bool Change(Tid containerTid, const ResourceChangeSet& change, bool allowPartialAdd = false);
  bool Change(Tid containerTid, Tid packageTid, PackageHandleType handleType, int64_t& time,
              bool allowPartialAdd = false);
  // Whether the change would succeed.
  bool CheckChange(Tid containerTid, const ResourceChangeSet& change);
  bool CheckChange(Tid containerTid, Tid packageTid, PackageHandleType handleType, int64_t& time);

  /// What the last change or check took out, and what it found no room for. Worker thread.
  ResourceArray DeleteResources() const { return m_DeleteResourceList; }
  ResourceArray RemainResourceList() const { return m_RemainResourceList; }

  // The same from any thread, by way of the worker. The callback may be empty, and runs on the main thread.
  void AsyncChange(Tid containerTid, Callback<void(bool)> callback, ResourceChangeSet change,
                   bool allowPartialAdd = false);
  void AsyncChange(Tid containerTid, Tid packageTid, PackageHandleType handleType, PackageCallback callback,
                   bool allowPartialAdd = false);
  void AsyncCheckChange(Tid containerTid, Callback<void(bool)> callback, ResourceChangeSet change);
  void AsyncCheckChange(Tid containerTid, Tid packageTid, PackageHandleType handleType, PackageCallback callback);
  void AsyncOpenBox(Tid containerTid, Uid resourceUid, int64_t count, Any param, OpenBoxCallback callback);

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  enum class ChangeMode { Check, Whole, Partial };

  static ChangeMode ModeOf(bool allowPartialAdd) { return allowPartialAdd ? ChangeMode::Partial : ChangeMode::Whole; }

  void Commit() override { DataPersistent(); }
  void DataPersistent();

  void OnLogin(Ptr<ResourceContainerMap> resourceMap, Ptr<CurrencyContainerMap> resourceCurrencyMap,
               Ptr<List<Int64>> unlockResources);
  void MergeContainers(Ptr<ResourceContainerMap> resourceMap);
  void OnResourceChange(const ResourceReceiveMessage& message);
  void ApplyPush(const ResourceReceiveMessage& message);
  void ApplyPushedChanges(const ResourceReceiveMessage& message);
  void ResetCapacity(const CountMap& capacityMap);
  void ResetCurrency(const CountMap& currencyMap);

  Uid GenerateUid() { return m_UidSource ? m_UidSource() : --m_MinUid; }

  bool Transact(Tid containerTid, const ResourceChangeSet& change, ChangeMode mode);
  bool Transact(Tid containerTid, Tid packageTid, PackageHandleType handleType, int64_t& time, ChangeMode mode);
  void AsyncTransact(Tid containerTid, Callback<void(bool)> callback, ResourceChangeSet change, ChangeMode mode);
  void AsyncTransact(Tid containerTid, Tid packageTid, PackageHandleType handleType, PackageCallback callback,
                     ChangeMode mode);
  /// Inside the caller's layer, which must be rolled back after a failure.
  bool ChangeInternal(Tid containerTid, const ResourceChangeSet& change, bool allowPartialAdd);
  bool TakeOut(Tid containerTid, const ResourceChangeSet& change);

  const Ref<ResourceContainerMap> m_ResourceContainerMap = ResourceContainerMap::New();
  const Ref<CurrencyContainerMap> m_CurrencyContainerMap = CurrencyContainerMap::New();
  const Ref<List<Int64>> m_UnlockResourceList = List<Int64>::New();
  ResourceArray m_DeleteResourceList;
  ResourceArray m_RemainResourceList;
  std::function<Uid()> m_UidSource;
  /// The last local uid handed out. No rollback gives one back.
  std::atomic<Uid> m_MinUid = kLocalUidCeiling;
};

/// The player's container `containerTid`; none before the inventory exists, or where it holds no such container.
Ref<ResourceContainer> FindResourceContainer(Tid containerTid);

// By the installed rules; without them a resource has no home (0) and nothing is a currency.
Tid HomeContainerOf(Tid resourceTid);
bool IsCurrencyContainer(Tid containerTid);
bool IsCurrency(Tid resourceTid);

}  // namespace orvanta

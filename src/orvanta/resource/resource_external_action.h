#pragma once

#include "orvanta/resource/resource_container.h"

namespace orvanta {

/// The two kinds of container share one space of tids.
enum class ContainerType { Resource, Currency };

/// One server push of inventory changes; every map is by container tid.
struct ResourceReceiveMessage {
  /// For both kinds of container. One that does not exist yet is unlocked.
  CountMap capacityMap;
  OrderedMap<Tid, ResourceArray> addResourceList;
  /// New values for the stacks of the same uids.
  OrderedMap<Tid, ResourceArray> modResourceList;
  OrderedMap<Tid, std::vector<Uid>> delResourceUidList;
  CountMap currencyMap;
};

/// What the resource layer needs of the game: its rules, its server and its storage. Any thread may ask for a rule.
class IResourceExternalAction {
 public:
  /// The logic entity that comes with a capsule.
  struct BindEntity {
    Tid flowTid = 0;
    /// Its first dynamic properties; may be empty.
    CountMap dynamicPropertyMap;
  };
  /// (extra id, value), in the order in which they are set.
  using Extras = std::vector<std::pair<int64_t, Ref<Object>>>;
  struct Package {
    /// (resource tid, count); no tid twice.
    std::vector<std::pair<Tid, int64_t>> resources;
    /// In milliseconds.
    int64_t time = 0;
  };
  /// Changes each count and duration of a package; may be empty.
  using CountTransform = std::function<int64_t(int64_t)>;

  using ChangeCallback = Callback<void(const ResourceReceiveMessage&)>;
  /// Takes over and recycles the three collections, each of which may be absent. The last one is the unlocked tids.
  using LoginCallback = Callback<void(Ptr<ResourceContainerMap>, Ptr<CurrencyContainerMap>, Ptr<List<Int64>>)>;

  virtual ~IResourceExternalAction() = default;

  /// Changes are applied to the local containers either way.
  virtual bool HasServer() const = 0;

  // The extras in which a container resource (a bucket, a can) keeps the tid and the count of what it holds.
  virtual int64_t GetExtraTidByContainerResourceTid() const = 0;
  virtual int64_t GetExtraTidByContainerResourceCount() const = 0;

  /// Nothing unless the resource is a capsule.
  virtual std::optional<BindEntity> GetBindEntity(Tid resourceTid) const = 0;
  virtual bool IsResourceType(Tid resourceTid, Tid resourceType) const = 0;
  virtual bool IsBox(Tid resourceTid) const = 0;

  /// Whether it is a container resource. In the next two, `containerTid` is the tid of such a resource.
  virtual bool IsContainer(Tid resourceTid) const = 0;
  virtual bool CanHold(Tid containerTid, Tid resourceTid) const = 0;
  virtual int64_t GetContainerCapacity(Tid containerTid) const = 0;
  /// Whether it lives inside container resources rather than in stacks of its own.
  virtual bool RequireContainerHold(Tid resourceTid) const = 0;

  virtual std::optional<std::string> GetResourceName(Tid resourceTid) const = 0;
  /// New values at every call: they go into a new stack as they are.
  virtual Extras GetResourceExtraDefault(Tid resourceTid) const = 0;
  virtual int64_t GetResourceExtraMax(Tid resourceTid, int64_t propertyId) const = 0;
  /// The home container, of either kind.
  virtual Tid GetResourceContainer(Tid resourceTid) const = 0;
  /// The largest count of one stack; 0 for a resource that does not exist.
  virtual int64_t GetResourceMaxSuperposition(Tid resourceTid) const = 0;

  virtual ContainerType GetContainerType(Tid containerTid) const = 0;
  /// Whether the container holds one amount rather than stacks.
  bool IsCurrencyContainer(Tid containerTid) const { return GetContainerType(containerTid) == ContainerType::Currency; }
  /// Whether the resource's home container is a currency container.
  bool IsCurrency(Tid resourceTid) const { return IsCurrencyContainer(GetResourceContainer(resourceTid)); }
  /// The containers that are searched after this one, in order.
  virtual std::vector<Tid> GetContainerChildrenType(Tid containerTid) const = 0;

  /// Empty for an unknown package.
  virtual Package ParseResourcePackage(Tid packageTid, const CountTransform& func) const = 0;

  // Called once each, on the main thread. The callback is for every push, on any thread; and for every login, which it
  // merges at once on the calling thread.
  virtual void RegisterResourceChange(ChangeCallback callback) = 0;
  virtual void OnLogin(LoginCallback callback) = 0;

  // Called in this order inside every outermost commit, with the live collections: ask them for CommittedChanges.
  virtual void DataPersistentWriteResource(const ResourceContainerMap& data) = 0;
  virtual void DataPersistentWriteCurrency(const CurrencyContainerMap& data) = 0;
  virtual void DataPersistentWriteUnlock(const List<Int64>& data) = 0;
};

}  // namespace orvanta

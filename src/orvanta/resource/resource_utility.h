#pragma once

#include "orvanta/resource/resource_container.h"

namespace orvanta {

/// The arithmetic of stacks, by the rules of the installed IResourceExternalAction.
///
/// A `containerTid` below 1 stands for each resource's home container. A failure undoes nothing, so the forms that
/// take containers belong inside a transaction; ResourceManager::Change is that.
class ResourceUtility {
 public:
  static Ref<Resource> GetResource(Ptr<const ResourceContainerMap> containerMap, Uid resourceUid);
  /// Looks in the tid's home container first.
  static Ref<Resource> GetResource(Ptr<const ResourceContainerMap> containerMap, Tid resourceTid, Uid resourceUid);
  /// The least-filled stack of the tid: the smallest count, and among those the largest uid.
  static Ref<Resource> GetResourceByTid(const ResourceArray& resources, Tid resourceTid);
  static Ref<Resource> GetResourceByTid(Ptr<const List<Resource>> resources, Tid resourceTid);
  /// In list order.
  static ResourceArray GetResourcesByTid(Ptr<const List<Resource>> resources, Tid resourceTid);

  /// Adds all but currencies: tops up the least-filled stacks, then stores the added object itself with what is left,
  /// cut to the stack limit. What must be held goes into container resources as far as they have room. Gives the stacks
  /// that found no place; nothing when a container is missing or refuses.
  static std::optional<ResourceArray> AddResource(Ptr<ResourceContainerMap> containerMap, Tid containerTid,
                                                  const ResourceArray& addList);
  /// Adds only currencies, up to their capacities. False when a container is missing.
  static bool AddResource(Ptr<CurrencyContainerMap> containerMap, const ResourceArray& addList);
  /// Stacks in the same way into a list that has no capacity.
  static void AddResource(Ptr<List<Resource>> resourceList, const ResourceArray& addList);

  /// Leaves the last stack of each tid, with the tid's total whatever the stack limit.
  static Ptr<List<Resource>> IgnoreSuperposition(Ptr<List<Resource>> resources, bool recycle);
  static ResourceArray& IgnoreSuperposition(ResourceArray& resources, bool recycle);

  // These two give what they took: a stack that was used up, or new stacks for a part of one. Nothing when there is
  // too little.
  static std::optional<ResourceArray> SubResourceByUid(Ptr<ResourceContainerMap> containerMap,
                                                       const CountMap& subUidMap);
  /// All but currencies: from the container, then from its children; held units first, then the least-filled stack.
  static std::optional<ResourceArray> SubResourceByTid(Ptr<ResourceContainerMap> containerMap, Tid containerTid,
                                                       const CountMap& subTidMap);
  /// Only currencies. False when there is too little.
  static bool SubResourceByTid(Ptr<CurrencyContainerMap> containerMap, const CountMap& subTidMap);

  // These two give the stacks that they removed.
  static ResourceArray DeleteResourceByUid(Ptr<ResourceContainerMap> containerMap, const std::vector<Uid>& delUidList);
  static ResourceArray DeleteResourceByTid(Ptr<ResourceContainerMap> containerMap, Tid containerTid,
                                           const std::vector<Tid>& delTidList);

  /// Copies each item into the stack of its uid. False when some uid was not found; the others are still copied.
  static bool ModifyResource(Ptr<ResourceContainerMap> containerMap, Tid containerTid, const ResourceArray& modifyList);
};

}  // namespace orvanta

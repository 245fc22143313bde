#pragma once

#include "orvanta/data_structure/list.h"
#include "orvanta/resource/resource.h"
#include "project/singletons/state_singleton.h"

namespace project {

/// The total of each resource tid over the backpack's stacks, and the player's unlocked resources.
class PlayerResource : public StateSingletonOf<PlayerResource> {
  REFLECTED(PlayerResource);

 public:
  struct ResourceChangeInfoForTid {
    int64_t Tid = 0;
    int64_t OldCount = 0;
    int64_t NewCount = 0;
  };

  /// A stack's own counts when it changes; the totals when a stack comes or goes.
  static inline Event<ResourceChangeInfoForTid> OnResourceCountChangedForTid;
  static inline Event<Tid> OnUnlockResTidAdd;

  static const OrderedMap<Tid, int64_t>& ResourceTidCountMap() { return m_ResourceTidCountMap; }
  /// None until the property exists.
  static Ref<List<Int64>> UnlockedResources() { return m_UnlockedResources; }

 protected:
  Preconditions Ready() const override { return {&ready::Logic, &ready::Resources}; }
  void Derive() override;
  void Release() override;

 private:
  static void Follow(const Ref<Resource>& stack);
  static void OnStackAdded(const Ref<Resource>& stack);
  static void OnStackRemoved(const Ref<Resource>& stack);
  static void OnUnlockedList(Ptr<List<Int64>> list);

  static inline Ref<List<Int64>> m_UnlockedResources;
  static inline OrderedMap<Tid, int64_t> m_ResourceTidCountMap;
  /// By the stack's count object.
  static inline OrderedMap<const Object*, Subscription> m_ResourceCountChangeCallbackMap;
  static inline Subscription s_StackAdded, s_StackRemoved, s_UnlockAdded;
  static inline PropertyWait<List<Int64>> s_UnlockedWait;
};

/// The base of a star-levelled resource: the resource that it is a higher star level of. Cached until a fresh start,
/// and locked, as automation asks on the worker.
class ResourceStar {
 public:
  /// False, and 0, for a resource without a star row.
  static bool TryGetBaseStarResTid(Tid resTid, Tid& baseResTid);
  /// Drops the cache, for tables loaded anew.
  static void Forget();

 private:
  static inline std::mutex s_Mutex;
  static inline std::unordered_map<Tid, Tid> m_BaseStarResMap;
};

/// The skins the player owns.
class Skin : public StateSingletonOf<Skin> {
  REFLECTED(Skin);

 public:
  static inline Event<Tid> OnSkinAdded;

  static const OrderedSet<Tid>& OwnedSkinTidList() { return m_OwnedSkinTidList; }
  static bool IsSkinOwned(Tid skinTid) { return m_OwnedSkinTidList.Contains(skinTid); }

 protected:
  Preconditions Ready() const override { return {&ready::Resources}; }
  void Derive() override;
  void Release() override;

 private:
  static void FollowContainer(Ptr<List<Resource>> stacks);

  static inline OrderedSet<Tid> m_OwnedSkinTidList;
  static inline Subscription s_ContainerAdded, s_SkinAdded;
};

/// Announces each piece of cultivation gear that arrives. It starts at once.
class Cultivation : public StateSingletonOf<Cultivation> {
  REFLECTED(Cultivation);

 public:
  static inline Event<Ptr<Resource>> OnNewGearGet;

 protected:
  bool WaitsForLogin() const override { return false; }
  void Derive() override;
  void Release() override;

 private:
  static void OnResourceAdd(Tid containerTid, Ptr<Resource> stack);
};

}  // namespace project

#pragma once

#include "orvanta/data_structure/dictionary.h"
#include "project/singletons/state_singleton.h"

namespace project {

/// Which item each group of an island store offers now, and how many more times it can be bought.
class IslandStore : public StateSingletonOf<IslandStore> {
  REFLECTED(IslandStore);

 public:
  using GroupMap = Dictionary<int64_t, Int64>;
  using StoreMap = Dictionary<int64_t, GroupMap>;

  /// (group tid, item tid) of one store, in map order. Read when a walk begins, and anew at each walk.
  class StoreGroupItems {
   public:
    explicit StoreGroupItems(Tid storeTid) : m_StoreTid(storeTid) {}
    std::vector<std::pair<Tid, Tid>>::const_iterator begin();
    std::vector<std::pair<Tid, Tid>>::const_iterator end() const { return m_Walk.end(); }

   private:
    Tid m_StoreTid;
    std::vector<std::pair<Tid, Tid>> m_Walk;
  };

  static inline Event<> OnItemTidFlushed;
  static inline Event<> OnItemSellTimesFlushed;

  /// 0 when the map, the store or the group is missing.
  static Tid GetStoreItemTid(Tid storeTid, Tid groupTid);
  static StoreGroupItems GetStoreGroupItemInfo(Tid storeTid) { return StoreGroupItems(storeTid); }
  /// The purchase limit less what was bought; negative when more was bought than the limit allows.
  static int64_t GetStockCount(Tid storeTid, Tid groupTid);

 protected:
  Preconditions Ready() const override { return {&ready::Tasks, &ready::LogicInitialized, &ready::Entities}; }
  void Derive() override;
  void Release() override;

 private:
  static inline Ref<StoreMap> m_GroupItemTidMap;
  static inline Ref<StoreMap> m_GroupSellTimesMap;
  static inline Ref<GroupMap> m_PermanentItemSellTimesMap;
  static inline PropertyWait<StoreMap> s_ItemWait, s_SellTimesWait;
  static inline PropertyWait<GroupMap> s_PermanentWait;
  static inline Subscription s_ItemChanged, s_SellTimesChanged, s_PermanentChanged;
};

}  // namespace project

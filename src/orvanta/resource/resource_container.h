#pragma once

#include "orvanta/resource/resource.h"

namespace orvanta {

struct ResourceContainerData {
  /// In stacks.
  Ref<Int64> Capacity;
  Ref<List<Resource>> Resources;
  RECORD_FIELDS(Capacity, Resources)
};

/// The stacks of one tid, read from the list as they are walked: each walk starts at the list's last stack then and
/// goes down to the first, so a stack removed at or above the walk does not disturb it.
class StacksOfTid {
 public:
  class Iterator {
   public:
    using value_type = Ref<Resource>;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(Ref<List<Resource>> stacks, Tid tid);

    const Ref<Resource>& operator*() const { return m_Stack; }
    Iterator& operator++();
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return m_Index < 0; }

   private:
    /// From m_Index down, to the next stack of the tid.
    void Seek();

    Ref<List<Resource>> m_Stacks;
    Tid m_Tid = 0;
    int m_Index = -1;
    Ref<Resource> m_Stack;
  };

  StacksOfTid(Ref<List<Resource>> stacks, Tid tid) : m_Stacks(std::move(stacks)), m_Tid(tid) {}

  Iterator begin() const { return {m_Stacks, m_Tid}; }
  std::default_sentinel_t end() const { return {}; }
  ResourceArray ToArray() const;

 private:
  Ref<List<Resource>> m_Stacks;
  Tid m_Tid;
};

/// A backpack, a chest, a ship's hold. It only stores, finds and removes: what fits is ResourceUtility's business.
/// Searches run from the last stack to the first. Nothing here recycles a stack.
class ResourceContainer final : public RecordOf<ResourceContainer, ResourceContainerData> {
  REFLECTED(ResourceContainer);

 public:
  using AddResourceHandle = Callback<bool(Ptr<ResourceContainer>, Tid containerTid, Ptr<Resource>)>;

  /// By container tid: takes over AddResource. It has no lock, so fill it at start-up.
  static OrderedMap<Tid, AddResourceHandle> AddResourceHandleCallbackMap;

  using RecordOf::New;
  static Ref<ResourceContainer> New(int64_t capacity, const ResourceArray& resources = {});

  int64_t Capacity() const { return Members().Capacity->Value(); }
  /// Stacks beyond a lowered capacity stay.
  void SetCapacity(int64_t capacity) { Members().Capacity->SetValue(capacity); }

  const Ref<List<Resource>>& Resources() const { return Members().Resources; }
  /// Position by position, as List::SetValue does; none empties the container.
  void SetResource(Ptr<const List<Resource>> resources) { Resources()->SetValue(resources); }
  /// Appends without any check. False only when a handle refuses.
  bool AddResource(Tid containerTid, Ptr<Resource> resource);

  bool HasResource(Tid resourceTid) const;
  Ref<Resource> SelectByUid(Uid resourceUid) const;
  StacksOfTid SelectsByTid(Tid resourceTid) const { return {Resources(), resourceTid}; }
  /// The least-filled stack of the tid.
  Ref<Resource> SelectByTid(Tid resourceTid) const;

  /// These two return what they removed.
  Ref<Resource> DeleteByUid(Uid resourceUid);
  ResourceArray DeleteByTid(Tid resourceTid);
};

struct ResourceCurrencyContainerData {
  /// The largest amount.
  Ref<Int64> Capacity;
  Ref<Int64> Value;
  RECORD_FIELDS(Capacity, Value)
};

/// One amount of coins, gems or energy.
class ResourceCurrencyContainer final : public RecordOf<ResourceCurrencyContainer, ResourceCurrencyContainerData> {
  REFLECTED(ResourceCurrencyContainer);

 public:
  using RecordOf::New;
  /// Takes both as they are; only the setters clamp.
  static Ref<ResourceCurrencyContainer> New(int64_t capacity, int64_t value);

  int64_t Capacity() const { return Members().Capacity->Value(); }
  /// Not below 0. Cuts the amount down to it.
  void SetCapacity(int64_t capacity);

  /// The observable behind it is `Members().Value`.
  int64_t Amount() const { return Members().Value->Value(); }
  using RecordOf::SetValue;
  /// Sets the amount, within 0 and the capacity.
  void SetValue(int64_t value);
};

// By container tid.
using ResourceContainerMap = Dictionary<Tid, ResourceContainer>;
using CurrencyContainerMap = Dictionary<Tid, ResourceCurrencyContainer>;

extern template class Collection<Tid, ResourceContainer, ICollectionDictionary>;
extern template class Dictionary<Tid, ResourceContainer>;
extern template class Collection<Tid, ResourceCurrencyContainer, ICollectionDictionary>;
extern template class Dictionary<Tid, ResourceCurrencyContainer>;

// The container that an item event carries. An object of another class is a CastError.
inline Ref<ResourceContainer> GetResourceContainer(const Reference& reference) {
  return Cast<ResourceContainer>(reference.ObjectValue());
}
inline Ref<ResourceCurrencyContainer> GetResourceCurrencyContainer(const Reference& reference) {
  return Cast<ResourceCurrencyContainer>(reference.ObjectValue());
}

}  // namespace orvanta

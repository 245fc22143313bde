#pragma once

#include "orvanta/data_structure/observables.h"

namespace orvanta {

struct ResourceData {
  /// Both are 0 in a blank record.
  int64_t Uid = 0, Tid = 0;
  Ref<Int64> Count;
  /// Durability, held contents and whatever else the game keeps for each stack, by extra id.
  Ref<Dictionary<int64_t, Object>> ExtraMap;
  RECORD_FIELDS(Uid, Tid, Count, ExtraMap)
};

/// One stack of one kind of item. It is meant to sit in at most one container. See docs/framework/resources.md.
class Resource final : public RecordOf<Resource, ResourceData> {
  REFLECTED(Resource);

 public:
  using RecordOf::New;
  /// The new stack has a map of its own, which shares the values of `extraMap`.
  static Ref<Resource> New(int64_t uid, int64_t tid, int64_t count,
                           Ptr<const Dictionary<int64_t, Object>> extraMap = nullptr);

  int64_t Uid() const { return Get(&ResourceData::Uid); }
  int64_t Tid() const { return Get(&ResourceData::Tid); }
  /// The observable behind it is `Members().Count`.
  int64_t Count() const { return Members().Count->Value(); }
  void SetCount(int64_t count) { Members().Count->SetValue(count); }

  const Ref<Dictionary<int64_t, Object>>& ExtraMap() const { return Members().ExtraMap; }
  /// None for a free id.
  Ref<Object> GetExtra(int64_t extraId) const { return ExtraMap()->GetItem(extraId); }
  /// Stores an observable or a plain value as Dictionary::SetItem does; nullptr removes the extra. Returns the holder
  /// that the id had before.
  template <class T>
  Ref<Object> SetExtra(int64_t extraId, const T& value) {
    return ExtraMap()->SetItem(extraId, value);
  }

 private:
  void OnKeyMismatch(const ResourceData& own, const ResourceData& source) override;
};

extern template class Collection<int32_t, Resource, ICollectionList>;
extern template class List<Resource>;

/// Stacks that nobody observes as a list.
using ResourceArray = std::vector<Ref<Resource>>;
/// Amounts by tid or by uid.
using CountMap = OrderedMap<int64_t, int64_t>;

/// The stack that an item event carries. An object of another class is a CastError.
inline Ref<Resource> GetResource(const Reference& reference) { return Cast<Resource>(reference.ObjectValue()); }

}  // namespace orvanta

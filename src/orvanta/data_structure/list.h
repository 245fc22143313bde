#pragma once

#include "orvanta/data_structure/collection.h"

namespace orvanta {

/// What every List<T> is, and its face for code that does not know T. A position may hold nothing. A position out of
/// range is no error: the operation changes nothing and gives none.
class ICollectionList : public ICollection {
  REFLECTED(ICollectionList);

  static Ref<Object> ReadItem(const CollectionItem& item) { return item.element; }

 public:
  using Iterator = ItemIterator<Ref<Object>, &ReadItem>;

  Iterator begin() const { return Iterator(Items()); }
  std::default_sentinel_t end() const { return {}; }
  std::vector<Ref<Object>> Value() const;

  Ref<Object> GetItem(int index) const { return Find(Reference::New(index)); }
  /// Whether this very object is in the list.
  bool Contains(Ptr<const Object> element) const;
  /// The first position that holds an equal value (or nothing, for none), or -1.
  int GetItemIndex(Ptr<const Object> element) const;
  /// The same for a plain value, whose type must be exactly that of the element's: an int32_t matches no Int64.
  int GetItemIndexByValue(const Any& value) const;

  /// Appends at Count, fills an empty position, copies the value into the element that is there, or with none empties
  /// the position. Returns the element that was there. An element of the wrong class is a CastError, as in AddItem.
  Ref<Object> SetItem(int index, Ptr<Object> element);
  void AddItem(Ptr<Object> element);
  /// List::SetValue, for items whose type is known only at run time. They must make elements of the right class.
  void AssignFrom(int count, const ItemSource& source);
  /// Later elements move down.
  Ref<Object> DelItem(int index) { return Remove(Reference::New(index)); }
  /// The same for several positions at once, in any order, with one value-changed event. Positions out of range are
  /// skipped, and each is removed once.
  void DelItems(std::vector<int> indexes);
  /// Clear, which here raises the value-changed event even if the list is empty. The elements are not recycled.
  void ClearAndRecycle() { RemoveAll(true); }

  /// Ascending and stable. Does nothing unless every position holds a flag, number, text or enumerator; a mixture of
  /// classes is a CastError. No sort raises item events, and a rollback keeps the new order unless the transaction has
  /// added or removed elements before the sort.
  void Sort();

 protected:
  ICollectionList();

  Ref<Object> Put(int index, const ItemSource& source);
  void Append(std::span<const Ref<Object>> elements);
  void SortBy(const std::function<bool(const Ref<Object>&, const Ref<Object>&)>& isBefore);

 private:
  void CheckClass(Ptr<const Object> element) const;
  void AssignItems(const CollectionItems& items) override;
};

/// An observable list of observables: `List<Int64>`, `List<Buff>`, `List<Object>`.
///
///     for (const Ref<Int64>& uid : list) ...
///     list->AddItem(Int64::New(5));
///     list->SetItem(0, 7);
///     list->SetValue(message.resources(), DSResource::NewCallback);
///
/// Wherever a factory may be given, the default one takes elements as they are and makes scalars of plain values.
template <class T>
class List final : public Collection<int32_t, T, ICollectionList> {
  REFLECTED(List);

  using Base = Collection<int32_t, T, ICollectionList>;
  using Default = detail::DefaultFactory<T>;
  template <class Items>
  using ItemOf = std::ranges::range_value_t<const Items>;

  static Ref<T> ReadItem(const CollectionItem& item) { return Base::Typed(item.element); }

 public:
  using Iterator = ItemIterator<Ref<T>, &ReadItem>;

  /// What the outermost commit did to the list, each element once.
  struct Changes {
    std::vector<Ref<T>> written;  ///< In the list, and added or changed within.
    std::vector<Ref<T>> removed;  ///< In the list before the transaction, and no longer.
  };

  static Ref<List> New() {
    return Object::TakeOrMake<List>(s_Pool, [] { return new List; });
  }
  template <std::ranges::input_range Items, FactoryOf<T, ItemOf<Items>> Factory = Default>
  static Ref<List> New(const Items& items, Factory newCallback = {}) {
    Ref<List> list = New();
    for (const ItemOf<Items>& item : items) list->AddItem(newCallback(item));
    return list;
  }

  Iterator begin() const { return Iterator(this->Items()); }
  /// A copy of the contents.
  std::vector<Ref<T>> Value() const { return TypedElements(*this->Items()); }
  Ref<T> GetItem(int index) const { return Base::Typed(Base::GetItem(index)); }

  /// The first position for which `matches(const Ref<T>&)` holds, or -1.
  template <class Predicate>
  int GetItemIndexWhere(Predicate matches) const {
    for (int index = 0; const Ref<T>& element : *this) {
      if (matches(element)) return index;
      ++index;
    }
    return -1;
  }

  /// The first position of an element that holds `value`, or -1; an absent element holds none.
  template <class V>
  int IndexOfValue(const V& value) const {
    return GetItemIndexWhere([&](const Ref<T>& element) { return element && element->Value() == value; });
  }

  void AddItem(Ptr<T> element) {
    const Ref<Object> untyped = element;
    this->Append({&untyped, 1});
  }
  /// With one value-changed event for all.
  void AddItems(const std::vector<Ref<T>>& elements) {
    this->Append(std::vector<Ref<Object>>(elements.begin(), elements.end()));
  }
  Ref<T> DelItem(int index) { return Base::Typed(Base::DelItem(index)); }

  Ref<T> SetItem(int index, Ptr<T> element) { return Base::Typed(Base::SetItem(index, element)); }
  /// Writes a plain value into the element at `index`, or makes one. An element of another class is a CastError.
  template <PlainValue P, FactoryOf<T, P> Factory = Default>
  Ref<T> SetItem(int index, const P& value, Factory newCallback = {}) {
    detail::ConvertedItems<P, Factory> source(newCallback);
    source.Add(value);
    return Base::Typed(this->Put(index, source));
  }

  /// Brings the list in line with `items`, position by position: removes the surplus, appends what is lacking and
  /// updates the rest in place. Raises one value-changed event, and only if something differed.
  template <std::ranges::input_range Items, FactoryOf<T, ItemOf<Items>> Factory = Default>
  void SetValue(const Items& items, Factory newCallback = {}) {
    detail::ConvertedItems<ItemOf<Items>, Factory> source(newCallback);
    for (auto&& item : items) source.Add(std::forward<decltype(item)>(item));
    this->AssignFrom(source.Count(), source);
  }
  /// The same from another list, whose surplus elements the two then share; none empties this one.
  void SetValue(Ptr<const List> other) { this->Assign(other); }

  using Base::Sort;
  /// Stable; `compare(const Ref<T>&, const Ref<T>&)` is negative when its first argument comes first.
  template <class Comparer>
  void Sort(Comparer compare) {
    static_assert(!std::is_same_v<std::invoke_result_t<Comparer, Ref<T>, Ref<T>>, bool>, "Give a three-way comparison");
    this->SortBy(
        [&](const Ref<Object>& a, const Ref<Object>& b) { return compare(Base::Typed(a), Base::Typed(b)) < 0; });
  }

  /// For a participant's Commit at the outermost layer; empty at any other time. Costs what has changed.
  Changes CommittedChanges() const {
    const auto changed = this->ChangedInCommit(true);
    return {TypedElements(changed.written), TypedElements(changed.removed)};
  }

 private:
  static void Describe(DescriptionOf<List> type) { detail::NameObservable(type, "List", {&TypeOf<T>()}); }

  static std::vector<Ref<T>> TypedElements(const CollectionItems& items) {
    std::vector<Ref<T>> elements;
    elements.reserve(items.size());
    for (const CollectionItem& item : items) elements.push_back(ReadItem(item));
    return elements;
  }

  List() = default;
  SparePool& Pool() const override { return s_Pool; }

  [[clang::no_destroy]] static constinit inline SparePool s_Pool;
};

#define ORVANTA_EXTERN_LIST(T, Name)                                \
  extern template class Collection<int32_t, Name, ICollectionList>; \
  extern template class List<Name>;
ORVANTA_FOR_EACH_SCALAR(ORVANTA_EXTERN_LIST)
ORVANTA_EXTERN_LIST(, Object)
#undef ORVANTA_EXTERN_LIST

}  // namespace orvanta

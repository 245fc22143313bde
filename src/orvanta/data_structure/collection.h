#pragma once

#include <iterator>
#include <list>
#include <ranges>

#include "orvanta/data_structure/scalar.h"

namespace orvanta {

class ItemStore;
struct ItemChange;

/// An element with its key or position.
struct CollectionItem {
  Reference key;
  Ref<Object> element;
};
using CollectionItems = std::vector<CollectionItem>;

/// Walks the contents as they were when the walk began; the collection may change meanwhile. `Read` makes an Item.
template <class Item, Item (*Read)(const CollectionItem&)>
class ItemIterator {
 public:
  using value_type = Item;
  using difference_type = std::ptrdiff_t;

  ItemIterator() = default;
  explicit ItemIterator(std::shared_ptr<const CollectionItems> items) : m_Items(std::move(items)) {}

  Item operator*() const { return Read((*m_Items)[m_Index]); }
  ItemIterator& operator++() {
    ++m_Index;
    return *this;
  }
  ItemIterator operator++(int) {
    ItemIterator before = *this;
    ++m_Index;
    return before;
  }
  bool operator==(const ItemIterator& other) const { return m_Index == other.m_Index; }
  bool operator==(std::default_sentinel_t) const { return m_Index == m_Items->size(); }

 private:
  std::shared_ptr<const CollectionItems> m_Items;
  size_t m_Index = 0;
};

/// What a setter or a bulk assignment is given, seen from the collection: numbered items that can become elements.
class ItemSource {
 public:
  /// A new element for the item, or none.
  virtual Ref<Object> Make(int index) const = 0;
  /// Whether the stored element needs no update.
  virtual bool Matches(int index, const Object& element) const = 0;
  virtual void Update(int index, Object& element) const = 0;
  virtual bool IsAbsent(int index) const { return false; }

 protected:
  ~ItemSource() = default;
};

/// What every observable list and dictionary is, and the face for code that does not know their types.
///
/// A collection never recycles an element. Writing to a key that holds an element copies the value into that element.
/// Every change raises the item events, then the collection's own value-changed event.
class ICollection : public Object {
  REFLECTED(ICollection);

 public:
  ~ICollection() override;

  int Count() const;
  /// Removes the last element first.
  void Clear();
  /// The contents in order. They never change, whatever happens to the collection.
  std::shared_ptr<const CollectionItems> Items() const;
  /// For an owner that is done with the elements; they stay in the collection.
  void RecycleElements() const;

  virtual const TypeInfo& KeyType() const = 0;
  virtual const TypeInfo& ElementType() const = 0;

  bool Equals(const Any& other) const override;
  /// Empties the collection without item events.
  void Recycle() override;

  // Main thread: (collection, key, element).
  Event<Ptr<Object>, const Reference&, const Reference&> OnItemAdd;
  Event<Ptr<Object>, const Reference&, const Reference&> OnItemDeleted;
  /// At once, on the thread that makes the change.
  Event<Ptr<Object>> OnValueChangedRealTime;

  /// Gives `stored` the value of `temporary`, which it recycles, all but the parts that the two now share.
  static void UpdateFromTemporary(Object& stored, const Ref<Object>& temporary);
  /// The same for an element of a collection updated from a message. An element that is itself a collection takes the
  /// temporary's elements in place of its own with no item event, and raises its value-changed event.
  static void UpdateElementFromTemporary(Object& stored, const Ref<Object>& temporary);

 protected:
  class Edit;
  class ElementSource;

  enum class ItemEvent { Add, Deleted, AddRealTime, DeletedRealTime };

  struct ChangedItems {
    CollectionItems written;
    CollectionItems removed;
  };

  /// `space` is memory of the collection's own that the store may take.
  explicit ICollection(std::unique_ptr<ItemStore> (*newStore)(Object* holder, void* space), void* space = nullptr);
  /// For a collection whose store lies in its own memory, ahead of that memory's end.
  void DropStore();

  /// Under m_Mutex: the storage that the calling thread reads.
  ItemStore& GetCollection() const;
  /// Under m_Mutex: the storage as it was before the open transaction.
  ItemStore& StoreBefore() const;
  Ref<Object> Find(const Reference& key) const;
  /// Returns the removed element.
  Ref<Object> Remove(const Reference& key);
  void RemoveAll(bool evenIfEmpty);
  /// One entry for each key that the commit in progress has touched, or for each element.
  ChangedItems ChangedInCommit(bool byElement) const;

  virtual void RaiseItemEvent(ItemEvent event, const Reference& key, const Ref<Object>& element) = 0;
  /// The bulk assignment from elements.
  virtual void AssignItems(const CollectionItems& items) = 0;

  std::vector<Ref<Object>> HeldObjects() const override;
  std::vector<Ref<Object>> HeldObjectsBefore() const override;
  std::vector<Ref<Object>> HeldObjectsWhere(bool (*keep)(const Object&)) const override;
  void DropHandlers() override;

  /// Re-entrant, since element factories and comparisons run under it. Events never do.
  mutable std::recursive_mutex m_Mutex;

 private:
  template <ItemEvent event>
  static void DoInMainThread(Object& target, int32_t eventVersion, const Reference& key, const Reference& element);

  /// Whether this one can hold whatever `source` holds.
  bool Fits(const ICollection& source) const;
  /// The elements of `source` in place of its own, as one write: recorded, without item events.
  void TakeContentOf(const ICollection& source);
  void DoItemEvent(ItemEvent event, const Reference& key, const Ref<Object>& element);
  void DoItemEvents(const ItemChange& change);
  void DoValueChanged();

  Any GetBoxed() const override { return this; }
  void SetBoxed(const Any& value) override;
  void RaiseRealTime(const Reference&, const Reference&) override { OnValueChangedRealTime.Raise(this); }
  bool PopHistory(const Reference& saved) override;
  void ApplyHistory(const Reference& saved, bool announce) override;
  void CloseHistoryInternal() override;
  void ResetForRecycle() override {}
  void Scrub() override;

  std::unique_ptr<ItemStore> m_Value;
  /// The changes of the open transaction, oldest first. A layer remembers how many there were when it began.
  std::vector<ItemChange> m_History;
  /// The contents from before those changes; made only when another thread asks.
  mutable std::unique_ptr<ItemStore> m_HistoryPreviousValue;
};

/// The typed item events. Core is ICollectionList or ICollectionDictionary.
template <class TKey, class TValue, class Core>
class Collection : public Core {
 public:
  using Element = TValue;
  /// (collection, key, element)
  using GenericItemEvent = Event<Ptr<Object>, const TKey&, const Ref<TValue>&>;

  const TypeInfo& KeyType() const override { return TypeOf<TKey>(); }
  const TypeInfo& ElementType() const override { return TypeOf<TValue>(); }

  // Main thread, ahead of the untyped events.
  GenericItemEvent OnGenericItemAdd;
  GenericItemEvent OnGenericItemDeleted;
  // At once, on the thread that makes the change; also for the steps of a rollback.
  GenericItemEvent OnGenericItemAddRealTime;
  GenericItemEvent OnGenericItemDeletedRealTime;

 protected:
  static Ref<TValue> Typed(Ref<Object> element) { return Ref<TValue>::FromUntyped(std::move(element)); }

 private:
  void RaiseItemEvent(Core::ItemEvent event, const Reference& key, const Ref<Object>& element) override {
    const GenericItemEvent* events[] = {&OnGenericItemAdd, &OnGenericItemDeleted, &OnGenericItemAddRealTime,
                                        &OnGenericItemDeletedRealTime};
    const GenericItemEvent& raised = *events[static_cast<int>(event)];
    if (!raised.Empty()) raised.Raise(this, key.Get<TKey>(), Typed(element));
  }

  void DropHandlers() override {
    Core::DropHandlers();
    OnGenericItemAdd.Clear();
    OnGenericItemDeleted.Clear();
    OnGenericItemAddRealTime.Clear();
    OnGenericItemDeletedRealTime.Clear();
  }
};

/// Lets a range-for walk a collection through its pointer.
template <class P>
  requires std::derived_from<typename P::Pointee, ICollection>
auto begin(const P& collection) {
  return collection->begin();
}
template <class P>
  requires std::derived_from<typename P::Pointee, ICollection>
auto end(const P& collection) {
  return std::default_sentinel;
}

namespace detail {

template <class Factory, class Item>
using MadeBy = typename std::invoke_result_t<Factory, const Item&>::Pointee;

/// The element class takes the item as its value, as it stands or widened.
template <class E, class Item>
concept TakesAsValue =
    PlainValue<Item> && std::is_same_v<E, Scalar<typename E::ValueType>> &&
    (std::is_same_v<E, ScalarFor<Item>> || (std::is_same_v<E, Int64> && std::is_same_v<Item, uint8_t>) ||
     (std::is_same_v<E, Double> && std::is_integral_v<Item> && !std::is_same_v<Item, bool>));

/// The factory that a collection of Element uses when it is given none: elements stay themselves, and a plain value
/// becomes an Element, or in a collection of Object the scalar that fits it.
template <class Element>
struct DefaultFactory {
  template <PointerTo<Element> P>
  Ref<Element> operator()(const P& element) const {
    return element;
  }
  template <PlainValue P, class E = std::conditional_t<std::is_same_v<Element, Object>, ScalarFor<P>, Element>>
    requires TakesAsValue<E, P>
  Ref<E> operator()(const P& value) const {
    return E::New(typename E::ValueType(value));
  }
};

/// Items with the factory that makes elements of them. A stored element takes a plain item as its value, copies an item
/// that is an element, and gets any other item (a message) by way of a temporary element.
template <class Item, class Factory>
class ConvertedItems final : public ItemSource {
 public:
  explicit ConvertedItems(const Factory& factory) : m_Factory(factory) {}

  /// An lvalue must outlive this source.
  void Add(const Item& item) { m_Items.push_back(&item); }
  void Add(Item&& item) { Add(m_Copies.emplace_back(std::move(item))); }
  int Count() const { return static_cast<int>(m_Items.size()); }

  Ref<Object> Make(int index) const override { return m_Factory(*m_Items[index]); }

  bool Matches(int index, const Object& element) const override {
    if constexpr (kIsPlain) {
      const auto scalar = As<Made>(&element);
      return scalar && scalar->HoldsExactly(typename Made::ValueType(*m_Items[index]));
    } else if constexpr (kIsElement) {
      return element.Equals(*m_Items[index]);
    } else {
      return false;
    }
  }

  void Update(int index, Object& element) const override {
    if constexpr (kIsPlain) {
      Cast<Made>(&element)->SetValue(typename Made::ValueType(*m_Items[index]));
    } else if constexpr (kIsElement) {
      element.Assign(*m_Items[index]);
    } else {
      ICollection::UpdateElementFromTemporary(element, Make(index));
    }
  }

  bool IsAbsent(int index) const override {
    if constexpr (kIsElement) return !*m_Items[index];
    return false;
  }

 private:
  using Made = MadeBy<Factory, Item>;
  static constexpr bool kIsPlain = TakesAsValue<Made, Item>;
  static constexpr bool kIsElement = PointerTo<Item, Object> && std::is_same_v<Factory, DefaultFactory<Made>>;

  const Factory& m_Factory;
  std::vector<const Item*> m_Items;
  std::list<Item> m_Copies;
};

}  // namespace detail

/// A function that makes an element of a collection of Element from an Item, such as a class's `NewCallback`.
template <class Factory, class Element, class Item>
concept FactoryOf = PointerTo<std::invoke_result_t<Factory, const Item&>, Element>;

}  // namespace orvanta

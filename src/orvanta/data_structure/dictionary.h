#pragma once

#include "orvanta/data_structure/collection.h"

namespace orvanta {

class ReadOnlyDictionary;

/// What every Dictionary<TKey, TValue> is, and its face for code that does not know those types. Keys keep the order
/// in which they were added, also across a rollback. No key holds nothing, and nothing is no key: that is an
/// AbsentError.
class ICollectionDictionary : public ICollection {
  REFLECTED(ICollectionDictionary);

  static std::pair<Any, Ref<Object>> ReadItem(const CollectionItem& item) {
    return {item.key.GetValue(), item.element};
  }

 public:
  using Iterator = ItemIterator<std::pair<Any, Ref<Object>>, &ReadItem>;

  Iterator begin() const { return Iterator(Items()); }
  std::default_sentinel_t end() const { return {}; }
  ReadOnlyDictionary Value() const;

  /// As in Dictionary; but a key or an element of the wrong type changes nothing and gives none.
  Ref<Object> SetItem(const Any& key, Ptr<Object> element);
  Ref<Object> DelItem(const Any& key);
  /// Dictionary::SetValue, for items whose type is known only at run time. Keys and elements must be of the right
  /// types.
  void AssignFrom(std::span<const Reference> keys, const ItemSource& source);

 protected:
  ICollectionDictionary();
  ~ICollectionDictionary() override { DropStore(); }

  /// The stored form of a key, if it has the key type exactly.
  virtual std::optional<Reference> ConvertKey(const Any& key) const = 0;

  Ref<Object> PutElement(const Reference& key, Ptr<Object> element);
  Ref<Object> Put(const Reference& key, const ItemSource& source);

 private:
  friend class ReadOnlyDictionary;

  void AssignItems(const CollectionItems& items) override;

  static constexpr size_t kStoreBytes = 384;
  /// Where the store starts out, so that a dictionary with its first items is one piece of memory.
  alignas(std::max_align_t) std::byte m_StoreSpace[kStoreBytes];
};

/// Any dictionary as a map from boxed keys to objects. A key of another type than the dictionary's, an integer of
/// another width too, is a CastError; a described enumeration counts as its underlying integer.
class ReadOnlyDictionary {
 public:
  int Count() const { return m_Dictionary->Count(); }
  bool ContainsKey(const Any& key) const { return static_cast<bool>(TryGetValue(key)); }
  /// None for a missing key.
  Ref<Object> TryGetValue(const Any& key) const;
  /// A missing key is a KeyError.
  Ref<Object> operator[](const Any& key) const;
  std::vector<Any> Keys() const;
  std::vector<Ref<Object>> Values() const;

  ICollectionDictionary::Iterator begin() const { return m_Dictionary->begin(); }
  std::default_sentinel_t end() const { return {}; }

 private:
  friend class ICollectionDictionary;

  explicit ReadOnlyDictionary(const ICollectionDictionary& dictionary) : m_Dictionary(&dictionary) {}

  Ref<const ICollectionDictionary> m_Dictionary;
};

namespace detail {

/// An enumeration other than that of an enumerator element, over the same integer.
template <class Element, class E>
concept OtherEnumOfSameInteger =
    std::is_enum_v<E> && requires { typename Element::ValueType; } && std::is_enum_v<typename Element::ValueType> &&
    !std::is_same_v<typename Element::ValueType, E> &&
    std::is_same_v<std::underlying_type_t<E>, std::underlying_type_t<typename Element::ValueType>>;

}  // namespace detail

/// An observable map to observables: `Dictionary<int64_t, Int64>`, `Dictionary<Uid, Entity>`. TKey is an integer, a
/// Vec2i, a std::string, an Any (boxed values compare by type and value) or a Ref<Object> (by identity).
///
///     for (const auto& [tid, count] : counts) ...
///     counts->SetItem(tid, 7);
///     entities->SetValue(message.entity_map(), DSEntity::NewCallback);
///
/// Wherever a factory may be given, the default one takes elements as they are and makes scalars of plain values.
template <class TKey, class TValue>
class Dictionary final : public Collection<TKey, TValue, ICollectionDictionary> {
  REFLECTED(Dictionary);

  using Base = Collection<TKey, TValue, ICollectionDictionary>;
  using Default = detail::DefaultFactory<TValue>;
  template <class Pairs>
  using ItemOf = std::remove_cvref_t<decltype(std::declval<std::ranges::range_value_t<const Pairs>>().second)>;

 public:
  using Key = TKey;
  using Entry = std::pair<TKey, Ref<TValue>>;

 private:
  static Entry ReadItem(const CollectionItem& item) { return {item.key.Get<TKey>(), Base::Typed(item.element)}; }

 public:
  using Iterator = ItemIterator<Entry, &ReadItem>;

  /// What the outermost commit did to the dictionary, each key once.
  struct Changes {
    std::vector<Entry> written;  ///< Present, and added or changed within.
    std::vector<TKey> removed;   ///< Present before the transaction, and no longer.
  };

  static Ref<Dictionary> New() {
    return Object::TakeOrMake<Dictionary>(s_Pool, [] { return new Dictionary; });
  }
  template <std::ranges::input_range Pairs, FactoryOf<TValue, ItemOf<Pairs>> Factory = Default>
  static Ref<Dictionary> New(const Pairs& pairs, Factory newCallback = {}) {
    Ref<Dictionary> dictionary = New();
    for (const auto& pair : pairs) dictionary->SetItem(pair.first, newCallback(pair.second));
    return dictionary;
  }

  Iterator begin() const { return Iterator(this->Items()); }
  /// A copy of the contents.
  std::vector<Entry> Value() const { return TypedEntries(*this->Items()); }

  /// None for a missing key.
  Ref<TValue> GetItem(const TKey& key) const { return Base::Typed(this->Find(Stored(key))); }
  bool ContainsKey(const TKey& key) const { return static_cast<bool>(GetItem(key)); }

  std::vector<TKey> Keys() const {
    std::vector<TKey> keys;
    CollectKeys(keys);
    return keys;
  }
  std::vector<Ref<TValue>> Values() const {
    std::vector<Ref<TValue>> elements;
    CollectValues(elements);
    return elements;
  }
  /// These two append.
  void CollectKeys(std::vector<TKey>& keys) const {
    for (Entry entry : *this) keys.push_back(std::move(entry.first));
  }
  void CollectValues(std::vector<Ref<TValue>>& elements) const {
    for (Entry entry : *this) elements.push_back(std::move(entry.second));
  }

  /// Stores the element under a new key; copies its value into the element of a present key; with none, deletes the
  /// key. Returns the element that the key held before.
  Ref<TValue> SetItem(const TKey& key, Ptr<TValue> element) {
    return Base::Typed(this->PutElement(Stored(key), element));
  }
  /// Writes a plain value into the key's element, or makes one. An element of another class is a CastError.
  template <PlainValue P, FactoryOf<TValue, P> Factory = Default>
  Ref<TValue> SetItem(const TKey& key, const P& value, Factory newCallback = {}) {
    detail::ConvertedItems<P, Factory> source(newCallback);
    source.Add(value);
    return Base::Typed(this->Put(Stored(key), source));
  }
  /// An enumerator of another enumeration over the same integer is taken as the element's enumerator of those bits.
  template <class E, class Factory = Default>
    requires detail::OtherEnumOfSameInteger<TValue, E> && FactoryOf<Factory, TValue, typename TValue::ValueType>
  Ref<TValue> SetItem(const TKey& key, E value, Factory newCallback = {}) {
    return SetItem(key, static_cast<typename TValue::ValueType>(static_cast<std::underlying_type_t<E>>(value)),
                   newCallback);
  }
  Ref<TValue> DelItem(const TKey& key) { return Base::Typed(this->Remove(Stored(key))); }

  /// Brings the dictionary in line with a range of (key, item) pairs: removes the keys that it lacks, adds its new ones
  /// in its order, and updates the rest in place. Raises one value-changed event, and only if something differed.
  template <std::ranges::input_range Pairs, FactoryOf<TValue, ItemOf<Pairs>> Factory = Default>
  void SetValue(const Pairs& pairs, Factory newCallback = {}) {
    std::vector<Reference> keys;
    detail::ConvertedItems<ItemOf<Pairs>, Factory> source(newCallback);
    for (auto&& pair : pairs) {
      keys.push_back(Stored(pair.first));
      source.Add(std::forward<decltype(pair)>(pair).second);
    }
    this->AssignFrom(keys, source);
  }
  /// The same from another dictionary, whose new elements the two then share; none empties this one.
  void SetValue(Ptr<const Dictionary> other) { this->Assign(other); }

  /// For a participant's Commit at the outermost layer; empty at any other time. Costs what has changed.
  Changes CommittedChanges() const {
    const auto changed = this->ChangedInCommit(false);
    Changes changes{TypedEntries(changed.written)};
    for (const CollectionItem& item : changed.removed) changes.removed.push_back(item.key.template Get<TKey>());
    return changes;
  }

 private:
  static void Describe(DescriptionOf<Dictionary> type) {
    detail::NameObservable(type, "Dictionary", {&TypeOf<TKey>(), &TypeOf<TValue>()});
  }

  static Reference Stored(const TKey& key) {
    if constexpr (std::is_same_v<TKey, Any> || std::is_base_of_v<RefBase, TKey>) {
      if (!Any(key).HasValue()) ThrowAbsent("key");
    }
    return Reference::New(key);
  }

  static std::vector<Entry> TypedEntries(const CollectionItems& items) {
    std::vector<Entry> entries;
    entries.reserve(items.size());
    for (const CollectionItem& item : items) entries.push_back(ReadItem(item));
    return entries;
  }

  Dictionary() = default;
  SparePool& Pool() const override { return s_Pool; }

  std::optional<Reference> ConvertKey(const Any& key) const override {
    if (key.HasValue() && !std::is_same_v<TKey, Any> && !key.Is<TKey>()) return std::nullopt;
    return Stored(key.Get<TKey>());
  }

  [[clang::no_destroy]] static constinit inline SparePool s_Pool;
};

/// The dictionaries that are compiled once, and that content may name without any code using them.
#define ORVANTA_COMMON_DICTIONARIES(DO) \
  DO(int64_t, Object)                   \
  DO(int64_t, Boolean)                  \
  DO(int64_t, Int64)                    \
  DO(int64_t, Double)                   \
  DO(int64_t, String)                   \
  DO(int32_t, Object)                   \
  DO(std::string, Object)               \
  DO(std::string, String)               \
  DO(Any, Object)                       \
  DO(Ref<Object>, Object)

#define ORVANTA_EXTERN_DICTIONARY(TKey, TValue)                          \
  extern template class Collection<TKey, TValue, ICollectionDictionary>; \
  extern template class Dictionary<TKey, TValue>;
ORVANTA_COMMON_DICTIONARIES(ORVANTA_EXTERN_DICTIONARY)
#undef ORVANTA_EXTERN_DICTIONARY

}  // namespace orvanta

#pragma once

#include "rules/common.h"
#include "rules/structure/any_value.h"

namespace rules {

/// A wrapper that gives one collection the form of a record, and with it a name and a message.
class IDSExtension {
 public:
  /// The collection. For one of DSAnyValue, a new List<Object> or Dictionary<int64_t, Object> of the values that they
  /// hold; where one holds nothing, the list has an empty position and the dictionary no key.
  virtual Ref<Object> ExtensionValue() const = 0;

 protected:
  ~IDSExtension() = default;
};

class IDSExtensionClear {
 public:
  /// Leaves the collection to whoever took ExtensionValue, so that recycling the wrapper does not touch it.
  virtual void Clear() = 0;

 protected:
  ~IDSExtensionClear() = default;
};

template <class TCollection>
struct DSExtensionData {
  Ref<TCollection> Value;
  RECORD_FIELDS(Value)
};

Ref<Object> HeldValues(const List<DSAnyValue>& values);
Ref<Object> HeldValues(const Dictionary<int64_t, DSAnyValue>& values);

/// The base of the wrappers in records/extensions.h. M has one field, which mirrors the collection.
///
/// Recycling one spares its elements, with two exceptions: a collection of collections recycles its leaves, and one of
/// DSAnyValue recycles those without the values that they hold.
template <class TRecord, class TCollection, class M>
class DSExtension : public MessageRecord<TRecord, DSExtensionData<TCollection>, M>,
                    public IDSExtension,
                    public IDSExtensionClear {
  using Element = TCollection::Element;
  static constexpr bool kHoldsAnyValues = std::is_same_v<Element, DSAnyValue>;

 public:
  using Data = DSExtensionData<TCollection>;
  using CollectionType = TCollection;

  Ref<Object> ExtensionValue() const override {
    if constexpr (kHoldsAnyValues) {
      return HeldValues(*this->Get(&Data::Value));
    } else {
      return this->Get(&Data::Value);
    }
  }

  /// Until its next read the wrapper holds no collection.
  void Clear() override {
    if constexpr (!kHoldsAnyValues) this->ForgetMembers();
  }

 private:
  void ResetForRecycle() override {
    const Ref<TCollection> collection = this->Peek(&Data::Value);
    if (!collection) return this->RecycleMembers();
    if constexpr (kHoldsAnyValues) {
      for (const auto items = collection->Items(); const CollectionItem& item : *items) {
        if (item.element) Cast<DSAnyValue>(item.element)->ClearValue();
      }
    }
    if constexpr (kHoldsAnyValues || std::is_base_of_v<ICollection, Element>) RecycleLeaves(collection);
    this->RecycleMembers();
  }
};

}  // namespace rules

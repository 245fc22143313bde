// Providers that others write into: controls, loaders and game code.
#pragma once

#include "binding/base/borrowing_provider.h"
#include "binding/base/data_provider_of.h"
#include "binding/common.h"

namespace binding {

/// Owns one observable, and keeps it when its last dependent leaves. A write copies into that object; a value of
/// another class is a CastError. A collection takes the very elements of the one written to it. While the storage has
/// no value, as before it is awake, writes are ignored.
class DPStorage : public DataProvider {
  REFLECTED(DPStorage);

 public:
  bool AutoDispose() const override { return false; }

  /// Integers go into an Int64, reals into a Double.
  template <PlainValue P>
  void SetValue(const P& value) {
    using Stored = ScalarFor<P>;
    if (Ptr<Stored> stored = Cast<Stored>(Value())) stored->SetValue(typename Stored::ValueType(value));
  }
  /// Takes that observable's value, or the default for none.
  virtual void SetValue(Ptr<Object> value);
  /// Takes what Object::SetValue takes.
  virtual void SetBoxedValue(const Any& value);
  /// Replaces the content of a stored collection: `SetContent<List<Int64>>(tids)`.
  template <std::derived_from<ICollection> Stored, class Items, class... Factory>
  void SetContent(const Items& items, Factory... newCallback) {
    const Ptr<Stored> stored = Cast<Stored>(Value());
    if (!stored) return;
    if constexpr (sizeof...(Factory) == 0 && !kIsScalar<typename Stored::Element>) {
      ShareContent(Stored::New(items));
    } else {
      stored->SetValue(items, newCallback...);
    }
  }

 private:
  /// Assigning to the stored collection would write into the elements that it has, and those are somebody else's.
  void ShareContent(Ptr<Object> source);
};

/// What a scalar holds until it is configured or written: zero or empty, but white for a colour.
template <class T>
PlainOf<T> InitialValue() {
  if constexpr (std::is_same_v<T, Color>) return Rgba{1, 1, 1, 1};
  return {};
}

template <class T>
class DPStorageFor final : public DataProviderOf<T, DPStorage> {
  REFLECTED(DPStorageFor);

  Ref<Object> Initialize() override { return T::New(InitialValue<T>()); }
};

using DPStorageForBool = DPStorageFor<Boolean>;
using DPStorageForInt64 = DPStorageFor<Int64>;
using DPStorageForDouble = DPStorageFor<Double>;
using DPStorageForString = DPStorageFor<String>;
using DPStorageForColor = DPStorageFor<Color>;
using DPStorageForVector2 = DPStorageFor<Vector2>;
using DPStorageForVector2Int = DPStorageFor<Vector2Int>;
using DPStorageForVector3 = DPStorageFor<Vector3>;
using DPStorageForVector3Int = DPStorageFor<Vector3Int>;

/// Stores a collection of the class that `typeName` names. It shares the elements it is given, and recycles none.
class DPStorageForCollection : public DPStorage {
  REFLECTED(DPStorageForCollection);

 public:
  std::string typeName;

  void Clear();

 private:
  Ref<Object> Initialize() override;
};

class DPStorageForList : public DPStorageForCollection {
  REFLECTED(DPStorageForList);

 public:
  const TypeInfo& Type() const override;

  void Add(Ptr<Object> value);
  void Delete(int index);
};

/// A key is given as an observable. Unless the dictionary is keyed by observables, it stands for its plain value.
class DPStorageForDictionary : public DPStorageForCollection {
  REFLECTED(DPStorageForDictionary);

 public:
  const TypeInfo& Type() const override;

  using DPStorage::SetValue;
  /// The object takes the place of the key's element, rather than being copied into it.
  void SetValue(Ptr<Object> key, Ptr<Object> value);
  void Delete(Ptr<Object> key);
};

/// Stores no copy: the object that it is given becomes its value. Plain values are written into that object.
class DPStorageForAny : public BorrowingProvider<DPStorage> {
  REFLECTED(DPStorageForAny);

 public:
  const TypeInfo& Type() const override { return m_Type ? *m_Type : TypeOf<Object>(); }
  void SetType(const TypeInfo* type) { m_Type = type; }

  using DPStorage::SetValue;
  void SetValue(Ptr<Object> value) override { Borrow(value); }
  void SetBoxedValue(const Any& value) override { Borrow(value.Get<Ref<Object>>()); }

 private:
  const TypeInfo* m_Type = nullptr;
};

}  // namespace binding

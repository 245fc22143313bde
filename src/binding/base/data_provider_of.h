// The typed bases of providers and decorators. See docs/logic/binding.md.
#pragma once

#include "binding/base/data_provider.h"
#include "binding/common.h"

#include <unordered_set>

namespace binding {

/// Makes the list hold exactly these objects, by identity. Those that stay in order raise no events, and no element is
/// written to: unlike List::SetValue, it is safe for elements that belong to somebody else.
void ShareElements(ICollectionList& list, const std::vector<Ref<Object>>& elements);

/// The same for a dictionary.
template <class TKey, class TValue>
void ShareElements(Dictionary<TKey, TValue>& map, const OrderedMap<TKey, Ref<TValue>>& entries) {
  for (const auto& [key, element] : map) {
    if (!Same(entries.GetOr(key), element)) map.DelItem(key);
  }
  for (const auto& [key, element] : entries) {
    if (!map.ContainsKey(key)) map.SetItem(key, element);
  }
}

template <class T>
constexpr bool kIsScalar = false;
template <class T>
constexpr bool kIsScalar<Scalar<T>> = true;

/// The plain form in which a provider states a value of class T: the number for an Int64, a std::vector for a List, an
/// OrderedMap for a Dictionary. Their elements are plain too if they are scalars, and otherwise Refs that are shared.
template <class T>
struct Plain {
  using Type = Ref<T>;
};
template <class T>
using PlainOf = Plain<T>::Type;
template <class T>
struct Plain<Scalar<T>> {
  using Type = T;
};
template <class T>
struct Plain<List<T>> {
  using Type = std::vector<std::conditional_t<kIsScalar<T>, PlainOf<T>, Ref<T>>>;
};
template <class TKey, class T>
struct Plain<Dictionary<TKey, T>> {
  using Type = OrderedMap<TKey, std::conditional_t<kIsScalar<T>, PlainOf<T>, Ref<T>>>;
};

/// Brings a scalar or a collection up to date in place, so that only what differs raises events.
template <class T>
void UpdateInPlace(T& target, const PlainOf<T>& value) {
  if constexpr (!std::derived_from<T, ICollection>) {
    target.SetValue(value);
  } else if constexpr (kIsScalar<typename T::Element>) {
    target.SetValue(value);
  } else if constexpr (std::derived_from<T, ICollectionList>) {
    ShareElements(target, {value.begin(), value.end()});
  } else {
    ShareElements(target, value);
  }
}

/// Subscriptions to whatever a computation read, which last until the next one is over.
class ReadTracker {
 public:
  void Track(DataRendering& component, Ptr<Object> obj);
  /// Ends the subscriptions that were not renewed since the last call.
  void EndRound(DataRendering& component);
  void Clear() { m_Renewed.Clear(); }

 private:
  OrderedMap<Ref<Object>, bool> m_Renewed;
};

/// A provider of a T.
template <class T, class Base = DataProvider>
class DataProviderOf : public Base {
  REFLECTED(DataProviderOf);

 public:
  const TypeInfo& Type() const override { return TypeOf<T>(); }

 protected:
  /// Its own value; none outside the time from Initialize to Dispose.
  Ptr<T> Result() const { return Cast<T>(this->CurrentValue()); }

  /// Writes into its own value, if it has one.
  void Publish(const PlainOf<T>& value) {
    if (Ptr<T> result = Result()) UpdateInPlace(*result, value);
  }
  /// The same, but only when that differs from it: every assignment, even of the same value, is announced to whoever
  /// records them, which a value polled frame after frame must not flood.
  void PublishIfChanged(const PlainOf<T>& value)
    requires(!std::derived_from<T, ICollection>)
  {
    if (Ptr<T> result = Result(); result && result->Value() != value) result->SetValue(value);
  }
};

/// A provider that makes its value afresh whenever what it watches changes, a value or a collection's items: its
/// dependents hear of a rebuild and get a new value object. For a value that is found rather than computed, or that may
/// be none; a computed one says RebuildsOnChange instead.
template <class T, class Base = DataProvider>
class RebuiltProvider : public DataProviderOf<T, Base> {
  REFLECTED(RebuiltProvider);

 protected:
  void OnValueChange() override { this->ReDoInitialize(); }
  void OnItemAdd() override { this->ReDoInitialize(); }
  void OnItemDeleted() override { this->ReDoInitialize(); }
};

/// A component that computes from its relied inputs and from whatever else it reads, and computes again when one of
/// them changes, its items included. What a round no longer reads it no longer hears.
template <class Base>
class ReadTracking : public Base {
 protected:
  /// For the computation: computes again when this observable changes, be it a scalar or a collection's items.
  /// Returns it.
  template <class P>
  P Track(P obj) {
    m_Tracker.Track(*this, obj);
    return obj;
  }

  /// At Initialize, before the first round: watches the relied inputs, and forgets what an earlier life read.
  void StartReading() {
    m_Tracker.Clear();
    this->WatchInputs();
  }
  /// One round: what `compute` gives, after which what it did not read again is no longer heard.
  template <class Compute>
  auto ReadRound(Compute compute) {
    auto value = compute();
    m_Tracker.EndRound(*this);
    return value;
  }
  /// A relied input, its items or something it read changed.
  virtual void OnReadChange() = 0;

  void OnValueChange() override { OnReadChange(); }
  void OnItemAdd() override { OnReadChange(); }
  void OnItemDeleted() override { OnReadChange(); }

 private:
  ReadTracker m_Tracker;
};

/// A provider whose value is a function of its inputs: it says Compute, and the rest follows. The value object stays
/// the same, and is brought up to date when a relied input changes and whenever Refresh is called; or, where
/// RebuildsOnChange says so, a change makes a new one; or, for a list where RefillsOnChange says so, a change empties
/// the same list and fills it with new elements.
template <class T, class Base = DataProvider>
class ComputedProvider : public ReadTracking<DataProviderOf<T, Base>> {
  REFLECTED(ComputedProvider);

 protected:
  virtual PlainOf<T> Compute() = 0;
  /// Before the first Compute: the place for Listen, WatchItems, Follow and timers.
  virtual void Subscribe() {}

  void Refresh() { PublishOwn(ComputeTracked()); }
  /// The same, written only when it differs.
  void RefreshIfChanged()
    requires(!std::derived_from<T, ICollection>)
  {
    this->PublishIfChanged(ComputeTracked());
  }

  /// Whether a change makes a new value object, which the dependents hear of as a rebuild, rather than bringing this
  /// one up to date in place: for a value that they keep by identity.
  virtual bool RebuildsOnChange() const { return false; }
  /// Whether a change empties the same list, leaving its old elements whole, and appends new elements: the dependents
  /// keep the list by identity and hear the emptying and each addition, while an element held from before keeps its
  /// value. Only a list value can say so; RebuildsOnChange comes first.
  virtual bool RefillsOnChange() const { return false; }
  /// Whether a change writes each position of the list in place and appends what it lacks before the surplus goes,
  /// one element after another at the first surplus position, rather than from the end and ahead of the writes. Only
  /// a list of scalars can say so; RebuildsOnChange and RefillsOnChange come first.
  virtual bool TrimsAfterWriting() const { return false; }
  /// Whether the elements of its list or dictionary are its own, made from the plain values it computes: those that a
  /// change sheds, and all of them when the value goes, are then recycled after the frame's data events. Elements that
  /// a refill empties are left whole.
  virtual bool OwnsElements() const { return false; }

  void Dispose() override {
    if constexpr (std::derived_from<T, ICollection>) {
      if (OwnsElements()) DataProvider::RecycleElements(this->Result());
    }
  }

  Ref<Object> Initialize() override {
    this->StartReading();
    Subscribe();
    const PlainOf<T> value = ComputeTracked();
    Ref<T> result = T::New();
    UpdateInPlace(*result, value);
    return result;
  }

 private:
  void OnReadChange() override {
    if (RebuildsOnChange()) return this->ReDoInitialize();
    if constexpr (std::derived_from<T, ICollectionList>) {
      if (RefillsOnChange()) return Refill(ComputeTracked());
      if constexpr (kIsScalar<typename T::Element>) {
        if (TrimsAfterWriting()) return WriteThenTrim(ComputeTracked());
      }
    }
    Refresh();
  }
  void PublishOwn(const PlainOf<T>& value) {
    if constexpr (std::derived_from<T, ICollection>) {
      const Ptr<T> result = this->Result();
      if (result && OwnsElements()) {
        const auto before = result->Items();
        this->Publish(value);
        std::unordered_set<Ref<Object>> kept;
        const auto after = result->Items();
        for (const CollectionItem& item : *after) kept.insert(item.element);
        for (const CollectionItem& item : *before) {
          if (!kept.contains(item.element)) DataProvider::Recycle(item.element);
        }
        return;
      }
    }
    this->Publish(value);
  }
  void WriteThenTrim(const PlainOf<T>& value) {
    const Ptr<T> result = this->Result();
    if (!result) return;
    const int count = static_cast<int>(value.size());
    // The surplus is written its own values, which leaves it as it is until it goes.
    PlainOf<T> written = value;
    for (int index = count; index < result->Count(); ++index) written.push_back(result->GetItem(index)->Value());
    result->SetValue(written);
    while (result->Count() > count) {
      const Ref<Object> shed = result->DelItem(count);
      if (OwnsElements()) DataProvider::Recycle(shed);
    }
  }
  void Refill(const PlainOf<T>& value) {
    const Ptr<T> result = this->Result();
    if (!result) return;
    result->ClearAndRecycle();
    for (const auto& each : value) {
      if constexpr (kIsScalar<typename T::Element>) {
        result->AddItem(T::Element::New(each));
      } else {
        result->AddItem(each);
      }
    }
  }
  PlainOf<T> ComputeTracked() {
    return this->ReadRound([this] { return Compute(); });
  }
};

/// A decorator that accepts values of the Sources' classes.
template <class... Sources>
class DecoratorFrom : public DataDecorator {
  REFLECTED(DecoratorFrom);

 public:
  Types SourceType() const override { return TypesOf<Sources...>(); }
};

template <class T, class... Sources>
using DataDecoratorOf = DataProviderOf<T, DecoratorFrom<Sources...>>;
template <class T, class... Sources>
using ComputedDecorator = ComputedProvider<T, DecoratorFrom<Sources...>>;
template <class T, class... Sources>
using RebuiltDecorator = RebuiltProvider<T, DecoratorFrom<Sources...>>;

}  // namespace binding

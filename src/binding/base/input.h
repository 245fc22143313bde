#pragma once

#include "binding/common.h"
#include "orvanta/data_structure/observables.h"

namespace binding {

class DataProvider;

/// The provider's value; none if it has none, or there is no provider.
Ptr<Object> ProvidedValue(Ptr<DataProvider> provider);

/// A field that points at a provider of T, and reads as its value. Reading lets the provider initialise; a value of
/// another class is a CastError.
///
///     Input<Int64> dpTid;            *dpTid is the number
///     Input<List<Resource>> dpBag;   dpBag->Count(), for (const Ref<Resource>& stack : dpBag.Value())
///
/// It tests true when it names a provider. Only a relied input is sure to have a value.
template <class T = Object, class ProviderClass = DataProvider>
class Input : public Weak<ProviderClass> {
 public:
  using Weak<ProviderClass>::Weak;

  Ptr<ProviderClass> Provider() const { return this->Get(); }
  Ptr<T> Value() const { return Cast<T>(ProvidedValue(Provider())); }

  /// These two throw when there is no value.
  Ptr<T> operator->() const { return Value(); }
  auto operator*() const { return Value()->Value(); }

  template <class Scalar = T>
  Scalar::ValueType Or(typename Scalar::ValueType fallback) const {
    const Ptr<T> value = Value();
    return value ? value->Value() : fallback;
  }
};

}  // namespace binding

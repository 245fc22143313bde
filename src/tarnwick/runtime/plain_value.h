#pragma once

#include "orvanta/data_structure/observables.h"
#include "tarnwick/common.h"

namespace tarnwick {

/// An observable in the form that flow memory holds: a scalar's value, a std::vector for a list, an OrderedMap for a
/// dictionary, and a record itself. None gives 0, empty or none.
template <class T>
auto ToPlain(const Ref<T>& observable) {
  if constexpr (std::is_base_of_v<ICollectionList, T>) {
    std::vector<decltype(ToPlain(Ref<typename T::Element>()))> items;
    if (!observable) return items;
    for (const auto& element : observable) items.push_back(ToPlain(element));
    return items;
  } else if constexpr (std::is_base_of_v<ICollectionDictionary, T>) {
    OrderedMap<typename T::Key, decltype(ToPlain(Ref<typename T::Element>()))> items;
    if (!observable) return items;
    for (const auto& [key, element] : observable) items.Add(key, ToPlain(element));
    return items;
  } else if constexpr (requires { requires std::is_same_v<T, Scalar<typename T::ValueType>>; }) {
    return ValueOf(observable);
  } else {
    return observable;
  }
}

}  // namespace tarnwick

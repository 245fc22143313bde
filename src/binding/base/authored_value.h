#pragma once

#include "binding/base/data_provider_of.h"
#include "binding/common.h"

namespace binding {

/// A value fixed when the scene is authored, given as it stands. Each leaf describes `value` under its own data name
/// (`.Field(FIELD_AS(value, "type"), ...)`), as content knows it.
template <class T>
class AuthoredValue : public ComputedProvider<T> {
 public:
  PlainOf<T> value{};

 private:
  PlainOf<T> Compute() override { return value; }
};

}  // namespace binding

#pragma once

#include "orvanta/resource/resource.h"
#include "tarnwick/data_rendering/base/data_provider_of.h"

namespace tarnwick {

/// Registers a template for each class that a property or a field can have: `name` for any Object, then
/// `name` + "ForBoolean" and so on. Call it from ON_LOAD.
template <template <class> class Family>
void DescribeForValueTypes(const std::string& name, std::string_view library = ISLAND_LIBRARY) {
  DescribeAs<Family<Object>>(name, library);
  DescribeAs<Family<Boolean>>(name + "ForBoolean", library);
  DescribeAs<Family<List<Boolean>>>(name + "ForBooleanList", library);
  DescribeAs<Family<Double>>(name + "ForDouble", library);
  DescribeAs<Family<List<Double>>>(name + "ForDoubleList", library);
  DescribeAs<Family<Int64>>(name + "ForInt64", library);
  DescribeAs<Family<Dictionary<int64_t, Boolean>>>(name + "ForInt64BooleanMap", library);
  DescribeAs<Family<Dictionary<int64_t, Double>>>(name + "ForInt64DoubleMap", library);
  DescribeAs<Family<Dictionary<int64_t, Int64>>>(name + "ForInt64Int64Map", library);
  DescribeAs<Family<List<Int64>>>(name + "ForInt64List", library);
  DescribeAs<Family<Dictionary<int64_t, Resource>>>(name + "ForInt64ResourceMap", library);
  DescribeAs<Family<Dictionary<int64_t, String>>>(name + "ForInt64StringMap", library);
  DescribeAs<Family<Resource>>(name + "ForResource", library);
  DescribeAs<Family<List<Resource>>>(name + "ForResourceList", library);
  DescribeAs<Family<String>>(name + "ForString", library);
  DescribeAs<Family<List<String>>>(name + "ForStringList", library);
}

/// The family of a provider class that does all the work, and lacks only its Type: `Typed<DDMapValueBase>::For`.
template <class Base>
struct Typed {
  template <class T>
  using For = DataProviderOf<T, Base>;
};

/// The observable class that a `typeName` field names, or else Object.
const TypeInfo& ValueTypeNamed(std::string_view typeName);

/// The value if it is of that class, or none; anything else is a CastError.
Ref<Object> RequireValueType(Ref<Object> value, const TypeInfo& type);

}  // namespace tarnwick

#pragma once

#include "binding/base/data_provider_of.h"
#include "binding/common.h"
#include "orvanta/resource/resource.h"

namespace binding {

/// Registers one member of a family. Without a `menu` it has no menu entry.
void DescribeFamilyMember(const TypeInfo& type, std::string name, std::string_view menu, std::string_view menuSuffix,
                          std::string_view library);

/// Registers a template for each class that a property or a field can have, as `name` + "ForBoolean" and so on.
template <template <class> class Family>
void DescribeTypedForms(const std::string& name, std::string_view menu = {},
                        std::string_view library = ISLAND_LIBRARY) {
  auto describe = [&](const TypeInfo& type, const char* suffix, std::string_view menuSuffix) {
    DescribeFamilyMember(type, name + suffix, menu, menuSuffix, library);
  };
  describe(TypeOf<Family<Boolean>>(), "ForBoolean", "[布尔值]");
  describe(TypeOf<Family<List<Boolean>>>(), "ForBooleanList", "[布尔值列表]");
  describe(TypeOf<Family<Double>>(), "ForDouble", "[浮点数]");
  describe(TypeOf<Family<List<Double>>>(), "ForDoubleList", "[浮点数列表]");
  describe(TypeOf<Family<Int64>>(), "ForInt64", "[整数]");
  describe(TypeOf<Family<Dictionary<int64_t, Boolean>>>(), "ForInt64BooleanMap", "[整数-布尔值集合]");
  describe(TypeOf<Family<Dictionary<int64_t, Double>>>(), "ForInt64DoubleMap", "[整数-浮点数集合]");
  describe(TypeOf<Family<Dictionary<int64_t, Int64>>>(), "ForInt64Int64Map", "[整数-整数集合]");
  describe(TypeOf<Family<List<Int64>>>(), "ForInt64List", "[整数列表]");
  describe(TypeOf<Family<Dictionary<int64_t, Resource>>>(), "ForInt64ResourceMap", "[整数-资源数据集合]");
  describe(TypeOf<Family<Dictionary<int64_t, String>>>(), "ForInt64StringMap", "[整数-字符串集合]");
  describe(TypeOf<Family<Resource>>(), "ForResource", "[资源数据]");
  describe(TypeOf<Family<List<Resource>>>(), "ForResourceList", "[资源数据列表]");
  describe(TypeOf<Family<String>>(), "ForString", "[字符串]");
  describe(TypeOf<Family<List<String>>>(), "ForStringList", "[字符串列表]");
}

/// The same, and `name` itself for any Object. Call either from ON_LOAD.
template <template <class> class Family>
void DescribeForValueTypes(const std::string& name, std::string_view menu = {},
                           std::string_view library = ISLAND_LIBRARY) {
  DescribeFamilyMember(TypeOf<Family<Object>>(), name, menu, "", library);
  DescribeTypedForms<Family>(name, menu, library);
}

/// The family of a provider class that does all the work, and lacks only its Type: `Typed<DDMapValueBase>::For`.
template <class Base>
struct Typed {
  template <class T>
  using For = DataProviderOf<T, Base>;
};

/// The observable class that a `typeName` field names, or else the fallback.
const TypeInfo& ValueTypeNamed(std::string_view typeName, const TypeInfo& fallback = TypeOf<Object>());

/// The value if it is of that class, or none; anything else is a CastError.
Ref<Object> RequireValueType(Ref<Object> value, const TypeInfo& type);

/// True for none, and for a scalar that is zero, false or the empty text.
bool IsEmptyValue(Ptr<const Object> value);

}  // namespace binding

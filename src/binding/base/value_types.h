#pragma once

#include <initializer_list>
#include <span>

#include "binding/base/data_provider_of.h"
#include "binding/common.h"
#include "orvanta/resource/resource.h"

namespace binding {

/// Registers one member of a family. Without a `menu` it has no menu entry.
void DescribeFamilyMember(const TypeInfo& type, std::string name, std::string_view menu, std::string_view menuSuffix,
                          std::string_view library);

/// The whole names of a family's members, written out where the family is registered so that a search for a name that
/// content uses finds the family.
using FamilyNames = std::initializer_list<std::string_view>;

/// What a member of a family adds to the family's name, and to its menu entry.
struct FamilyForm {
  std::string_view suffix;
  std::string_view menuSuffix;
};

/// `name`, which must be `stem` + `suffix`; anything else is an Error that says the name.
std::string_view FamilyMemberName(std::string_view name, std::string_view stem, std::string_view suffix);

/// Registers a family whose members are the `types` in the order of the `forms`, one of the `names` each. The family's
/// stem is the first name less the first form's suffix; a name that is not the stem and its form's suffix, or a count
/// of names other than that of the forms, is an Error that says the name.
void DescribeFamily(FamilyNames names, std::span<const FamilyForm> forms, std::span<const TypeInfo* const> types,
                    std::string_view menu, std::string_view library);

/// The classes that a property or a field can have, with the family's member for any Object first.
inline constexpr FamilyForm kValueTypeForms[] = {
    {"", ""},
    {"ForBoolean", "[布尔值]"},
    {"ForBooleanList", "[布尔值列表]"},
    {"ForDouble", "[浮点数]"},
    {"ForDoubleList", "[浮点数列表]"},
    {"ForInt64", "[整数]"},
    {"ForInt64BooleanMap", "[整数-布尔值集合]"},
    {"ForInt64DoubleMap", "[整数-浮点数集合]"},
    {"ForInt64Int64Map", "[整数-整数集合]"},
    {"ForInt64List", "[整数列表]"},
    {"ForInt64ResourceMap", "[整数-资源数据集合]"},
    {"ForInt64StringMap", "[整数-字符串集合]"},
    {"ForResource", "[资源数据]"},
    {"ForResourceList", "[资源数据列表]"},
    {"ForString", "[字符串]"},
    {"ForStringList", "[字符串列表]"},
};

/// Registers a family of the value classes by DescribeFamily, in the order of kValueTypeForms. Its typed members share
/// the `typedStem`, which is the name of its member for any Object and "For"; a stem that is not is an Error that says
/// it, and registers none of them.
void DescribeValueTypeFamily(std::string_view typedStem, FamilyNames names, std::span<const TypeInfo* const> types,
                             std::string_view menu, std::string_view library);

/// DescribeValueTypeFamily for the members of a class template, `Family<Object>` first. The family is named by its
/// typed stem ("...DPListElementFor"), and `names` holds the whole name of each member ("...DPListElement",
/// "...DPListElementForBoolean" and so on). Call it from ON_LOAD.
template <template <class> class Family>
void DescribeForValueTypes(std::string_view typedStem, FamilyNames names, std::string_view menu = {},
                           std::string_view library = ISLAND_LIBRARY) {
  // The classes by the names that the typed members' suffixes give them.
  using BooleanList = List<Boolean>;
  using DoubleList = List<Double>;
  using Int64BooleanMap = Dictionary<int64_t, Boolean>;
  using Int64DoubleMap = Dictionary<int64_t, Double>;
  using Int64Int64Map = Dictionary<int64_t, Int64>;
  using Int64List = List<Int64>;
  using Int64ResourceMap = Dictionary<int64_t, Resource>;
  using Int64StringMap = Dictionary<int64_t, String>;
  using ResourceList = List<Resource>;
  using StringList = List<String>;
  static const TypeInfo* const types[] = {
      &TypeOf<Family<Object>>(),          &TypeOf<Family<Boolean>>(),          &TypeOf<Family<BooleanList>>(),
      &TypeOf<Family<Double>>(),          &TypeOf<Family<DoubleList>>(),       &TypeOf<Family<Int64>>(),
      &TypeOf<Family<Int64BooleanMap>>(), &TypeOf<Family<Int64DoubleMap>>(),   &TypeOf<Family<Int64Int64Map>>(),
      &TypeOf<Family<Int64List>>(),       &TypeOf<Family<Int64ResourceMap>>(), &TypeOf<Family<Int64StringMap>>(),
      &TypeOf<Family<Resource>>(),        &TypeOf<Family<ResourceList>>(),     &TypeOf<Family<String>>(),
      &TypeOf<Family<StringList>>(),
  };
  DescribeValueTypeFamily(typedStem, names, types, menu, library);
}

/// The family of a provider class that does all the work, and lacks only its Type: `Typed<DDMapValueBase>::For`.
template <class Base>
struct Typed {
  template <class T>
  using For = DataProviderOf<T, Base>;
};

/// The class that a type-name field names as "module|Full.Name", or null. A name without the module and its bar names
/// nothing, even where it is a class's full name.
const TypeInfo* TypeNamed(std::string_view typeName);

/// The observable class that a `typeName` field names, as TypeNamed reads it, or else the fallback.
const TypeInfo& ValueTypeNamed(std::string_view typeName, const TypeInfo& fallback = TypeOf<Object>());

/// The value if it is of that class, or none; anything else is a CastError.
Ref<Object> RequireValueType(Ref<Object> value, const TypeInfo& type);

/// True for none, and for a scalar that is zero, false or the empty text.
bool IsEmptyValue(Ptr<const Object> value);

}  // namespace binding

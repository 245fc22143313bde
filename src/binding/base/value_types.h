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

/// The classes that a property or a field can have, each with what it adds to its family's typed stem and menu entry.
inline constexpr FamilyForm kValueTypeForms[] = {
    {"Boolean", "[布尔值]"},
    {"BooleanList", "[布尔值列表]"},
    {"Double", "[浮点数]"},
    {"DoubleList", "[浮点数列表]"},
    {"Int64", "[整数]"},
    {"Int64BooleanMap", "[整数-布尔值集合]"},
    {"Int64DoubleMap", "[整数-浮点数集合]"},
    {"Int64Int64Map", "[整数-整数集合]"},
    {"Int64List", "[整数列表]"},
    {"Int64ResourceMap", "[整数-资源数据集合]"},
    {"Int64StringMap", "[整数-字符串集合]"},
    {"Resource", "[资源数据]"},
    {"ResourceList", "[资源数据列表]"},
    {"String", "[字符串]"},
    {"StringList", "[字符串列表]"},
};

/// Registers a family of the value classes: `types` holds the member for any Object, then one for each of
/// kValueTypeForms. The member for any Object is named `typedStem` less its "For", and each typed member `typedStem`
/// and its form's suffix; `names` holds those whole names in that order. A stem that does not end in "For", a name that
/// is not its member's, or a count other than the members' is an Error that says the name, and registers none of them.
void DescribeValueTypeFamily(std::string_view typedStem, FamilyNames names, std::span<const TypeInfo* const> types,
                             std::string_view menu, std::string_view library);

/// DescribeValueTypeFamily for the members of a class template: `Family<Object>`, `Family<Boolean>` and so on. The
/// family is named by its typed stem ("...DPListElementFor", whose member for any Object is "...DPListElement"). Call
/// it from ON_LOAD.
template <template <class> class Family>
void DescribeForValueTypes(std::string_view typedStem, FamilyNames names, std::string_view menu = {},
                           std::string_view library = ISLAND_LIBRARY) {
  static const TypeInfo* const types[] = {
      &TypeOf<Family<Object>>(),
      &TypeOf<Family<Boolean>>(),
      &TypeOf<Family<List<Boolean>>>(),
      &TypeOf<Family<Double>>(),
      &TypeOf<Family<List<Double>>>(),
      &TypeOf<Family<Int64>>(),
      &TypeOf<Family<Dictionary<int64_t, Boolean>>>(),
      &TypeOf<Family<Dictionary<int64_t, Double>>>(),
      &TypeOf<Family<Dictionary<int64_t, Int64>>>(),
      &TypeOf<Family<List<Int64>>>(),
      &TypeOf<Family<Dictionary<int64_t, Resource>>>(),
      &TypeOf<Family<Dictionary<int64_t, String>>>(),
      &TypeOf<Family<Resource>>(),
      &TypeOf<Family<List<Resource>>>(),
      &TypeOf<Family<String>>(),
      &TypeOf<Family<List<String>>>(),
  };
  DescribeValueTypeFamily(typedStem, names, types, menu, library);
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

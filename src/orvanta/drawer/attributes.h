// Annotations for descriptions: `.Field(FIELD(maxWidth), ShowInspectorAttribute("hasMaxWidth", {true}))`. They tell an
// editor how to show a field. A "FieldName" names another field of the same object.
#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// The display name of a class; that of a field is its label. The one annotation here that is read at run time.
struct CustomNameAttribute {
  /// The class's display name, or else its own.
  static std::string Of(const TypeInfo& type) {
    const auto* custom = type.Annotation<CustomNameAttribute>();
    return custom ? custom->Name : type.Name();
  }

  std::string Name;
  std::string_view FieldName;
};

/// On the class of an authored asset.
struct UseReflectionAttribute {};

// What a text field names.

struct AssetNameDrawerAttribute {
  TypeGetter Type = nullptr;
};
template <class T>
AssetNameDrawerAttribute AssetNameOf() {
  return {&TypeOf<T>};
}
struct AnimationNameDrawerAttribute : AssetNameDrawerAttribute {};
struct AssetPathDrawerAttribute {
  TypeGetter Type = nullptr;
};
struct TagFieldAttribute {};
struct TypeNameAttribute {
  TypeGetter BaseType = nullptr;
  bool AllowAbstractType = false;
  std::vector<TypeGetter> ExcludeTypes;
};

// What a field may hold.

struct ComponentLimitByTypeAttribute {
  std::vector<TypeGetter> Type;
};
struct LockComponentAttribute {};
struct EnumDrawerAttribute {
  std::vector<Any> Values;
};
struct IntegerPopupAttribute {
  int32_t Min = 0, Max = 0;
  std::vector<int32_t> Values;
};
/// One of the entries of that array, each shown by that member.
struct PopupDrawerAttribute {
  std::string_view ArrayFieldName, ChildFieldName;
  int32_t DefaultValue = 0;
};
struct LayerFieldAttribute {};
struct SortingLayerAttribute {};
struct FormLayerAttribute {};

// Whether and how it is shown.

/// Holds while the field `FieldName` has one of `Values`, or while `Param` is one of `Types`.
struct InspectorCondition {
  InspectorCondition() = default;
  InspectorCondition(std::string_view fieldName, std::vector<Any> values)
      : InspectorCondition(fieldName, 0, std::move(values)) {}
  InspectorCondition(std::string_view fieldName, int32_t level, std::vector<Any> values)
      : FieldName(fieldName), Level(level), Values(std::move(values)) {}
  InspectorCondition(std::string_view param, std::span<const TypeGetter> types)
      : Param(param), Types(types.begin(), types.end()) {}

  std::string_view FieldName;
  int32_t Level = 0;
  std::vector<Any> Values;
  std::string_view Param;
  std::vector<TypeGetter> Types;
};
struct ShowInspectorAttribute : InspectorCondition {
  using InspectorCondition::InspectorCondition;
};
/// Without a condition, the field is always hidden.
struct HideInspectorDrawerAttribute : InspectorCondition {
  using InspectorCondition::InspectorCondition;
};

struct CanEditOnceAttribute {
  bool AllowDoubleClickEditor = false, DefaultForbidEdit = false;
};
/// Shown after all other fields.
struct FinallyAttribute {};
struct NoArrayTitleAttribute {
  std::string_view ChildFieldName;
  bool DrawAddAndRemove = false;
};
struct NoTitleAttribute {
  std::string_view MainFieldName;
};

}  // namespace orvanta

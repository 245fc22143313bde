// Annotations for the descriptions of binding components. Only OpenEventListenAttribute acts at run time; the others
// tell an editor what to offer for a field. The relied mark (DataProviderRelied) is Description::Relied, and an
// Input<T> needs no DataProviderByTypeAttribute. A "FieldName" names another field of the same component.
#pragma once

#include "binding/common.h"

namespace binding {

/// On a renderer class: it does not initialise until it is first told to Do.
struct OpenEventListenAttribute {};

// Which components a field may point at.

struct DataProviderByTypeAttribute {
  std::vector<TypeGetter> Type;
};
template <class... Ts>
DataProviderByTypeAttribute DataProviderByType() {
  return {{&TypeOf<Ts>...}};
}
/// Providers of the same value class as the one in that field, or of that class.
struct DataProviderByDataProviderTypeAttribute {
  std::string_view FieldName;
  TypeGetter Type = nullptr;
};
struct DataProviderByOutputTypeAttribute {};
struct DataProviderByOutputTypeGenericArgumentAttribute {
  int32_t GenericArgumentIndex = 0;
};
struct DataProviderBySourceDataTypeAttribute {};
/// A provider that a template loader supplies later.
struct DataProviderReferenceAttribute {};
struct DataRendererAttribute {};
struct ProviderAttribute {};
struct ProviderGroupAttribute {};

// Complex values.

struct ComplexFieldPathAttribute {
  std::string_view ComplexStructureFieldName;
};
/// The concatenated lists must share one element layout.
struct ComplexListConcatCheckAttribute {};
struct ComplexListElementFieldAttribute {
  std::string_view ListElementFieldName;
};

// Ids of the logic tables.

struct EntityTidAttribute {
  std::string_view ParentEntityFieldName;
};
struct EntityFlowTidAttribute {
  std::string_view EntityFieldName, EntityLevelFieldName;
};
struct ComputeUnitFlowInEntityAttribute {
  std::string_view EntityFieldName, TemplateStateFieldName;
};
struct StaticPropertyTidAttribute {
  std::string_view EntityFieldName, EntityLevelFieldName;
};
struct DynamicPropertyTidAttribute {
  std::string_view EntityFieldName, EntityLevelFieldName, IsGlobalFieldName;
  bool OnlyMain = false;
};

// Ids and names of the config tables.

struct ExcelTidAttribute {
  std::string_view ExcelNameOrFieldName;
};
struct TableAttribute {};
struct TableFieldAttribute {
  std::string_view FieldName;
};
struct CurrencyContainerTidAttribute {};
struct ResourceContainerTidAttribute {};
/// The id of a game-wide variable, which a GlobalVariableAsset of the content declares.
struct GlobalVariableIdAttribute {};
struct ResourceExtraTidAttribute {};
struct ResourceTypeTidAttribute {};
struct TaskTypeAttribute {
  bool ExcludeConditionType = false;
};
/// A text whose placeholders the providers in that field fill.
struct LocalizeTextAttribute {
  std::string_view FieldName;
};

// Other.

/// An editor holds the field at Value while the field of that name has one of Values.
struct ForceValueAttribute {
  Any Value;
  std::string_view FieldName;
  std::vector<Any> Values;
};
struct AnimatorParamAttribute {
  std::string_view FieldName, TypeNameFieldName;
  std::vector<TypeGetter> Types;
};
struct AutoResetIdForArrayAttribute {
  uint32_t StartId = 0, MaxCount = 0;
};
/// Ids that are unique across all assets of a kind, in blocks for each asset.
struct AutoResetIdForGlobalAttribute {
  struct IFindAssets {
    virtual ~IFindAssets() = default;
    virtual std::vector<Ref<Reflected>> FindAllAssets() const = 0;
  };
  struct IPackageAsset {
    virtual ~IPackageAsset() = default;
    virtual bool IsPackageAsset() const = 0;
  };

  uint32_t EveryAssetCount = 0, PackageAssetCount = 0;
};

}  // namespace binding

// What the node editor needs to know of a node class or field, beyond its type and label. Nothing reads these at run
// time: an asset is built as written, wherever its nodes were placed. Field annotations name other fields of the same
// node by their names.
#pragma once

#include <vector>

#include "fight_scene/common.h"

namespace fight_scene::drawer {

/// The field holds ids of nodes of this asset (children, root abilities, root buffs).
struct NodeAttribute {};

/// The field holds the id of an ability of the asset.
struct AbilityAttribute {};

/// The field holds effect ids, of the ability whose id is in the field `AbilityFieldName`; with no field named, of
/// the node's own container.
struct FightEffectAttribute {
  std::string_view AbilityFieldName;
};

/// The field holds ids of the effects beside the node, under the same container.
struct FightLimitForSiblingAttribute {};

/// The field names an animator controller asset, offered among the asset's own controllers.
struct AnimatorControllerAutoSelectAttribute {};

/// The field is a layer index of the controller named by the field `AnimatorFieldName`.
struct AnimatorLayerIndexAttribute {
  std::string_view AnimatorFieldName;
};

/// The field holds state names of the controller named by `AnimatorFieldName`, in the layer that the field
/// `AnimatorLayerIndex` holds.
struct AnimatorStateNameAttribute {
  std::string_view AnimatorFieldName;
  std::string_view AnimatorLayerIndex;
};

/// The field is a parameter name of the controller named by the field `FieldName`.
struct AnimatorParameterAttribute {
  std::string_view FieldName;
};

/// The field is a value for the parameter named by `ParameterFieldName`, of the controller named by
/// `AnimatorFieldName`.
struct AnimatorParameterValueAttribute {
  std::string_view AnimatorFieldName;
  std::string_view ParameterFieldName;
};

/// The option follows whether the states named by `StateFieldName` of that controller loop.
struct AnimatorStateNotLoopAttribute {
  std::string_view AnimatorFieldName;
  std::string_view StateFieldName;
};

/// The option follows whether the controller named by `AnimatorFieldName` is the fight's main one.
struct AnimatorIsMainAttribute {
  std::string_view AnimatorFieldName;
};

/// The field is left out when the node belongs to a buff asset.
struct NonBuffSerializedAttribute {};

/// Class annotation: at most one node of the class under one parent.
struct DisallowMultipleAttribute {};

/// Class annotation: the node may only be placed under parents of these node classes, by dotted name (or classes
/// derived from them).
struct ParentLimitAttribute {
  std::vector<std::string_view> Types;

  /// Whether a node may stand under a parent of that class.
  bool Allows(const TypeInfo& parent) const {
    for (std::string_view name : Types)
      if (const TypeInfo* type = TypeRegistry::Find(name); type && parent.IsA(*type)) return true;
    return false;
  }
};

}  // namespace fight_scene::drawer

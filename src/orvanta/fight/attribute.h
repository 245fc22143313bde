// A fighter's attribute maps: what the fight's calculation reads and writes, with or without a scene. They stand in
// the framework because both the rules' calculation and the fight runtime of the screen hold them, and neither of
// those may use the other.
#pragma once

#include "orvanta/common.h"
#include "orvanta/data_structure/dictionary.h"
#include "orvanta/data_structure/scalar.h"

namespace orvanta::fight {

using AttributeMap = orvanta::Dictionary<int64_t, orvanta::Int64>;

/// The three attribute maps, from attribute id to value.
class Attribute {
 public:
  const base::Ref<AttributeMap> BaseAttributeMap = AttributeMap::New();
  const base::Ref<AttributeMap> MaxAttributeMap = AttributeMap::New();
  const base::Ref<AttributeMap> AttributeMap = AttributeMap::New();
};

}  // namespace orvanta::fight

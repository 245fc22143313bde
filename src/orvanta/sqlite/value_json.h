// How the store writes an object that has no codec: as JSON of its described fields.
#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// Throws for a type that describes nothing, and for objects that refer to each other in a circle.
std::string ValueToJson(const void* value, const TypeInfo& type);
/// Members that the type lacks are ignored; fields that the text lacks keep their values. Throws when it does not fit.
void ValueFromJson(std::string_view text, void* value, const TypeInfo& type);

}  // namespace orvanta

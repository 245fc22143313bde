#pragma once

#include "base/container/ordered_map.h"
#include "engine/common.h"

namespace engine {

using PropertyValue = std::variant<std::string, bool, int64_t, float, std::vector<int64_t>>;
/// What an analytics event says, by name.
using EventProperties = OrderedMap<std::string, PropertyValue>;

/// One JSON object on one line, in the order of the properties.
std::string ToJson(const EventProperties& properties);

}  // namespace engine

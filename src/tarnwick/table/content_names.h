// Scene files may write a number as a name: a code constant, or a name that the content's tables define.
#pragma once

#include "tarnwick/common.h"

namespace tarnwick {

/// The file of the asset package in which the packer leaves the content's own names, as a JSON object.
inline constexpr std::string_view kContentNamesFile = "table_names.json";

/// Nothing for an unknown name; throws ContentError for one that could be two numbers. Main thread only.
std::optional<int64_t> FindNamedNumber(std::string_view name);

}  // namespace tarnwick

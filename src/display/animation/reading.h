// Steps that the readers of clips, controllers, skeletons and timelines share. Each adds its place to the message of
// what is thrown inside it, and takes null for empty.
#pragma once

#include "display/common.h"
#include "engine/assets/json.h"

namespace display {

void ReadWithin(std::string_view place, const std::function<void()>& read);
void ReadMembers(const Json& object, const std::function<void(const std::string& key, const Json& value)>& read);
void ReadItems(const Json& list, const std::function<void(const Json& item)>& read);

/// Throws ContentError unless the value is finite and not negative.
void RequireAmount(std::string_view name, double value);

}  // namespace display

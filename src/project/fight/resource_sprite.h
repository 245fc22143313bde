// What the fight content reads of a resource sprite without depending on its class.
#pragma once

#include <optional>

#include "project/common.h"

namespace project {

/// The `resourceTid` of a resource sprite; nothing for any other object.
std::optional<Tid> ResourceTidOfSprite(Ptr<RefCounted> sprite);

}  // namespace project

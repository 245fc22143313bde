// The declarations that a scene's SpriteVariable carries, for tests whose sprites set variables.
#pragma once

#include "project/common.h"
#include "rules/logic/sprite_variable.h"
#include "support/engine/temp_content.h"

namespace project {

/// Declares these ids of one observable class ("module|Full.Name"). The declarations load in the background: settle
/// or step before a sprite sets one, which it ignores until then.
Ptr<SpriteVariable> DeclareSpriteVariables(const engine::TempContent& content, const std::vector<int64_t>& ids,
                                           std::string_view typeName = "orvanta|Orvanta.DataStructure.Boolean");

}  // namespace project

// The report that a shot weapon's arrow or bomb sends of its hit, and what its answer changes.
#pragma once

#include "orvanta/resource/resource.h"
#include "project/common.h"

namespace rules::pb {
class net_scene_sub_durability_back;
}  // namespace rules::pb

namespace project {

/// The one point that the launch pre-deducted from the weapon goes back; the answer's durability replaces it.
void ReleasePreDeduction(Ptr<orvanta::Resource> weapon);
/// The answer: the weapon's lower durability, and the deaths of placed sprites of the scene until their rebirth.
/// The pre-deduction is released first, whatever the answer.
void ApplyDurabilityReply(Ptr<orvanta::Resource> weapon, int32_t sceneHandle, int64_t sceneTid,
                          const pb::net_scene_sub_durability_back& back);

}  // namespace project

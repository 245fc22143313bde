// Wind station renderers, for what measures them.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Runs a wind station range renderer's check now, as each frame does.
void CheckWindStationRange(Ptr<Component> station);

}  // namespace project

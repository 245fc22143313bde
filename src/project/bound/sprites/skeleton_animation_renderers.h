// The skeleton renderers, for what waits on them.
#pragma once

#include "display/skeleton/ui_skeleton.h"
#include "project/common.h"

namespace project {

/// The UI skeleton that a list renderer of UI animations plays on; none for another component, or none configured.
Ptr<UISkeleton> SkeletonGraphicOf(Ptr<Component> listRenderer);

}  // namespace project

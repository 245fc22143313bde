#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// Serves the calls put off to the next frame or to a frame's end, and the routines that have no owner, as the game's
/// entry component does, so that an engine test's frames run them. A fixture over the running framework (RuntimeTest)
/// serves them already. The host is an object of the test, and goes with it.
void ServeDeferredCalls();

}  // namespace orvanta

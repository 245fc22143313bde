#pragma once

namespace base {

/// Cuts the process off from the display, the sound card and the user's own data. Call it first in `main`.
void EnterSandbox();

}  // namespace base

#pragma once

namespace base {

/// Cuts the process off from the display, the sound card and the user's own data. Call it first in `main`.
void EnterSandbox();
/// Empties the data folder of the sandbox, as a test that starts afresh finds it.
void ClearSandbox();

}  // namespace base

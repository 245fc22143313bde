#pragma once

#include "engine/common.h"

namespace engine {

/// Appends a line to a file in the data folder. A full file becomes "NAME.old", so the two stay bounded. Any thread.
/// Says whether it worked, and logs nothing: the log itself is written this way.
bool AppendToJournal(std::string_view fileName, std::string_view line);

}  // namespace engine

// Warnings that the content is at fault: a table, a flow or a scene that lacks what it must give. The program goes on,
// as for any warning; a played script fails on one, and tells it by the tag that its text begins with.
#pragma once

#include "base/system/log.h"

namespace base {

inline constexpr std::string_view kContentWarningTag = "content: ";

template <class... Args>
void LogContentWarning(std::string_view pattern, const Args&... args) {
  Log::Warning("{0}{1}", kContentWarningTag, Format(pattern, args...));
}

}  // namespace base

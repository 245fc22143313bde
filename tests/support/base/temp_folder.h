#pragma once

#include <sys/types.h>

#include "base/system/files.h"

namespace base {

/// A new, empty folder that goes away with this object, in the process that made it: a forked child that ends, running
/// its statics' destructors, leaves its parent's folders.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  ~TempFolder();

  const Path& Root() const { return m_Root; }
  Path operator/(std::string_view name) const { return m_Root / name; }
  /// Returns the file's path.
  Path Write(std::string_view name, std::string_view bytes) const;

 private:
  Path m_Root;
  pid_t m_Maker;
};

}  // namespace base

#pragma once

#include "base/system/files.h"

namespace base {

/// A new, empty folder that goes away with this object.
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
};

}  // namespace base

#pragma once

#include "engine/assets/assets.h"
#include "support/base/temp_folder.h"

namespace engine {

/// While it exists, the application's content is a new folder that the test fills, and its data folder is new too.
class TempContent {
 public:
  TempContent();
  ~TempContent();

  Path Root() const { return m_Folder / "content"; }
  /// Adds or replaces a file. What was loaded from it before stays loaded.
  void Write(std::string_view path, std::string_view bytes) const;

 private:
  TempFolder m_Folder;
  Path m_FormerContent;
  Path m_FormerData;
};

}  // namespace engine

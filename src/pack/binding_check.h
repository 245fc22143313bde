#pragma once

#include "base/system/files.h"
#include "pack/common.h"
#include "server/common.h"

namespace pack {

/// What the scenes and templates of a package would meet in the game.
struct SceneCheck {
  /// One for each such file that cannot be read: the game would fail on it. Each names file, line, object, component
  /// and field, as far as they are known.
  std::vector<std::string> errors;
  /// One for each relied field that is left unset, since its component would silently never start.
  std::vector<std::string> warnings;
};

/// Reads every scene and template of `package`, and names their files as those of `content`, which it was packed from.
/// An asset that is missing, or that cannot be read, is a mistake. It makes `package` the content in use.
SceneCheck CheckBindings(const Path& package, const Path& content);

}  // namespace pack

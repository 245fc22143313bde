// Turns a folder of content into what the client loads. See docs/tools/content.md.
#pragma once

#include "base/system/files.h"
#include "pack/binding_check.h"
#include "pack/common.h"
#include "server/common.h"

namespace pack {

struct PackSummary {
  int writtenTables = 0;
  int emptyTables = 0;
  int assets = 0;
};

/// Makes `package` hold the table archive, compiled from the `*.table` files below `content`, every other file but
/// the `*.md` ones, a manifest and the version file. `package` must be new, empty, or an earlier result.
///
/// A mistake in the content throws ContentError before anything is written.
PackSummary PackContent(const Path& content, const Path& package, int build = 1);

struct CheckedPack {
  PackSummary summary;
  SceneCheck check;
};

/// Packs as PackContent does, but into a folder beside `package`, and reads its scenes and templates there. Only a
/// pack whose scenes can all be read takes the place of `package`, in one step, so that neither a mistake in a scene
/// nor a pack cut off halfway leaves a package that the game would load.
CheckedPack PackAndCheck(const Path& content, const Path& package, int build = 1);

}  // namespace pack

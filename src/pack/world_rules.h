#pragma once

#include "base/system/files.h"
#include "pack/common.h"
#include "pack/content_rows.h"

namespace pack {

/// Throws ContentError, with the file and line at fault, where the world's rows and its scenes' files say different
/// things, or where the story needs a place that it keeps closed:
/// - a `SceneSpriteTable` row and the file of its scene agree on what stands at each uid: the row's uid is an object of
///   the file (a sprite's `uidInScene`), of the row's `sprite` and, for a pickup point, `resource`; and each sprite of
///   a uid in the file has its row, which the server reads to know what the client shows there;
/// - an island whose `condition` is a task that comes only after a task that needs the island (its story waits in the
///   island's scene before it is over, or its character stands only there) never opens in time.
/// `assets` are the content's files, by their paths below `content`.
void CheckWorldMeanings(const ContentRows& rows, const Path& content, std::span<const std::string> assets);

}  // namespace pack

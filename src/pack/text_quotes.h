#pragma once

#include "base/system/files.h"
#include "pack/common.h"
#include "server/common.h"

namespace pack {

/// One text of a language file, as it stands on its line.
struct LanguageLine {
  std::string_view id;
  std::string_view text;
  size_t line;
};

/// Throws ContentError, with `file` and the line, for a text that quotes itself (`|pl2000|` within text 2000), or
/// quotes one that comes round to it: the game would print the quote as it stands, bars and all. A quote of a text
/// that the file lacks is the reference check's to say.
void CheckTextQuotes(const Path& file, std::span<const LanguageLine> texts);

}  // namespace pack

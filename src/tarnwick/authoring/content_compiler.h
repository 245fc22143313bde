// Turns tables, entities and flows as people write them (docs/content.md) into the texts of the table archive.
#pragma once

#include "engine/assets/json.h"
#include "tarnwick/common.h"

namespace tarnwick {

struct ContentFile {
  /// For messages.
  std::string name;
  std::string text;
};

struct CompiledContent {
  /// The text of each table that has rows, by its name in the archive.
  std::map<std::string, std::string> entries;
  /// The names that the content defines.
  std::map<std::string, int64_t, std::less<>> names;

  /// The number of one of those names: "Plot", "Plot.Harvest". Throws KeyError.
  int64_t operator[](std::string_view name) const;
};

/// Knows the tables, constants and compute units of the libraries in the process. Throws ContentError at the first
/// mistake.
CompiledContent CompileContent(std::span<const ContentFile> files);

}  // namespace tarnwick

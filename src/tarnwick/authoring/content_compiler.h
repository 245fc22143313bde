// Turns tables, entities and flows as people write them (docs/tools/content.md) into the texts of the table archive.
#pragma once

#include "engine/assets/json.h"
#include "tarnwick/common.h"

namespace tarnwick {

struct ContentFile {
  /// For messages.
  std::string name;
  std::string text;
};

/// A text, an asset or a row that a row names, for the packer to look for.
struct ContentReference {
  enum class Kind { Text, Asset, Row };
  Kind kind;
  /// Of a row: the name of its table.
  std::string table;
  /// The row's file and line.
  std::string place;
  std::string column;
  /// A text's id or a row's tid, or an asset's path.
  std::string value;
  /// Of a text: the most characters that it may have, and then it may not be empty; 0 for any.
  int length = 0;
};

struct CompiledContent {
  /// The text of each table that has rows, by its name in the archive.
  std::map<std::string, std::string> entries;
  /// The names that the content defines.
  std::map<std::string, int64_t, std::less<>> names;
  /// What the rows name in their text, asset and row columns, in the order of the rows; ids of 0 or less are none.
  std::vector<ContentReference> references;
  /// Where each row is written ("file:line"), by the table's name in the archive and the row's tid.
  std::map<std::string, std::map<int64_t, std::string>> places;

  /// Mistakes that the game survives but that no content means, each with its file and line: a step that leaves out
  /// a static slot that its unit needs, a number that the rules cannot mean. The packer refuses them; a test may
  /// compile such content on purpose, to see that the game survives it.
  std::vector<std::string> faults;

  /// The number of one of those names: "Plot", "Plot.Harvest". Throws KeyError.
  int64_t operator[](std::string_view name) const;
};

/// Knows the tables, constants and compute units of the libraries in the process. Throws ContentError at the first
/// mistake.
CompiledContent CompileContent(std::span<const ContentFile> files);

/// "; the nearest: A, B" for the three at most of the names that are closest to `name`, if any is close; else empty.
std::string NearestNames(std::string_view name, std::span<const std::string_view> names);

}  // namespace tarnwick

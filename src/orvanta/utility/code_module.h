#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// One of the program's libraries, as the type registry knows it.
struct CodeModule {
  /// Those that this program has loaded, lowest first.
  static std::span<const CodeModule> Loaded();
  /// The module that describes `type`; one without a name when none does.
  static CodeModule Of(const TypeInfo& type);

  /// Its described types, by name.
  std::vector<const TypeInfo*> Types() const;
  bool operator==(const CodeModule& other) const { return name == other.name; }

  std::string_view name;
  /// The modules whose headers it may include.
  std::vector<std::string_view> references;
};

}  // namespace orvanta

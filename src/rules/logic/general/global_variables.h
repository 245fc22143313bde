#pragma once

#include "orvanta/data_structure/object.h"
#include "rules/asset/game_assets.h"
#include "rules/common.h"

namespace rules {

/// The game-wide variables, by id, in the order of their declarations. The map lasts for the process, and a fresh
/// start empties it; the GlobalVariable component builds it from its assets and keeps every change. Any thread.
class GlobalVariables {
 public:
  /// None until it has been declared.
  static Ref<Object> Get(int64_t id);

  // For a process without the component, such as a server. An id keeps its first declaration.
  static void Declare(const GlobalVariableAsset& asset);
  static bool Declare(int64_t id, Ptr<Object> value);
  /// Puts these in place of all that were declared.
  static void Replace(OrderedMap<int64_t, Ref<Object>> declared);

  /// None for a name that is not that of an observable. Of a wrapper, the collection inside.
  static Ref<Object> New(const std::string& typeName);
};

}  // namespace rules

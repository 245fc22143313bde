#pragma once

#include "orvanta/data_structure/object.h"
#include "project/common.h"

namespace project {

/// The game-wide variables, by id. Main thread.
// TODO(logic): make this the scene component that fills the map from its declaration assets, and persists and syncs it.
class GlobalVariable {
 public:
  /// None until it has been declared.
  static Ptr<Object> GetVariable(int64_t id) { return s_VariableMap.GetOr(id); }

  static inline OrderedMap<int64_t, Ref<Object>> s_VariableMap;
};

}  // namespace project

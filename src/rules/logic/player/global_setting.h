#pragma once

#include "orvanta/data_structure/object.h"
#include "rules/common.h"

namespace rules::logic {

/// How the global variables of one class reach the server.
struct GlobalSetting {
  /// Null for a class that the server does not keep.
  static const GlobalSetting* Of(const Object& value);

  TypeGetter valueClass;
  Tid flowTid;
  /// The step of that flow whose client parameter is the value.
  Tid unitTid;
  const char* unitName;
};

}  // namespace rules::logic

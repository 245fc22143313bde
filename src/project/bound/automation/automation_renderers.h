// The renderers of the buildings' automated work, for what configures them.
#pragma once

#include "project/common.h"

namespace project {

/// A kind of insect, by resource type, and the template of its object.
struct InsectData {
  RECORD(InsectData);

  int64_t type = 0;
  std::string template_;
};

}  // namespace project
